#pragma once

#include "ui/app/app_scope.h"
#include "ui/app/theme_state.h"
#include "support/quick_items.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace fenro::test {

// Lets the event loop run until `done` holds or `limit` passes.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const QDeadlineTimer deadline(limit);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A left click in the middle of `item`, as the user would give it: where the
// item is drawn, so a layout that changed is placed anew first.
inline void clickItem(QQuickWindow* window, QQuickItem* item)
{
    ASSERT_NE(item, nullptr);
    // A layout still pending after the wait is clicked as it stands.
    QQuickTest::qWaitForPolish(window);
    const QPointF centre(item->width() / 2, item->height() / 2);
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(centre).toPoint());
}

inline void clickNamed(QQuickWindow* window, const QString& name)
{
    QQuickItem* item = findItem(window, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    clickItem(window, item);
}

// Clicks the field named `name` and types `text` into it key by key.
inline void typeInto(QQuickWindow* window, const QString& name, const QString& text)
{
    clickNamed(window, name);
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

// A popup declared in `holder` or in any item below it. Popups are objects,
// not items, and an item made by a repeater is no object child of the
// window: so each item of the scene is asked for its own popups.
inline QObject* popupIn(QQuickItem* holder, const QString& name)
{
    if (auto* found = holder->findChild<QObject*>(name, Qt::FindDirectChildrenOnly); found && !found->isQuickItemType())
        return found;
    for (QQuickItem* child : holder->childItems()) {
        if (QObject* found = popupIn(child, name))
            return found;
    }
    return nullptr;
}

// A dialog or menu of the window, by its objectName.
inline QObject* popup(QQuickWindow* window, const QString& name)
{
    return popupIn(window->contentItem(), name);
}

// Whether the popup has finished opening (and so takes clicks).
inline bool popupOpened(QQuickWindow* window, const QString& name)
{
    QObject* found = popup(window, name);
    return found && found->property("opened").toBool();
}

inline bool popupVisible(QQuickWindow* window, const QString& name)
{
    QObject* found = popup(window, name);
    return found && found->property("visible").toBool();
}

// Saves the window as `name`-light.png and `name`-dark.png under the build
// tree's screenshot folder, and goes back to the light theme. In each theme
// `show` puts on screen what is to be seen and `hide` takes it away again:
// an open popup does not take up a change of the palette, so dialogs are
// opened afresh in each theme.
inline void captureInBothThemes(AppScope& scope, QQuickWindow* window, const QString& name,
                                const std::function<void()>& show = {}, const std::function<void()>& hide = {})
{
    const QDir folder(QStringLiteral(FENRO_SCREENSHOTS_DIR));
    folder.mkpath(QStringLiteral("."));
    ThemeState* theme = scope.theme();
    const auto settle = [&] {
        // The colours animate; the window's frames drive the animation.
        EXPECT_TRUE(waitFor([&] {
            window->requestUpdate();
            return theme->surface() == theme->targetPalette().surface;
        }));
        QTest::qWait(100);
    };
    for (const QString mode : {"light", "dark"}) {
        theme->setMode(mode);
        settle();
        if (show)
            show();
        QTest::qWait(100);
        EXPECT_TRUE(window->grabWindow().save(folder.filePath(name + QLatin1Char('-') + mode + QStringLiteral(".png"))));
        if (hide)
            hide();
    }
    theme->setMode(QStringLiteral("light"));
    settle();
}

}  // namespace fenro::test
