/*
 * Checked access to parsed JSON for the clip and graph parsers. A reader looks its key up, tests
 * the type and range, and returns a plain value, the caller's fallback or a thrown Refusal.
 * Nothing here catches the Refusal, so the calling parser must. Pointers to items are built by
 * adding "/key" to the caller's pointer, which is empty for the root.
 */
#include "engine/anim/anim_json.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace eng::anim_json {

// An empty pointer means the root and is shown as "/", so that the message still names a place.
void Refuse(std::string pointer, std::string what) {
    throw Refusal{pointer.empty() ? "/" : std::move(pointer), std::move(what)};
}

const OrderedJson* Find(const OrderedJson& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The type test comes first because the key walk needs an object. The first unknown key stops the
// parse: "lenght" at the root is refused as "/lenght", where it would otherwise pass unnoticed as
// an absent key.
void CheckObject(const OrderedJson& value, const std::string& pointer,
                 std::initializer_list<std::string_view> known) {
    if (!value.is_object())
        Refuse(pointer, "expected an object");
    for (const auto& [key, member] : value.items()) {
        bool ok = false;
        for (std::string_view k : known)
            ok = ok || key == k;
        if (!ok)
            Refuse(pointer + "/" + key, "unknown key");
    }
}

const OrderedJson* FindArray(const OrderedJson& object, std::string_view key,
                             const std::string& pointer) {
    const OrderedJson* value = Find(object, key);
    if (value != nullptr && !value->is_array())
        Refuse(fmt::format("{}/{}", pointer, key), "expected a list");
    return value;
}

namespace {
// Returns null only when a fallback exists, which is why the readers can dereference `fallback` on
// null without a test. A key that is present never takes the fallback, even if its value is null
// or of the wrong type.
template <typename T>
const OrderedJson* Required(const OrderedJson& object, std::string_view key,
                            const std::string& pointer, const std::optional<T>& fallback) {
    const OrderedJson* value = Find(object, key);
    if (value == nullptr && !fallback)
        Refuse(fmt::format("{}/{}", pointer, key), "missing");
    return value;
}
}  // namespace

double ReadDouble(const OrderedJson& object, std::string_view key, const std::string& pointer,
                  std::optional<double> fallback) {
    const OrderedJson* value = Required(object, key, pointer, fallback);
    if (value == nullptr)
        return *fallback;
    if (!value->is_number())
        Refuse(fmt::format("{}/{}", pointer, key), "expected a number");
    const double d = value->get<double>();
    // The bound is float's range, not double's, so the narrowing in ReadFloat cannot overflow:
    // 1e39 is refused here although a double holds it.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
        Refuse(fmt::format("{}/{}", pointer, key), "not a finite number");
    return d;
}

float ReadFloat(const OrderedJson& object, std::string_view key, const std::string& pointer,
                std::optional<float> fallback) {
    return static_cast<float>(ReadDouble(object, key, pointer, fallback));
}

int ReadInt(const OrderedJson& object, std::string_view key, const std::string& pointer,
            std::optional<int> fallback) {
    const OrderedJson* value = Required(object, key, pointer, fallback);
    if (value == nullptr)
        return *fallback;
    // Read as long long before the range test, so 3000000000 is refused and not cut down to an
    // int. A number written as 3.0 is stored as floating point and is refused too.
    if (!value->is_number_integer() || value->get<long long>() < std::numeric_limits<int>::min() ||
        value->get<long long>() > std::numeric_limits<int>::max())
        Refuse(fmt::format("{}/{}", pointer, key), "expected a whole number");
    return static_cast<int>(value->get<long long>());
}

bool ReadBool(const OrderedJson& object, std::string_view key, const std::string& pointer,
              std::optional<bool> fallback) {
    const OrderedJson* value = Required(object, key, pointer, fallback);
    if (value == nullptr)
        return *fallback;
    if (!value->is_boolean())
        Refuse(fmt::format("{}/{}", pointer, key), "expected true or false");
    return value->get<bool>();
}

std::string ReadString(const OrderedJson& object, std::string_view key, const std::string& pointer,
                       std::optional<std::string> fallback, bool nonEmpty) {
    const OrderedJson* value = Required(object, key, pointer, fallback);
    if (value == nullptr)
        return *fallback;
    if (!value->is_string())
        Refuse(fmt::format("{}/{}", pointer, key), "expected a text");
    // Applies to text from the file only; an empty fallback is returned above without this test.
    if (nonEmpty && value->get_ref<const std::string&>().empty())
        Refuse(fmt::format("{}/{}", pointer, key), "empty");
    return value->get<std::string>();
}

OrderedJson Parse(std::string_view text) {
    std::string error;
    auto json = ParseJsonText(text, &error);
    if (!json)
        Refuse("/", "malformed JSON at " + error);
    return std::move(*json);
}

}  // namespace eng::anim_json
