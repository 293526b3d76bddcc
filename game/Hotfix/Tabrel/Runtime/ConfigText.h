#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

namespace cfg {

// Pieces of the rows' ToString text. Enumerations print their member name, or their number
// when they name no member; each enumeration supplies EnumMemberName found by lookup in its
// own namespace.
inline void AppendConfigValue(std::string& out, std::int32_t v) {
    out += fmt::format("{}", v);
}
inline void AppendConfigValue(std::string& out, float v) {
    out += fmt::format("{}", v);
}
inline void AppendConfigValue(std::string& out, const std::string& v) {
    out += v;
}

template <class E>
requires std::is_enum_v<E>
void AppendConfigValue(std::string& out, E v) {
    const char* name = EnumMemberName(v);
    if (name != nullptr) {
        out += name;
    } else {
        out += fmt::format("{}", static_cast<std::int32_t>(v));
    }
}

template <class T>
void AppendConfigValue(std::string& out, const std::vector<T>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendConfigValue(out, values[i]);
    }
    out += ']';
}

// Appends "label:value," for one field.
template <class T>
void AppendConfigField(std::string& out, const char* label, const T& value) {
    out += label;
    out += ':';
    AppendConfigValue(out, value);
    out += ',';
}

}  // namespace cfg
