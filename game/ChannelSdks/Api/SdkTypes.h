#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ChannelSdks {

// Text-to-text map that keeps insertion order; setting an existing key replaces its value in
// place. Event parameters are sent in this order.
class OrderedMap {
public:
    using Entry = std::pair<std::string, std::string>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const auto& e : entries)
            Set(e.first, e.second);
    }

    void Set(std::string_view key, std::string_view value) {
        for (auto& e : entries_) {
            if (e.first == key) {
                e.second = value;
                return;
            }
        }
        entries_.emplace_back(std::string(key), std::string(value));
    }
    bool Contains(std::string_view key) const {
        for (const auto& e : entries_)
            if (e.first == key)
                return true;
        return false;
    }
    // The value, or "" when absent.
    std::string Get(std::string_view key) const {
        for (const auto& e : entries_)
            if (e.first == key)
                return e.second;
        return {};
    }
    void Clear() { entries_.clear(); }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<Entry> entries_;
};

// The host application's current screen activity, as the phone SDKs expect it. Opaque: the
// simulation only records its name.
struct ActivityHandle {
    std::string name = "main-activity";
};

}  // namespace ChannelSdks
