#pragma once

#include "parsers/format_exception.h"
#include "parsers/utf8_line_splitter.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes through the line splitter into a line parser, then
// calls `finish`. A FormatException is the documented answer to malformed
// input; anything else (a crash, a sanitizer report, another exception) is a bug.
template <typename Parser, typename Finish>
void feedLines(const std::uint8_t* data, std::size_t size, Parser& parser, Finish finish)
{
    fenro::Utf8LineSplitter splitter;
    try {
        const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        for (const QString& line : splitter.push(bytes))
            parser.pushLine(line);
        if (const auto last = splitter.finish())
            parser.pushLine(*last);
        finish();
    } catch (const fenro::FormatException&) {
    }
}
