/*
 * Gives the inbox tests a ready set of services whose outward effects are recorded instead of
 * carried out. The fakes are shared pointers held by the fixture, so a test can set up or read the
 * same objects that the code under test uses.
 */
#pragma once

#include "fakes/recording_notices.h"
#include "core/native/url_launcher.h"
#include "ui/inbox/inbox_services.h"
#include "ui/inbox/selected_message.h"
#include "unit/mail/mail_controller_fixture.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace fenro::test {

// Answers as told and records what it was asked to open.
class RecordingUrlLauncher final : public UrlLauncher {
public:
    bool open(const QUrl& url) override
    {
        opened << url;
        return answer;
    }

    // Set to false to play a system that could not open the link; the URL is recorded either way.
    bool answer = true;
    QList<QUrl> opened;
};

// The inbox services over the mail controller fixture, recording the notices
// shown and the composers opened.
struct InboxFixture : MailControllerFixture {
    std::shared_ptr<SelectedMessage> selection = std::make_shared<SelectedMessage>();
    std::shared_ptr<SearchQuery> query = std::make_shared<SearchQuery>();
    std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
    std::shared_ptr<RecordingNotices> recordedNotices = std::make_shared<RecordingNotices>();
    // Refers into recordedNotices, so it has to stay declared after it: members are initialised in
    // the order of declaration.
    std::vector<Notice>& notices = recordedNotices->shown;
    std::vector<ReplySeed> composed;

    InboxServices services()
    {
        // The composer callback captures this, so the fixture must outlive whatever holds the
        // services.
        return InboxServices{
            .mail = controller,
            .clock = clock,
            .selection = selection,
            .searchQuery = query,
            .notices = recordedNotices,
            .openComposer = [this](ReplySeed seed) { composed.push_back(seed); },
            .urlLauncher = launcher,
        };
    }

    QStringList noticeTexts() const { return recordedNotices->texts(); }
};

}  // namespace fenro::test
