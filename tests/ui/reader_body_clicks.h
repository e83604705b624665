#pragma once

#include "support/quick_items.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace fenro::test {

// The shown body of the reader's section for the message `key`, or null.
inline QQuickItem* shownSectionBody(QQuickWindow* window, const QString& key)
{
    QQuickItem* section = findShownItem(window, QStringLiteral("section:") + key);
    return section ? findShownItem(section, QStringLiteral("sectionBody")) : nullptr;
}

inline QTextDocument* bodyDocument(QQuickItem* body)
{
    return body->property("textDocument").value<QQuickTextDocument*>()->textDocument();
}

// The window point in the middle of the second character of `text` in `body`.
inline QPoint pointAtText(QQuickItem* body, const QString& text)
{
    const QTextCursor found = bodyDocument(body)->find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QRectF rect;
    QMetaObject::invokeMethod(body, "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                              Q_ARG(int, found.selectionStart() + 1));
    return body->mapToScene(rect.center()).toPoint();
}

// A left click on `text` in the body, as the person gives it.
inline void clickText(QQuickWindow* window, QQuickItem* body, const QString& text)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, pointAtText(body, text));
}

}  // namespace fenro::test
