/*
 * Specifies how lines of an event stream become typed events. Tables of input lines are run
 * through the asynchronous parser and compared with the full list of events or with the expected
 * exception. Three outcomes are kept apart: input that is ignored, input that yields an event with
 * default values, and input that fails the whole stream. The last test uses a line source that
 * throws midway, to show what the consumer still receives.
 */
#include "parsers/format_exception.h"
#include "parsers/sse_event_parser.h"
#include "support/async_generators.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace fenro {
namespace {

using test::collect;
using test::linesOf;
using test::runTask;

std::vector<SseEvent> parse(const QStringList& lines)
{
    return runTask(collect(parseSseEvents(linesOf(lines))));
}

struct SseCase {
    const char* name;
    QStringList lines;
    std::vector<SseEvent> expected;
};

TEST(ParseSseEvents, Events)
{
    // The event line decides whether anything is yielded. A known name without data gives an event
    // with defaults, such as SseDelta{""} or SseUsage{0}, whereas data without a name gives
    // nothing. Names are case-sensitive. A line holding only blanks closes an event just as an
    // empty one does, and so does the end of input. Data is parsed only when the event closes, so
    // JSON may be spread over several data lines. Fractions are cut, not rounded: 2.9 credits
    // become 2.
    const SseCase cases[] = {
        {"a whole answer",
         {"event: started", R"(data: {"request_id":"r1"})", "", "event: delta", R"(data: {"text":"Hi"})", "",
          "event: usage", R"(data: {"credits_used":3,"input_tokens":10,"output_tokens":null})", "", "event: completed",
          "data: {}", ""},
         {SseStarted{}, SseDelta{"Hi"}, SseUsage{3}, SseCompleted{}}},
        {"data on two lines joined without a separator",
         {"event: delta", R"(data: {"text":)", R"(data: "a b"})", ""},
         {SseDelta{"a b"}}},
        {"an event line without data",
         {"event: delta", "", "event: usage", "", "event: error", "", "event: started", ""},
         {SseDelta{""}, SseUsage{0}, SseError{"Something went wrong."}, SseStarted{}}},
        {"null members read as absent",
         {"event: delta", R"(data: {"text":null})", "", "event: error", R"(data: {"message":null,"code":null})", ""},
         {SseDelta{""}, SseError{"Something went wrong."}}},
        {"data without an event name", {R"(data: {"text":"lost"})", ""}, {}},
        {"an unknown or differently cased name", {"event: Delta", R"(data: {"text":"x"})", "", "event: ping", ""}, {}},
        {"invalid JSON drops only that event",
         {"event: delta", "data: {not json", "", "event: delta", R"(data: {"text":"kept"})", ""},
         {SseDelta{"kept"}}},
        {"CR, trailing blanks and a line of blanks",
         {"event: delta\r", R"(data: {"text":"x"}   )", "   ", "event: completed  ", "\t"},
         {SseDelta{"x"}, SseCompleted{}}},
        {"comments, ids and retries are ignored",
         {": keep-alive", "id: 7", "retry: 100", "event: delta", "id: 8", R"(data: {"text":"y"})", ""},
         {SseDelta{"y"}}},
        {"a second event line replaces the first", {"event: usage", "event: delta", R"(data: {"text":"z"})", ""},
         {SseDelta{"z"}}},
        {"a final event without a closing blank line", {"event: delta", R"(data: {"text":"end"})"}, {SseDelta{"end"}}},
        {"credits are truncated", {"event: usage", R"(data: {"credits_used":2.9})", ""}, {SseUsage{2}}},
        {"an error event does not end the stream",
         {"event: error", R"(data: {"code":"quota","message":"Out of credits","request_id":"r"})", "", "event: delta",
          R"(data: {"text":"more"})", ""},
         {SseError{"Out of credits"}, SseDelta{"more"}}},
        {"blank lines with nothing pending", {"", "", "event: completed", "", ""}, {SseCompleted{}}},
        {"field names without a blank", {"event:delta", R"(data:{"text":"tight"})", ""}, {SseDelta{"tight"}}},
    };
    for (const SseCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(parse(test.lines), test.expected);
    }
}

TEST(ParseSseEvents, WrongShapesFailTheStream)
{
    // Broken JSON drops one event, but well-formed JSON of the wrong type throws. The object check
    // applies before the event name matters: "ping" would be ignored, yet its data 5 still fails.
    // Members that never show up in the resulting event, such as request_id, input_tokens and the
    // error code, are type-checked too.
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"JSON that is not an object", {"event: delta", "data: [1,2]", ""}},
        {"not an object even under an unknown name", {"event: ping", "data: 5", ""}},
        {"a number as text", {"event: delta", R"(data: {"text":5})", ""}},
        {"text as credits", {"event: usage", R"(data: {"credits_used":"3"})", ""}},
        {"a number as request id", {"event: started", R"(data: {"request_id":1})", ""}},
        {"a number as token count", {"event: usage", R"(data: {"input_tokens":"many"})", ""}},
        {"a list as error code", {"event: error", R"(data: {"code":[]})", ""}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_THROW(parse(test.lines), FormatException);
    }
}

TEST(ParseSseEvents, YieldsEventsBeforeTheFailureAndPassesInputFailuresOn)
{
    // The empty third line closes the event, so it is complete before the source throws. Without
    // that line the delta would still be pending when the failure arrives.
    auto failingLines = []() -> QCoro::AsyncGenerator<QString> {
        for (QString line : {QString("event: delta"), QString(R"(data: {"text":"first"})"), QString()})
            co_yield line;
        throw std::runtime_error("connection lost");
    };
    // Lives outside the coroutine, so the events gathered before the exception can still be
    // checked after it.
    std::vector<SseEvent> seen;
    auto consume = [&]() -> QCoro::Task<> {
        QCORO_FOREACH(SseEvent event, parseSseEvents(failingLines())) {
            seen.push_back(event);
        }
    };
    // The source's own exception type must come through; turning it into a FormatException would
    // make a lost connection look like malformed data.
    EXPECT_THROW(runTask(consume()), std::runtime_error);
    EXPECT_EQ(seen, std::vector<SseEvent>{SseDelta{"first"}});
}

}  // namespace
}  // namespace fenro
