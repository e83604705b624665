#pragma once

#include "ui/app/notices.h"

#include <QStringList>

#include <vector>

namespace fenro::test {

// Keeps every notice a screen shows, in order, for a test to read and to
// take their actions.
class RecordingNotices final : public Notices {
public:
    int show(Notice notice) override
    {
        shown.push_back(std::move(notice));
        return static_cast<int>(shown.size());
    }

    QStringList texts() const
    {
        QStringList texts;
        for (const Notice& notice : shown)
            texts << notice.text;
        return texts;
    }

    std::vector<Notice> shown;
};

}  // namespace fenro::test
