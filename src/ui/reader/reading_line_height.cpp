/*
 * Merges a proportional line height into every block of a Qt Quick text document, both when
 * another document is set and on each call of apply.
 */
#include "ui/reader/reading_line_height.h"

#include <QScopedValueRollback>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace fenro {

void ReadingLineHeight::setDocument(QQuickTextDocument* document)
{
    if (document_ == document)
        return;
    document_ = document;
    emit documentChanged();
    apply();
}

void ReadingLineHeight::apply()
{
    // Spacing rich text changes its markup, which calls here again.
    if (applying_ || !document_ || !document_->textDocument())
        return;
    const QScopedValueRollback guard(applying_, true);
    QTextCursor cursor(document_->textDocument());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    // The height is a percentage: the default factor 1.6 gives 160. Merging sets this one property
    // and keeps the blocks' other formatting.
    spacing.setLineHeight(factor_ * 100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(spacing);
}

}  // namespace fenro
