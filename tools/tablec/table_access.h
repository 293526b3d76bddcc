#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Hotfix/Tabrel/Runtime/TableByteReader.h"
#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"

namespace cfg {
class Tables;
}

namespace tablec {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// A float as the JSON number that reads back as the same float ("0.6", not 0.60000002384).
inline double FloatToJsonNumber(float v) {
    return std::stod(fmt::format("{}", v));
}

// A field of a game row in the source JSON form: enumerations by member name.
template <class T>
nlohmann::ordered_json FieldToJson(const T& v) {
    if constexpr (IsVector<T>::value) {
        auto out = nlohmann::ordered_json::array();
        for (const auto& e : v) {
            out.push_back(FieldToJson(e));
        }
        return out;
    } else if constexpr (std::is_enum_v<T>) {
        const char* name = EnumMemberName(v);
        if (name != nullptr) {
            return name;
        }
        return static_cast<std::int32_t>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatToJsonNumber(v);
    } else {
        return v;
    }
}

template <class T>
void WriteField(cfg::TableByteWriter& w, const T& v) {
    if constexpr (IsVector<T>::value) {
        w.WriteSize(static_cast<std::int32_t>(v.size()));
        for (const auto& e : v) {
            WriteField(w, e);
        }
    } else if constexpr (std::is_enum_v<T>) {
        w.WriteInt(static_cast<std::int32_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        w.WriteFloat(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.WriteString(v);
    } else {
        w.WriteInt(v);
    }
}

// The rows of a game table as the source file's "rows" array.
template <class Table>
nlohmann::ordered_json DumpRows(const Table& table) {
    auto rows = nlohmann::ordered_json::array();
    for (const auto* row : table.DataList()) {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        row->VisitFields(
            [&obj](const char* name, const auto& field) { obj[name] = FieldToJson(field); });
        rows.push_back(std::move(obj));
    }
    return rows;
}

// A game table written back into the file format.
template <class Table>
std::vector<std::uint8_t> WriteRows(const Table& table) {
    cfg::TableByteWriter w;
    w.WriteSize(static_cast<std::int32_t>(table.DataList().size()));
    for (const auto* row : table.DataList()) {
        row->VisitFields([&w](const char*, const auto& field) { WriteField(w, field); });
    }
    return w.Take();
}

// Reads a file as the named table ("TbItem") with the game's own classes; none for an unknown
// table name. Reader errors propagate.
std::optional<nlohmann::ordered_json> DumpTable(const std::string& tableClass,
                                                cfg::TableByteReader& buf);

// Every table of a root written back, in registry order.
std::vector<std::vector<std::uint8_t>> WriteTables(const cfg::Tables& tables);

}  // namespace tablec
