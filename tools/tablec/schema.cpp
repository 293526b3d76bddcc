/*
 * Reads the JSON schema into enumerations and tables and offers lookups by name over them.
 * LoadSchema reads the file and gives its text to ParseSchema, which builds the enumerations first
 * and then the tables whose columns refer to them. The first problem ends the parse, and the
 * result then holds an error text and no schema. The lookups scan in order and return pointers
 * into the schema's own vectors, so these must not change while a pointer is in use.
 */
#include "schema.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tablec {

using Json = nlohmann::ordered_json;

// When two members share a value, the first one listed gives the name.
const std::string* EnumDef::NameOf(int value) const {
    for (const auto& [name, v] : members) {
        if (v == value) {
            return &name;
        }
    }
    return nullptr;
}

std::optional<int> EnumDef::ValueOf(const std::string& member) const {
    for (const auto& [name, v] : members) {
        if (name == member) {
            return v;
        }
    }
    return std::nullopt;
}

const Column* TableDef::Find(const std::string& column) const {
    for (const auto& c : columns) {
        if (c.name == column) {
            return &c;
        }
    }
    return nullptr;
}

const EnumDef* Schema::FindEnum(const std::string& name) const {
    for (const auto& e : enums) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

const TableDef* Schema::FindTable(const std::string& tableClass) const {
    for (const auto& t : tables) {
        if (t.tableClass == tableClass) {
            return &t;
        }
    }
    return nullptr;
}

// Gives back the spelling ParseSchema reads, such as "int[]" for a list of int.
std::string ColumnTypeText(const Column& column) {
    std::string base;
    switch (column.base) {
        case BaseType::Int:
            base = "int";
            break;
        case BaseType::Float:
            base = "float";
            break;
        case BaseType::String:
            base = "string";
            break;
        case BaseType::Enum:
            base = column.enumName;
            break;
    }
    return column.list ? base + "[]" : base;
}

namespace {

std::string Lower(std::string s) {
    for (auto& c : s) {
        // The cast matters: tolower is undefined for negative values, which a plain char can hold
        // for non-ASCII bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

}  // namespace

SchemaResult ParseSchema(const std::string& text, const std::string& fileLabel) {
    SchemaResult result;
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        result.error = fileLabel + ": " + e.what();
        return result;
    }
    try {
        Schema schema;
        schema.module = doc.at("module").get<std::string>();
        std::set<std::string> external;
        if (doc.contains("externalEnums")) {
            for (const auto& e : doc["externalEnums"]) {
                external.insert(e.get<std::string>());
            }
        }
        // Must run before the tables, because column types are looked up among the enumerations
        // already added.
        for (const auto& [name, members] : doc.at("enums").items()) {
            EnumDef def;
            def.name = name;
            // Being external only sets a flag; the members are still listed under "enums". An
            // external name absent there has no effect.
            def.external = external.count(name) > 0;
            for (const auto& [member, value] : members.items()) {
                def.members.emplace_back(member, value.get<int>());
            }
            schema.enums.push_back(std::move(def));
        }
        for (const auto& t : doc.at("tables")) {
            TableDef def;
            def.row = t.at("row").get<std::string>();
            // Names are derived: module "Game" with row "Item" gives class "TbItem" and file name
            // "game_tbitem".
            def.tableClass = "Tb" + def.row;
            def.fileName = Lower(schema.module) + "_tb" + Lower(def.row);
            // Any key text other than "string" means an integer key, which the Id column is then
            // checked against.
            def.stringKey = t.at("key").get<std::string>() == "string";
            for (const auto& c : t.at("columns")) {
                Column col;
                col.name = c.at(0).get<std::string>();
                std::string type = c.at(1).get<std::string>();
                // One "[]" is taken off, so "int[]" is a list of int. A bare "[]" is too short for
                // this, and "int[][]" leaves "int[]"; both end as unknown types.
                if (type.size() > 2 && type.ends_with("[]")) {
                    col.list = true;
                    type.resize(type.size() - 2);
                }
                if (type == "int") {
                    col.base = BaseType::Int;
                } else if (type == "float") {
                    col.base = BaseType::Float;
                } else if (type == "string") {
                    col.base = BaseType::String;
                } else if (schema.FindEnum(type) != nullptr) {
                    col.base = BaseType::Enum;
                    col.enumName = type;
                } else {
                    result.error = fileLabel + ": " + def.row + "." + col.name +
                                   ": unknown type \"" + type + "\"";
                    return result;
                }
                def.columns.push_back(std::move(col));
            }
            // The empty test comes first because the others read column 0. Loading relies on this
            // rule to read each Id as the key's type.
            if (def.columns.empty() || def.columns[0].name != "Id" || def.columns[0].list ||
                def.columns[0].base != (def.stringKey ? BaseType::String : BaseType::Int)) {
                result.error = fileLabel + ": " + def.row + ": the first column must be the key Id";
                return result;
            }
            schema.tables.push_back(std::move(def));
        }
        // Set only once all tables have passed, so an error never comes with a half-built schema.
        result.schema = std::move(schema);
    } catch (const Json::exception& e) {
        // Missing members and values of the wrong type end up here, thrown by at() and get().
        result.error = fileLabel + ": " + e.what();
    }
    return result;
}

SchemaResult LoadSchema(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        // No schema and an error text, the same shape as a failed parse.
        return {std::nullopt, file.string() + ": cannot be read"};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseSchema(ss.str(), file.string());
}

}  // namespace tablec
