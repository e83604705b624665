#pragma once

#include "main/fenro_application.h"
#include "support/quick_items.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace fenro::test {

// Finds, clicks and reads the shown items of the application's window by
// their object names, as a person sees and clicks them, and saves the window
// in both themes.
class WindowDriver {
public:
    explicit WindowDriver(FenroApplication& application) : application_(application) {}

    QQuickWindow* window() const { return application_.window(); }
    QQuickItem* shown(const QString& name) const { return findShownItem(window(), name); }
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }
    bool waitForShown(const QString& name) const
    {
        return waitFor([&] { return shown(name) != nullptr; });
    }

    void click(const QString& name) const
    {
        QQuickItem* target = shown(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    QString textOf(const QString& name) const
    {
        QQuickItem* item = shown(name);
        return item ? item->property("text").toString() : QString();
    }

    // Saves the window as `name`-light.png and `name`-dark.png under the
    // build tree's screenshots.
    void screenshot(const QString& name) const
    {
        const QString folder = QStringLiteral(FENRO_SCREENSHOTS_DIR);
        QDir().mkpath(folder);
        for (const char* mode : {"light", "dark"}) {
            application_.scope().theme()->setMode(QString::fromLatin1(mode));
            QTest::qWait(350);
            const QImage frame = window()->grabWindow();
            ASSERT_FALSE(frame.isNull());
            frame.save(folder + QLatin1Char('/') + name + QLatin1Char('-') + QLatin1String(mode) + ".png");
        }
        application_.scope().theme()->setMode(QStringLiteral("light"));
    }

private:
    FenroApplication& application_;
};

}  // namespace fenro::test
