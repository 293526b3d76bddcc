#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace Marrowfen::Quillory {

// A map that enumerates its entries in the order they were first added. Stored profile maps keep
// the order of their text, so writing them back never reorders them.
template <class K, class V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;

    V* Find(const K& key) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.first == key; });
        return it == entries_.end() ? nullptr : &it->second;
    }
    const V* Find(const K& key) const { return const_cast<OrderedMap*>(this)->Find(key); }
    bool Contains(const K& key) const { return Find(key) != nullptr; }
    // The value under the key, added with a default value at the end when absent.
    V& operator[](const K& key) {
        if (V* v = Find(key))
            return *v;
        entries_.emplace_back(key, V{});
        return entries_.back().second;
    }
    void Set(const K& key, V value) { (*this)[key] = std::move(value); }
    // Removes the key's entry, keeping the others in order; false when absent.
    bool Remove(const K& key) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.first == key; });
        if (it == entries_.end())
            return false;
        entries_.erase(it);
        return true;
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace Marrowfen::Quillory
