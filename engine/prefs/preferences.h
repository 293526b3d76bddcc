#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

// Key-value store of ints, floats and strings. A key holds one value of one type; reading it as
// another type answers the default. Ints are 32-bit, floats round-trip exactly, strings are UTF-8
// of any length. Keys are any text: they never become query text.
class Preferences {
public:
    using Value = std::variant<int, float, std::string>;

    virtual ~Preferences() = default;

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    // Each set is kept at once; false (value unchanged, error logged) when it could not be.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Every set is already committed; kept for callers that save explicitly.
    void Save();

    // Watches every set (tests journal what was written): `before` runs with the value before the
    // store has it, `after` once the set returned, with whether the store kept it.
    struct WriteObserver {
        std::function<void(std::string_view key, const Value& value)> before;
        std::function<void(std::string_view key, bool stored)> after;
    };
    void SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

protected:
    virtual std::optional<Value> Read(std::string_view key) const = 0;
    virtual bool Write(std::string_view key, const Value& value) = 0;
    virtual bool Erase(std::string_view key) = 0;
    virtual bool EraseAll() = 0;
    virtual void Flush() {}

private:
    bool Store(std::string_view key, Value value);
    WriteObserver observer_;
};

}  // namespace eng
