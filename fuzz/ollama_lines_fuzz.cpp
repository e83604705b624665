/*
 * Fuzzes the Ollama line parser; its finish callback does nothing.
 */
#include "parsers/ollama_line_parser.h"
#include "feed_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fenro::OllamaLineParser parser;
    feedLines(data, size, parser, [] {});
    return 0;
}
