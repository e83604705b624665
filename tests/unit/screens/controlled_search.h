/*
 * Parks each query in asked until the test answers it. The code under test gets function(), each
 * call of which adds a pending entry, and answer completes the entry with the given index, so a
 * test can deliver an older result after a newer one.
 */
#pragma once

#include "ui/search/search_function.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <memory>
#include <utility>
#include <vector>

namespace fenro::test {

// A search whose answers the test hands out one by one, in any order.
struct ControlledSearch {
    using Answer = std::vector<FoundMessage>;
    struct Asked {
        MessageQuery query;
        int limit = 0;
        std::shared_ptr<QPromise<Answer>> promise;
    };
    std::vector<Asked> asked;

    ControlledSearch() = default;
    // function() hands out a lambda that holds this, so the object has to stay in place and
    // outlive that lambda's use.
    ControlledSearch(const ControlledSearch&) = delete;
    ControlledSearch& operator=(const ControlledSearch&) = delete;
    // Searches left waiting end with no matches, so that no coroutine waits forever.
    ~ControlledSearch()
    {
        for (std::size_t call = 0; call < asked.size(); ++call) {
            if (!asked[call].promise->future().isFinished())
                answer(call, {});
        }
    }

    SearchFunction function()
    {
        return [this](MessageQuery query, int limit) -> QCoro::Task<Answer> {
            auto promise = std::make_shared<QPromise<Answer>>();
            promise->start();
            asked.push_back({std::move(query), limit, promise});
            const QFuture<Answer> answer = promise->future();
            co_return co_await answer;
        };
    }

    void answer(std::size_t call, Answer messages)
    {
        // The result has to be added before finish, since QPromise ignores results after that; at
        // throws for an index that was never asked.
        asked.at(call).promise->addResult(std::move(messages));
        asked.at(call).promise->finish();
    }

    static Answer messages(int count)
    {
        Answer found;
        for (int i = 0; i < count; ++i)
            found.push_back({.message = {.accountId = "me@x.test", .remoteId = QString::number(i), .fromAddress = "a@b.test"},
                             .folder = "INBOX"});
        return found;
    }
};

}  // namespace fenro::test
