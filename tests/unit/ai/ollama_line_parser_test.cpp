/*
 * Checks how lines of generated JSON become deltas followed by a completion. Each case feeds a
 * list of lines through the asynchronous parser, collects what it yields and compares the whole
 * sequence, so extra or missing events fail too.
 */
#include "parsers/format_exception.h"
#include "parsers/ollama_line_parser.h"
#include "support/async_generators.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::collect;
using test::linesOf;
using test::runTask;

std::vector<LocalGenerationEvent> parse(const QStringList& lines)
{
    return runTask(collect(parseOllamaLines(linesOf(lines))));
}

TEST(ParseOllamaLines, Events)
{
    // Completion comes exactly once, whether a done line or the end of input causes it. A done
    // line may still carry text, which is delivered first, but an empty piece yields no delta.
    // Only the JSON value true ends reading: with "true" or 1 the parser carries on, while after a
    // real done even "[1]" is never reached and cannot fail.
    const struct {
        const char* name;
        QStringList lines;
        std::vector<LocalGenerationEvent> expected;
    } cases[] = {
        {"pieces then done with an empty response",
         {R"({"response":"Hel","done":false})", R"({"response":"lo","done":false})", R"({"response":"","done":true})"},
         {LocalDelta{"Hel"}, LocalDelta{"lo"}, LocalCompleted{}}},
        {"the last piece on the done line", {R"({"response":"All","done":true})"}, {LocalDelta{"All"}, LocalCompleted{}}},
        {"no done line still completes", {R"({"response":"cut"})"}, {LocalDelta{"cut"}, LocalCompleted{}}},
        {"nothing at all", {}, {LocalCompleted{}}},
        {"an error member is ignored", {R"({"response":"a"})", R"({"error":"model crashed"})"},
         {LocalDelta{"a"}, LocalCompleted{}}},
        {"blank and non-JSON lines are skipped", {"", "   ", "garbage", R"({"response":"b"})"},
         {LocalDelta{"b"}, LocalCompleted{}}},
        {"reading stops at done", {R"({"done":true})", R"({"response":"after"})", "[1]"}, {LocalCompleted{}}},
        {"done must be exactly true", {R"({"response":"x","done":"true"})", R"({"done":1})"},
         {LocalDelta{"x"}, LocalCompleted{}}},
        {"a null response is absent", {R"({"response":null})"}, {LocalCompleted{}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(parse(test.lines), test.expected);
    }
}

// Text that is not JSON is skipped, but valid JSON of the wrong shape throws: a list or a string
// in place of an object, or a number as the response.
TEST(ParseOllamaLines, WrongShapesFailTheStream)
{
    EXPECT_THROW(parse({R"({"response":"a"})", "[1,2]"}), FormatException);
    EXPECT_THROW(parse({R"({"response":42})"}), FormatException);
    EXPECT_THROW(parse({"\"just text\""}), FormatException);
}

}  // namespace
}  // namespace fenro
