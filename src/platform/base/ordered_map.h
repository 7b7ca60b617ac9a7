// A map that keeps its entries in the order they were first inserted, as the records' JSON
// objects do. Lookups are linear: the maps in records hold a handful of entries.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace pelmora {

template <class Key, class Value>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

    iterator find(const Key& key) {
        return std::find_if(begin(), end(), [&](const Entry& entry) { return entry.first == key; });
    }
    const_iterator find(const Key& key) const {
        return std::find_if(begin(), end(), [&](const Entry& entry) { return entry.first == key; });
    }
    bool contains(const Key& key) const { return find(key) != end(); }

    // The entry of the key, made at the end when missing.
    Value& operator[](const Key& key) {
        if (auto entry = find(key); entry != end())
            return entry->second;
        return entries_.emplace_back(key, Value{}).second;
    }
    const Value* get(const Key& key) const {
        auto entry = find(key);
        return entry == end() ? nullptr : &entry->second;
    }
    Value* get(const Key& key) {
        auto entry = find(key);
        return entry == end() ? nullptr : &entry->second;
    }

    // Replaces the value of a present key in its place.
    void set(const Key& key, Value value) { (*this)[key] = std::move(value); }
    bool erase(const Key& key) {
        auto entry = find(key);
        if (entry == end())
            return false;
        entries_.erase(entry);
        return true;
    }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<Entry> entries_;
};

} // namespace pelmora
