#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rolegen {

// A refused input: the file, the item inside it ("role/hangPoints/1/name", "row 3 (Id 1002)")
// and why.
class InputError : public std::runtime_error {
public:
    InputError(std::string file, std::string item, const std::string& what)
        : std::runtime_error(file + ": " + (item.empty() ? "" : item + ": ") + what),
          file_(std::move(file)),
          item_(std::move(item)) {}
    const std::string& File() const { return file_; }
    const std::string& Item() const { return item_; }

private:
    std::string file_;
    std::string item_;
};

// A named child of the role's root where effects and shots attach.
struct HangPoint {
    std::string name;
    std::array<double, 3> position{};
};

// What every role template is made of.
struct RoleRecipe {
    // Component type names on the root, in order.
    std::vector<std::string> components;
    std::vector<HangPoint> hangPoints;
};

struct Recipe {
    RoleRecipe role;
};

// Reads the recipe; every refusal names `file` and the item.
Recipe ParseRecipe(const nlohmann::json& doc, const std::string& file);

// One skin row: its id and its part's number (the SkinType value the game loads it by).
struct SkinRow {
    int id = 0;
    int part = 0;
};

// The rows the templates are made for, in file order.
struct TableRows {
    std::vector<int> roles;
    std::vector<SkinRow> skins;
};

// Reads TbRole and TbNewSkin from `tablesDir` with the table compiler's checks (columns, types,
// defaults, unique ids) against `schemaFile`. The first refusal is thrown, naming its file and
// row.
TableRows ReadTables(const std::filesystem::path& schemaFile,
                     const std::filesystem::path& tablesDir);

// One generated file: its path below the output folder (generic form) and its text.
struct Output {
    std::string path;
    std::string text;
};

// "Bundles/Roles/Role{id}.template.json" for every role row and
// "Bundles/Roles/Skins/Pfb_SkinC{id / 10}_{part}.template.json" for every skin row (rows that
// name the same part of one outfit share it), sorted by path.
std::vector<Output> Generate(const Recipe& recipe, const TableRows& rows);

// Writes the outputs below `outDir`, rewriting only files whose bytes changed, and removes every
// other template file below its Bundles/Roles folder. Answers the error text ("" when done).
std::string WriteOutputs(const std::filesystem::path& outDir, const std::vector<Output>& outputs);

}  // namespace rolegen
