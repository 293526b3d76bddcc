/*
 * Puts typed access on top of a store's virtual read and write operations. Getters fetch the
 * variant and check its type; setters wrap their value and pass through one function that calls
 * the observer around the write. Deletions go straight to the store, so the observer does not see
 * them.
 */
#include "engine/prefs/preferences.h"

namespace eng {

bool Preferences::HasKey(std::string_view key) const {
    return Read(key).has_value();
}

// No conversion between types: a key holding the float 2.0 answers defaultValue here, although
// HasKey is true for it.
int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const auto value = Read(key);
    if (value && std::holds_alternative<int>(*value)) {
        return std::get<int>(*value);
    }
    return defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const auto value = Read(key);
    if (value && std::holds_alternative<float>(*value)) {
        return std::get<float>(*value);
    }
    return defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    auto value = Read(key);
    if (value && std::holds_alternative<std::string>(*value)) {
        return std::move(std::get<std::string>(*value));
    }
    return std::string(defaultValue);
}

// The after callback runs for a failed write too, with stored false.
bool Preferences::Store(std::string_view key, Value value) {
    if (observer_.before)
        observer_.before(key, value);
    const bool stored = Write(key, value);
    if (observer_.after)
        observer_.after(key, stored);
    return stored;
}

bool Preferences::SetInt(std::string_view key, int value) {
    return Store(key, Value(value));
}

bool Preferences::SetFloat(std::string_view key, float value) {
    return Store(key, Value(value));
}

bool Preferences::SetString(std::string_view key, std::string_view value) {
    return Store(key, Value(std::string(value)));
}

bool Preferences::DeleteKey(std::string_view key) {
    return Erase(key);
}

bool Preferences::DeleteAll() {
    return EraseAll();
}

void Preferences::Save() {
    Flush();
}

}  // namespace eng
