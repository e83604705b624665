#pragma once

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

    bool answer = true;
    QList<QUrl> opened;
};

// The inbox services over the mail controller fixture, recording the notices
// shown and the composers opened.
struct InboxFixture : MailControllerFixture {
    struct Notice {
        QString text;
        QString action;
        std::function<void()> onAction;
    };

    std::shared_ptr<SelectedMessage> selection = std::make_shared<SelectedMessage>();
    std::shared_ptr<SearchQuery> query = std::make_shared<SearchQuery>();
    std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
    std::vector<Notice> notices;
    std::vector<ReplySeed> composed;

    InboxServices services()
    {
        return InboxServices{
            .mail = controller,
            .clock = clock,
            .selection = selection,
            .searchQuery = query,
            .notify = [this](QString text, QString action,
                             std::function<void()> onAction) { notices.push_back({text, action, onAction}); },
            .openComposer = [this](ReplySeed seed) { composed.push_back(seed); },
            .urlLauncher = launcher,
        };
    }

    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const Notice& notice : notices)
            texts << notice.text;
        return texts;
    }
};

}  // namespace fenro::test
