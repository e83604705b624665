#include "mime/html_sanitizer.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any bytes as the HTML part of a message, sanitised and then laid out by
// Qt's rich text at the reader's width: whatever the sanitiser lets through
// must lay out within the run's per-input time limit. A number the sanitiser
// keeps unbounded (a padding of millions of pixels) makes the layout loop.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    document.setHtml(fenro::sanitizeMailHtml(html));
    document.setTextWidth(640);
    document.documentLayout()->documentSize();
    document.setTextWidth(240);
    document.documentLayout()->documentSize();
    return 0;
}
