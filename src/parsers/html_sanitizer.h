#pragma once

#include <QString>

namespace fenro {

// Rewrites the HTML of a received message into a fragment that Qt's rich text
// can show without fetching or running anything: scripts, styles, frames,
// embedded objects, form controls and media are dropped with their content;
// images leave nothing behind; links keep their text only; attributes and
// inline styles are kept only from a list that cannot name a resource.
QString sanitizeMailHtml(const QString& html);

}  // namespace fenro
