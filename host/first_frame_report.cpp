#include "first_frame_report.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <memory>

namespace fenro {
namespace {

bool showsInboxRow(const QQuickItem* parent)
{
    for (const QQuickItem* child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName().startsWith(QLatin1String("row:")) || showsInboxRow(child))
            return true;
    }
    return false;
}

// A "Vm...:" line of /proc/self/status, in kB; -1 when it cannot be read.
long long statusKilobytes(const QByteArray& status, const QByteArray& field)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void printReport(qint64 elapsedMs)
{
    QFile file(QStringLiteral("/proc/self/status"));
    const QByteArray status = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    std::printf("first-inbox-frame ms=%lld vmrss-kb=%lld vmhwm-kb=%lld\n", static_cast<long long>(elapsedMs),
                statusKilobytes(status, "VmRSS:"), statusKilobytes(status, "VmHWM:"));
    std::fflush(stdout);
}

}  // namespace

void reportFirstInboxFrameIfAsked(QQuickWindow* window, QElapsedTimer sinceStart)
{
    if (window == nullptr || qEnvironmentVariable("FENRO_REPORT_FIRST_FRAME") != QLatin1String("1"))
        return;
    // Rows seen while the frame is prepared (GUI thread) arm the report; the
    // swap of that frame (possibly on the render thread) prints it, once.
    auto armed = std::make_shared<std::atomic<bool>>(false);
    auto reported = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, armed] {
        if (!armed->load() && showsInboxRow(window->contentItem()))
            armed->store(true);
    });
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [armed, reported, sinceStart] {
            if (armed->load() && !reported->exchange(true))
                printReport(sinceStart.elapsed());
        },
        Qt::DirectConnection);
    // Rows may already stand from before the report was installed: draw once more.
    window->update();
}

}  // namespace fenro
