/*
 * Fuzzes the SSE parser, calling its finish after the last line.
 */
#include "parsers/sse_event_parser.h"
#include "feed_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fenro::SseEventParser parser;
    feedLines(data, size, parser, [&parser] { parser.finish(); });
    return 0;
}
