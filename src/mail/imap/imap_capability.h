#pragma once

namespace fenro {

class ImapConnection;

// Whether the server announces `capability` ("MOVE", "UIDPLUS",
// "CONDSTORE"), asking for the list once when the login answer carried none.
bool serverHas(const ImapConnection& connection, const char* capability);

}  // namespace fenro
