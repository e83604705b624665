/*
 * Looks a capability up in the list libetpan keeps with the connection, and sends CAPABILITY first
 * when there is none yet.
 */
#include "mail/imap/imap_capability.h"

#include "mail/imap/imap_connection.h"

#include <libetpan/libetpan.h>

namespace fenro {

bool serverHas(const ImapConnection& connection, const char* capability)
{
    mailimap* client = connection.client();
    if (client->imap_connection_info == nullptr || client->imap_connection_info->imap_capability == nullptr) {
        mailimap_capability_data* answer = nullptr;
        connection.check(mailimap_capability(client, &answer), QStringLiteral("CAPABILITY"));
        // The answer is freed here; the lookup below reads the client's own list.
        if (answer != nullptr)
            mailimap_capability_data_free(answer);
    }
    return mailimap_has_extension(client, capability) != 0;
}

}  // namespace fenro
