#pragma once

#include <QHash>

#include <cstddef>
#include <utility>
#include <vector>

namespace fenro {

// A map that iterates in first-insertion order. Replacing a value keeps the
// key where it was; erasing is linear, which suits the rare removals it sees.
template <typename Key, typename Value>
class InsertionOrderedMap {
public:
    using Entry = std::pair<Key, Value>;

    // The value for `key`, inserted default-constructed at the end when missing.
    Value& operator[](const Key& key)
    {
        if (const auto found = index_.constFind(key); found != index_.cend())
            return entries_[*found].second;
        index_.insert(key, entries_.size());
        entries_.emplace_back(key, Value{});
        return entries_.back().second;
    }

    void insertOrAssign(const Key& key, Value value) { (*this)[key] = std::move(value); }

    const Value* find(const Key& key) const
    {
        const auto found = index_.constFind(key);
        return found == index_.cend() ? nullptr : &entries_[*found].second;
    }

    Value* find(const Key& key)
    {
        const auto found = index_.constFind(key);
        return found == index_.cend() ? nullptr : &entries_[*found].second;
    }

    bool contains(const Key& key) const { return index_.contains(key); }

    void erase(const Key& key)
    {
        const auto found = index_.constFind(key);
        if (found == index_.cend())
            return;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*found));
        reindex();
    }

    void clear()
    {
        entries_.clear();
        index_.clear();
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

private:
    void reindex()
    {
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            index_.insert(entries_[i].first, i);
    }

    std::vector<Entry> entries_;
    QHash<Key, std::size_t> index_;
};

}  // namespace fenro
