#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tablec {

// Element type of a column: a scalar or the name of an enumeration.
enum class BaseType { Int, Float, String, Enum };

struct Column {
    std::string name;
    BaseType base = BaseType::Int;
    std::string enumName;  // BaseType::Enum only
    bool list = false;     // "T[]": a count, then the elements
};

struct EnumDef {
    std::string name;
    std::vector<std::pair<std::string, int>> members;  // declaration order
    bool external = false;  // declared by other game code; only its names are generated

    const std::string* NameOf(int value) const;
    std::optional<int> ValueOf(const std::string& member) const;
};

struct TableDef {
    std::string row;         // "AICharacter"
    std::string tableClass;  // "TbAICharacter"
    std::string fileName;    // "ferrowick_tbaicharacter"
    bool stringKey = false;
    std::vector<Column> columns;

    const Column* Find(const std::string& column) const;
};

// The one description of the tables: what the compiler writes and what the game code reads.
struct Schema {
    std::string module;
    std::vector<EnumDef> enums;
    std::vector<TableDef> tables;  // registry order

    const EnumDef* FindEnum(const std::string& name) const;
    const TableDef* FindTable(const std::string& tableClass) const;
};

struct SchemaResult {
    std::optional<Schema> schema;
    std::string error;
};

SchemaResult LoadSchema(const std::filesystem::path& file);
SchemaResult ParseSchema(const std::string& text, const std::string& fileLabel);

// The schema's type text of a column ("int", "string[]", "SkinType").
std::string ColumnTypeText(const Column& column);

}  // namespace tablec
