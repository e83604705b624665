#pragma once

#include "mime/mail_link.h"

#include <QString>

#include <vector>

namespace fenro {

// Rewrites the HTML of a received message into a fragment that Qt's rich text
// can show without fetching or running anything: scripts, styles, frames,
// embedded objects, form controls and media are dropped with their content;
// images leave nothing behind; links keep their text only (but see
// sanitizeMailHtmlWithLinks); attributes and
// inline styles are kept only from a list that cannot name a resource.
// Input longer than `maxSanitisedHtmlLength`, or nesting deeper than
// `maxSanitisedHtmlNesting` (see estimatedHtmlNesting), gives only the
// `tooLargeToDisplay` notice. Safe to call on any thread.
QString sanitizeMailHtml(const QString& html);

// Sanitised HTML whose links can open: each http, https or mailto link
// becomes an anchor to its `linkReference`, its target and text kept in
// `links` at that index; other links keep their text only.
struct SanitisedHtml {
    QString html{};
    std::vector<MailLink> links{};
};
SanitisedHtml sanitizeMailHtmlWithLinks(const QString& html);

// Past this many characters of HTML the parse alone takes seconds and
// hundreds of megabytes; real messages stay far below it.
inline constexpr qsizetype maxSanitisedHtmlLength = 1024 * 1024;
// Real messages nest tens of levels; the parser's cost grows with length
// times depth, so a megabyte nested thousands deep would take minutes.
inline constexpr int maxSanitisedHtmlNesting = 1000;

inline const QString tooLargeToDisplay =
    QStringLiteral("This message is too large to display; open it as a file");

bool isTooLargeToSanitise(const QString& html);

}  // namespace fenro
