#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace fenro {

// One floating notice: a line of text and at most one action ("Undo").
struct Notice {
    static constexpr std::chrono::milliseconds defaultTime{4000};

    QString text;
    QString actionLabel{};
    // Runs when the person takes the notice's action.
    std::function<void()> action{};
    // How long it stays; zero or less keeps it until it is dismissed or replaced.
    std::chrono::milliseconds shownFor = defaultTime;
};

// Where every screen shows its notices: the application's notice centre, or
// a test's record of them.
class Notices {
public:
    virtual ~Notices() = default;

    // Shows `notice` in place of the one on screen and answers its id (never 0).
    virtual int show(Notice notice) = 0;
};

}  // namespace fenro
