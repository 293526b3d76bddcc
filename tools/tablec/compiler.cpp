/*
 * Turns JSON table files into checked rows and checked rows into bytes, gathering problems in
 * Content instead of throwing them. LoadContent runs LoadTable for each table of the schema; that
 * parses the file, fills gaps from the defaults, passes each value through CheckScalar and drops
 * rows that fail. EncodeTable then reads the rows without checking again, so it must only get rows
 * that came through this path. Each SourceTable points at its TableDef inside the Schema, so the
 * Schema must outlive the Content and stay unmoved.
 */
#include "compiler.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"

namespace tablec {

// The result points into `tables`, so adding a table afterwards can leave it dangling. Null means
// no table has that class.
const SourceTable* Content::Find(const std::string& tableClass) const {
    for (const auto& t : tables) {
        if (t.def->tableClass == tableClass) {
            return &t;
        }
    }
    return nullptr;
}

std::string RowLabel(const SourceTable& table, std::size_t index) {
    // Counts from 1, so index 0 with Id 7 gives "row 1 (Id 7)". An index past the end, or an Id
    // that is neither integer nor string, gives just the row number.
    std::string label = fmt::format("row {}", index + 1);
    if (index < table.rows.size()) {
        const Json& row = table.rows[index];
        auto it = row.find("Id");
        if (it != row.end() && (it->is_number_integer() || it->is_string())) {
            label +=
                fmt::format(" (Id {})", it->is_string() ? it->get<std::string>()
                                                        : std::to_string(it->get<long long>()));
        }
    }
    return label;
}

namespace {

// Binary mode keeps the bytes as they are on disk, which the parser's byte offsets depend on. An
// empty file still counts as read and gives empty text.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// 1-based line and column of a byte offset.
std::pair<int, int> LineColumn(const std::string& text, std::size_t offset) {
    int line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line, col = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++col;
        }
    }
    return {line, col};
}

std::string Shown(const Json& v) {
    std::string s = v.dump();
    // Keeps error lines short: 57 bytes plus the dots make 60 at most.
    return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// Checks one scalar against its column; returns the normalized value or an error text.
bool CheckScalar(const Schema& schema, const Column& col, const Json& v, Json& out,
                 std::string& error) {
    // `out` is set only on success and `error` only on failure; the caller adds the table, row and
    // column to the message.
    switch (col.base) {
        case BaseType::Int: {
            double d = 0;
            if (v.is_number_integer()) {
                // The parser stores non-negative integers as unsigned. Capping them at 2^40 keeps
                // the cast from wrapping to a negative number, and the cap itself still fails the
                // range test below.
                long long n = v.is_number_unsigned()
                                  ? static_cast<long long>(std::min<std::uint64_t>(
                                        v.get<std::uint64_t>(), std::uint64_t{1} << 40))
                                  : v.get<long long>();
                if (n < std::numeric_limits<std::int32_t>::min() ||
                    n > std::numeric_limits<std::int32_t>::max()) {
                    error = Shown(v) + " is outside the 32-bit range";
                    return false;
                }
                out = static_cast<std::int32_t>(n);
                return true;
            }
            // Whole numbers written as floats are accepted: 5.0 and 5e0 become 5, while 5.5 falls
            // through to the error.
            if (v.is_number_float() && std::isfinite(d = v.get<double>()) && d == std::trunc(d)) {
                if (d < std::numeric_limits<std::int32_t>::min() ||
                    d > std::numeric_limits<std::int32_t>::max()) {
                    error = Shown(v) + " is outside the 32-bit range";
                    return false;
                }
                out = static_cast<std::int32_t>(d);
                return true;
            }
            error = Shown(v) + " is not a whole number";
            return false;
        }
        case BaseType::Float: {
            if (!v.is_number()) {
                error = Shown(v) + " is not a number";
                return false;
            }
            float f = static_cast<float>(v.get<double>());
            if (!std::isfinite(f)) {
                error = Shown(v) + " is not a finite single-precision number";
                return false;
            }
            // Goes through the shortest text of the float, so 0.1 is kept as 0.1 and not as the
            // longer double 0.10000000149. Narrowing it again in EncodeTable gives the same float.
            out = std::stod(fmt::format("{}", f));
            return true;
        }
        case BaseType::String:
            if (!v.is_string()) {
                error = Shown(v) + " is not a string";
                return false;
            }
            out = v;
            return true;
        case BaseType::Enum: {
            // Not null for a schema from ParseSchema, which makes a column an Enum only after
            // finding the enumeration by name.
            const EnumDef* e = schema.FindEnum(col.enumName);
            if (v.is_string()) {
                if (e->ValueOf(v.get<std::string>())) {
                    out = v;
                    return true;
                }
                error = Shown(v) + " is not a member of " + e->name;
                return false;
            }
            if (v.is_number_integer()) {
                long long n = v.is_number_unsigned() ? -1 : v.get<long long>();
                if (n >= std::numeric_limits<std::int32_t>::min() &&
                    n <= std::numeric_limits<std::int32_t>::max()) {
                    if (const std::string* name = e->NameOf(static_cast<int>(n))) {
                        out = *name;
                        return true;
                    }
                }
            }
            error = Shown(v) + " is not a member of " + e->name;
            return false;
        }
    }
    return false;
}

}  // namespace

// Every way out appends exactly one SourceTable, so `content.tables` keeps the order and length of
// the schema's tables even when a file fails.
void LoadTable(const Schema& schema, const TableDef& def, const std::filesystem::path& dir,
               Content& content) {
    SourceTable table;
    table.def = &def;
    table.label = (dir / (def.tableClass + ".json")).generic_string();
    std::string text;
    if (!ReadFile(dir / (def.tableClass + ".json"), text)) {
        // Goes to `fileErrors` and not `errors`, since the two lists lead to different exit
        // statuses.
        content.fileErrors.push_back(table.label + ": cannot be read");
        content.tables.push_back(std::move(table));
        return;
    }
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and its position is that of the last byte read, so one is
        // taken off to get an offset. Zero stays zero.
        auto [line, col] = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string what = e.what();
        // The library's message starts with its own error code and position. Cutting to "syntax
        // error", or else past the closing bracket, leaves only the reason, since the position is
        // given here already.
        auto pos = what.find("syntax error");
        if (pos == std::string::npos) {
            pos = what.find("] ");
            pos = pos == std::string::npos ? 0 : pos + 2;
        }
        content.errors.push_back(
            fmt::format("{}: line {}, column {}: {}", table.label, line, col, what.substr(pos)));
        content.tables.push_back(std::move(table));
        return;
    }
    // Holds `table` by reference for its label, so it must be called before `table` is moved into
    // `content`.
    auto fail = [&](const std::string& msg) { content.errors.push_back(table.label + ": " + msg); };
    if (!doc.is_object()) {
        fail("the file must be an object with \"rows\"");
        content.tables.push_back(std::move(table));
        return;
    }
    // An unknown member is reported but does not stop the load, so one run can show the errors in
    // the rows as well.
    for (const auto& [member, value] : doc.items()) {
        if (member != "rows" && member != "defaults") {
            fail("unknown member \"" + member + "\" (only \"defaults\" and \"rows\")");
        }
    }
    Json defaults = Json::object();
    if (doc.contains("defaults")) {
        if (!doc["defaults"].is_object()) {
            fail("\"defaults\" must be an object");
        } else {
            defaults = doc["defaults"];
            for (const auto& [name, value] : defaults.items()) {
                if (def.Find(name) == nullptr) {
                    fail("defaults: " + name + ": unknown column");
                } else if (name == "Id") {
                    fail("defaults: Id: the key cannot have a default");
                }
            }
        }
    }
    if (!doc.contains("rows") || !doc["rows"].is_array()) {
        fail("\"rows\" must be an array");
        content.tables.push_back(std::move(table));
        return;
    }
    std::set<std::string> stringKeys;
    std::set<std::int32_t> intKeys;
    const Json& rows = doc["rows"];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Json& src = rows[i];
        Json row = Json::object();
        if (!src.is_object()) {
            content.errors.push_back(
                fmt::format("{}: row {}: a row must be an object", table.label, i + 1));
            continue;
        }
        // The label needs the Id first.
        if (src.contains("Id")) {
            // RowLabel reads the Id out of `table.rows`, so a partial row holding just the Id is
            // appended before the label is built. It is filled in below, or removed if a column
            // fails.
            row["Id"] = src["Id"];
        }
        table.rows.push_back(row);
        std::string where = table.label + ": " + RowLabel(table, table.rows.size() - 1) + ": ";
        // Errors clear this flag instead of leaving the row at once, so all the bad columns of a
        // row are reported together.
        bool rowOk = true;
        for (const auto& [name, value] : src.items()) {
            if (def.Find(name) == nullptr) {
                content.errors.push_back(where + name + ": unknown column");
                rowOk = false;
            }
        }
        for (const auto& col : def.columns) {
            // The row's own value wins over the default. An explicit null counts as a value, so it
            // is checked and rejected instead of being replaced by the default.
            const Json* v = nullptr;
            if (src.contains(col.name)) {
                v = &src[col.name];
            } else if (defaults.contains(col.name)) {
                v = &defaults[col.name];
            } else {
                content.errors.push_back(where + col.name + ": missing column");
                rowOk = false;
                continue;
            }
            std::string error;
            Json out;
            if (col.list) {
                if (!v->is_array()) {
                    content.errors.push_back(where + col.name + ": " + Shown(*v) +
                                             " is not an array of " + ColumnTypeText(col));
                    rowOk = false;
                    continue;
                }
                // An empty array is valid and stays empty.
                out = Json::array();
                for (std::size_t k = 0; k < v->size(); ++k) {
                    Json e;
                    if (!CheckScalar(schema, col, (*v)[k], e, error)) {
                        content.errors.push_back(
                            fmt::format("{}{}[{}]: {}", where, col.name, k, error));
                        rowOk = false;
                        // Only the first bad element of a list is reported. The shortened array is
                        // still stored below, but the cleared flag removes the whole row.
                        break;
                    }
                    out.push_back(std::move(e));
                }
            } else if (!CheckScalar(schema, col, *v, out, error)) {
                content.errors.push_back(where + col.name + ": " + error);
                rowOk = false;
                continue;
            }
            table.rows.back()[col.name] = std::move(out);
        }
        if (!rowOk) {
            table.rows.pop_back();
            continue;
        }
        // Keep schema order (the Id went in first, so rebuild).
        Json ordered = Json::object();
        for (const auto& col : def.columns) {
            ordered[col.name] = table.rows.back()[col.name];
        }
        table.rows.back() = std::move(ordered);
        const Json& id = table.rows.back()["Id"];
        // Both reads rely on the Id having passed CheckScalar as the key's type. Dropped rows
        // never get here, so their Ids stay free for later rows.
        bool fresh = def.stringKey ? stringKeys.insert(id.get<std::string>()).second
                                   : intKeys.insert(id.get<std::int32_t>()).second;
        // A duplicate is reported but its row stays in the table, so the error list, not the row
        // count, tells that the table is bad.
        if (!fresh) {
            content.errors.push_back(where + "Id: " + Shown(id) + " is already the Id of a row");
        }
    }
    content.tables.push_back(std::move(table));
}

Content LoadContent(const Schema& schema, const std::filesystem::path& dir) {
    Content content;
    for (const auto& def : schema.tables) {
        LoadTable(schema, def, dir, content);
    }
    content.requiredLabel = (dir / "TbLanguage.required.txt").generic_string();
    std::string text;
    if (!ReadFile(dir / "TbLanguage.required.txt", text)) {
        content.fileErrors.push_back(content.requiredLabel + ": cannot be read");
    } else {
        std::istringstream in(text);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!line.empty()) {
                content.requiredLanguageKeys.push_back({line, n});
            }
        }
    }
    return content;
}

std::vector<std::uint8_t> EncodeTable(const Schema& schema, const SourceTable& table) {
    cfg::TableByteWriter w;
    // The layout is the row count, then the values row by row in schema column order. This code
    // writes no column names or types, so a reader must use the same schema.
    w.WriteSize(static_cast<std::int32_t>(table.rows.size()));
    auto scalar = [&](const Column& col, const Json& v) {
        switch (col.base) {
            case BaseType::Int:
                w.WriteInt(v.get<std::int32_t>());
                break;
            case BaseType::Float:
                w.WriteFloat(static_cast<float>(v.get<double>()));
                break;
            case BaseType::String:
                w.WriteString(v.get<std::string>());
                break;
            case BaseType::Enum:
                // Stored as a member name, written as its number. The lookup is dereferenced
                // unchecked, so an unchecked name must never reach it.
                w.WriteInt(*schema.FindEnum(col.enumName)->ValueOf(v.get<std::string>()));
                break;
        }
    };
    for (const auto& row : table.rows) {
        for (const auto& col : table.def->columns) {
            const Json& v = row[col.name];
            if (col.list) {
                // A list is its element count followed by the elements; an empty one is just the
                // count 0.
                w.WriteSize(static_cast<std::int32_t>(v.size()));
                for (const auto& e : v) {
                    scalar(col, e);
                }
            } else {
                scalar(col, v);
            }
        }
    }
    return w.Take();
}

}  // namespace tablec
