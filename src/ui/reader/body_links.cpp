/*
 * Finds the links of a text document by walking its blocks and fragments for anchor formats.
 * Painting and keyboard stepping both start from that list, which is built anew on each call, so
 * no position outlives a change of the text. Links are told apart by their start position, which
 * the caller of next() passes back to move on.
 */
#include "ui/reader/body_links.h"

#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace fenro {
namespace {

struct Anchor {
    int start;
    int end;
    QString reference;
};

// Each run of text under one anchor, in reading order.
std::vector<Anchor> anchorsOf(const QTextDocument& document)
{
    std::vector<Anchor> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            const QString href = piece.charFormat().anchorHref();
            if (href.isEmpty())
                continue;
            const int end = piece.position() + piece.length();
            // A link with mixed formatting, such as one bold word, comes as several fragments;
            // touching pieces with the same target are joined into one. A link that goes on in the
            // next block stays separate, since the block separator takes up a position between
            // them.
            if (!anchors.empty() && anchors.back().reference == href && anchors.back().end == piece.position())
                anchors.back().end = end;
            else
                anchors.push_back(Anchor{piece.position(), end, href});
        }
    }
    return anchors;
}

}  // namespace

void BodyLinks::paint()
{
    // Colouring the links changes the edit's markup, which calls here again.
    if (painting_ || !document_ || !document_->textDocument() || !color_.isValid())
        return;
    const QScopedValueRollback guard(painting_, true);
    QTextDocument* document = document_->textDocument();
    QTextCharFormat linkFormat;
    linkFormat.setForeground(color_);
    linkFormat.setFontUnderline(true);
    for (const Anchor& anchor : anchorsOf(*document)) {
        QTextCursor cursor(document);
        cursor.setPosition(anchor.start);
        cursor.setPosition(anchor.end, QTextCursor::KeepAnchor);
        // Merging sets the colour and underline and leaves the other formatting, the anchor
        // included, as it was.
        cursor.mergeCharFormat(linkFormat);
    }
}

QVariantMap BodyLinks::next(int from, bool backwards) const
{
    if (!document_ || !document_->textDocument())
        return {};
    const std::vector<Anchor> anchors = anchorsOf(*document_->textDocument());
    const Anchor* found = nullptr;
    if (backwards) {
        for (auto anchor = anchors.rbegin(); anchor != anchors.rend() && !found; ++anchor) {
            // With links starting at 4 and 20, going back from 20 finds 4, going back from 4 finds
            // none, and a negative `from` takes the last.
            if (from < 0 || anchor->start < from)
                found = &*anchor;
        }
    } else {
        for (const Anchor& anchor : anchors) {
            // Strictly greater, so the link at `from` is not found again; -1 also lets a link at
            // position 0 match.
            if (from < anchor.start) {
                found = &anchor;
                break;
            }
        }
    }
    if (!found)
        return {};
    return {{QStringLiteral("start"), found->start},
            {QStringLiteral("end"), found->end},
            {QStringLiteral("reference"), found->reference}};
}

}  // namespace fenro
