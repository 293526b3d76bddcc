/*
 * Keeps preferences in a map under one mutex, held for the whole of each operation, so values are
 * copied in and out while no other thread can change them.
 */
#include "engine/prefs/memory_preferences.h"

namespace eng {

std::optional<Preferences::Value> MemoryPreferences::Read(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool MemoryPreferences::Write(std::string_view key, const Value& value) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Assigning the whole variant lets a key change type.
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    return true;
}

// An absent key counts as success.
bool MemoryPreferences::Erase(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
    return true;
}

bool MemoryPreferences::EraseAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    return true;
}

}  // namespace eng
