#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "schema.h"

namespace tablec {

using Json = nlohmann::ordered_json;

// One table's source rows after defaults were applied and every value was checked against its
// column: every column present in schema order, enumerations as member names.
struct SourceTable {
    const TableDef* def = nullptr;
    std::string label;       // the file as errors name it: "content/tables/TbItem.json"
    std::vector<Json> rows;  // file order
};

struct RequiredKey {
    std::string key;
    int line = 0;
};

struct Content {
    std::vector<SourceTable> tables;  // registry order; a file that failed to load has no rows
    std::string requiredLabel;
    std::vector<RequiredKey> requiredLanguageKeys;
    std::vector<std::string> errors;      // validation errors (exit status 1)
    std::vector<std::string> fileErrors;  // unreadable files (exit status 2)

    const SourceTable* Find(const std::string& tableClass) const;
};

// Reads `dir`/<TableClass>.json of one table into `content`: its checked rows, or its errors.
void LoadTable(const Schema& schema, const TableDef& def, const std::filesystem::path& dir,
               Content& content);

// Reads content/tables/<TableClass>.json for every table and TbLanguage.required.txt, checking
// types, columns and unique keys. `dir` is used as given in the error labels.
Content LoadContent(const Schema& schema, const std::filesystem::path& dir);

// The cross-table and shape rules; appends to content.errors.
void ValidateContent(Content& content);

// The table file of checked rows, in the shortest forms.
std::vector<std::uint8_t> EncodeTable(const Schema& schema, const SourceTable& table);

// "row 12 (Id 1002003)".
std::string RowLabel(const SourceTable& table, std::size_t index);

}  // namespace tablec
