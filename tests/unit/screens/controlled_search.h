#pragma once

#include "features/mail/presentation/search_function.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <memory>
#include <utility>
#include <vector>

namespace fenro::test {

// A search whose answers the test hands out one by one, in any order.
struct ControlledSearch {
    using Answer = std::vector<StoredMessage>;
    std::vector<std::pair<QString, std::shared_ptr<QPromise<Answer>>>> asked;

    ControlledSearch() = default;
    ControlledSearch(const ControlledSearch&) = delete;
    ControlledSearch& operator=(const ControlledSearch&) = delete;
    // Searches left waiting end with no matches, so that no coroutine waits forever.
    ~ControlledSearch()
    {
        for (std::size_t call = 0; call < asked.size(); ++call) {
            if (!asked[call].second->future().isFinished())
                answer(call, {});
        }
    }

    SearchFunction function()
    {
        return [this](QString text) -> QCoro::Task<Answer> {
            auto promise = std::make_shared<QPromise<Answer>>();
            promise->start();
            asked.emplace_back(text, promise);
            const QFuture<Answer> answer = promise->future();
            co_return co_await answer;
        };
    }

    void answer(std::size_t call, Answer messages)
    {
        asked.at(call).second->addResult(std::move(messages));
        asked.at(call).second->finish();
    }

    static Answer messages(int count)
    {
        Answer found;
        for (int i = 0; i < count; ++i)
            found.push_back({.accountId = "me@x.test", .remoteId = QString::number(i), .fromAddress = "a@b.test"});
        return found;
    }
};

}  // namespace fenro::test
