#pragma once

#include <map>
#include <mutex>
#include <string>

#include "engine/prefs/preferences.h"

namespace eng {

// In-memory store with the same behaviour as the SQLite one; for tests and throwaway runs.
class MemoryPreferences : public Preferences {
protected:
    std::optional<Value> Read(std::string_view key) const override;
    bool Write(std::string_view key, const Value& value) override;
    bool Erase(std::string_view key) override;
    bool EraseAll() override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace eng
