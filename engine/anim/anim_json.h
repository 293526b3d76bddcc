#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/json_text.h"

// Strict reading of the animation files (clips and graphs), shared by their parsers: every
// refusal names the JSON pointer of the item. Internal to engine/anim.
namespace eng::anim_json {

// Thrown inside a parser and caught at its top, where it becomes "<source>: <pointer>: <what>".
struct Refusal {
    std::string pointer;
    std::string what;
};

[[noreturn]] void Refuse(std::string pointer, std::string what);

// The value at key, or null when absent.
const OrderedJson* Find(const OrderedJson& object, std::string_view key);
// Refuses a value that is not an object, and any key outside `known`.
void CheckObject(const OrderedJson& value, const std::string& pointer,
                 std::initializer_list<std::string_view> known);
// A list under key (absent: null), refused when not an array.
const OrderedJson* FindArray(const OrderedJson& object, std::string_view key,
                             const std::string& pointer);
// A finite number; the fallback when absent, refused when absent without one.
float ReadFloat(const OrderedJson& object, std::string_view key, const std::string& pointer,
                std::optional<float> fallback = std::nullopt);
// The same in double precision (times, which the animator accumulates in doubles).
double ReadDouble(const OrderedJson& object, std::string_view key, const std::string& pointer,
                  std::optional<double> fallback = std::nullopt);
// A whole number that fits an int.
int ReadInt(const OrderedJson& object, std::string_view key, const std::string& pointer,
            std::optional<int> fallback = std::nullopt);
bool ReadBool(const OrderedJson& object, std::string_view key, const std::string& pointer,
              std::optional<bool> fallback = std::nullopt);
// A string; with `nonEmpty` an empty one is refused too.
std::string ReadString(const OrderedJson& object, std::string_view key, const std::string& pointer,
                       std::optional<std::string> fallback = std::nullopt, bool nonEmpty = true);

// The text parsed, or a refusal at "/" naming the parse error.
OrderedJson Parse(std::string_view text);

}  // namespace eng::anim_json
