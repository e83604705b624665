#pragma once

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QStringList>

#include <vector>

namespace fenro::test {

// A generator over fixed lines, as a parser's input.
inline QCoro::AsyncGenerator<QString> linesOf(QStringList lines)
{
    for (QString& line : lines)
        co_yield line;
}

// Every item of a generator, in order.
template <typename T>
QCoro::Task<std::vector<T>> collect(QCoro::AsyncGenerator<T> items)
{
    std::vector<T> all;
    auto item = co_await items.begin();
    while (item != items.end()) {
        all.push_back(*item);
        co_await ++item;
    }
    co_return all;
}

}  // namespace fenro::test
