#include "mime/html_sanitizer.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// Any bytes as the HTML part of a message: the sanitiser must return without
// crashing, within the run's time and memory limits, whatever the nesting.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fenro::sanitizeMailHtml(html);
    return 0;
}
