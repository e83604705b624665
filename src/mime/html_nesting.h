#pragma once

#include <QString>

namespace fenro {

// How deep the elements of `html` nest at most, estimated from its tags
// without parsing: every start tag opens a level and every end tag closes
// one, except void elements and those whose end tag HTML lets a writer leave
// out (p, li, td, tr, ...). A cheap guard: parsing deeply nested markup costs
// the HTML parser time in proportion to its length times its depth.
int estimatedHtmlNesting(const QString& html);

}  // namespace fenro
