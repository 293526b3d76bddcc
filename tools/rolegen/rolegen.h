#pragma once

#include <array>
#include <filesystem>
#include <map>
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

using Vec3 = std::array<double, 3>;
using Rgba = std::array<double, 4>;

// A named child: where effects and shots attach (on the role), where parts attach (on a body).
struct HangPoint {
    std::string name;
    Vec3 position{};
};

// A component of the role's root: its registered type and its scene-data fields, passed on as
// written (null for none).
struct ComponentSpec {
    std::string type;
    nlohmann::ordered_json fields;
};

// The world-space bar over the fighter: a canvas of `size` units at `scale` metres per unit.
struct HeadBarSpec {
    Vec3 position{};
    std::array<double, 2> size{};
    double scale = 0.01;
};

// An inactive trigger child (layer 0) with its agent component, wired to the view's `field`.
struct AgentSpec {
    std::string name;
    std::string type;
    std::string field;
    Vec3 center{};
    double radius = 0.5;
};

// What every role template is made of.
struct RoleRecipe {
    std::vector<ComponentSpec> components;
    std::vector<HangPoint> hangPoints;
    HeadBarSpec headBar;
    std::vector<AgentSpec> agents;
};

// One skin part kind (Head, Body, Weapon): its mesh and, for the body, the attach points.
struct PartSpec {
    std::string mesh;
    std::vector<HangPoint> points;
};

struct SkinRecipe {
    // By part number (the SkinType value).
    std::map<int, PartSpec> parts;
    // Mesh colours; outfit o takes entry o mod the count.
    std::vector<Rgba> palette;
};

// A primitive mesh: "box" (size x, y, z, centred), "sphere" (radius, centred), "capsule"
// (radius and total height, standing on y = 0) or "disc" (radius, flat on y = 0).
struct MeshSpec {
    std::string name;
    std::string shape;
    Vec3 size{};
    double radius = 0.0;
    double height = 0.0;
    int segments = 12;
};

struct ClipEvent {
    double time = 0.0;
    std::string function;
};

struct SkillClip {
    double length = 0.0;
    std::vector<ClipEvent> events;
};

// The clip lengths of the role graphs (seconds) and each role's skill clip.
struct AnimationRecipe {
    double idle = 1.0;
    double run = 1.0;
    double shoot = 0.4;
    double prepare = 0.5;
    std::map<int, SkillClip> skills;
};

// Buff sprites: squares of `size` pixels; a glyph ("arrow", "blade") per head icon name.
struct BuffIconRecipe {
    int size = 32;
    std::map<std::string, std::string> glyphs;
};

struct Recipe {
    RoleRecipe role;
    SkinRecipe skins;
    std::vector<MeshSpec> meshes;
    AnimationRecipe animation;
    BuffIconRecipe buffIcons;
};

// Reads the recipe; every refusal names `file` and the item.
Recipe ParseRecipe(const nlohmann::json& doc, const std::string& file);

// One skin row: its id, its part's number (the SkinType value the game loads it by) and role.
struct SkinRow {
    int id = 0;
    int part = 0;
    int role = 0;
};

// A buff row that shows a head icon.
struct BuffRow {
    int id = 0;
    std::string headIcon;
    int needCamp = 0;
};

// The rows the outputs are made for, in file order, and the camp colours.
struct TableRows {
    std::vector<int> roles;
    std::vector<SkinRow> skins;
    std::vector<BuffRow> buffs;
    // GameConfig's CampColorAry: entry c is camp c's colour.
    std::vector<Rgba> campColors;
};

// Reads TbRole, TbNewSkin and TbBuff from `tablesDir` with the table compiler's checks (columns,
// types, defaults, unique ids) against `schemaFile`, and the camp colours from the tuning asset
// `gameConfigFile`. The first refusal is thrown, naming its file and row.
TableRows ReadTables(const std::filesystem::path& schemaFile,
                     const std::filesystem::path& tablesDir,
                     const std::filesystem::path& gameConfigFile);

// One generated file: its path below the output folder (generic form) and its bytes.
struct Output {
    std::string path;
    std::string text;
};

// Below "Bundles/Roles/": "Role{id}.template.json" per role row, "Skins/Pfb_SkinC{id / 10}_
// {part}.template.json" per skin row (rows naming the same part of one outfit share it),
// the interface models "Interface/Pfb_Role{id}U.template.json" per role row and
// "Interface/Pfb_SkinU{id / 10}_{part}.template.json" per skin row (all on layer 30),
// "Meshes/{name}.mesh.json" per recipe mesh, "Anim/AG_Role{id}.animgraph.json" per role with
// its clips "Anim/AC_*.animclip.json", "BuffIcons/{icon}[_{camp:02}].png" per buff row with a
// head icon, and "HeadBuffIcon.template.json"; sorted by path. Refuses (naming the recipe and
// the item) a recipe entry that names no table row, a role row without skill clip, and a part
// naming an unknown mesh.
std::vector<Output> Generate(const Recipe& recipe, const TableRows& rows,
                             const std::string& recipeFile = "rolegen.json");

// Writes the outputs below `outDir`, rewriting only files whose bytes changed, and removes every
// other file below its Bundles/Roles folder. Answers the error text ("" when done).
std::string WriteOutputs(const std::filesystem::path& outDir, const std::vector<Output>& outputs);

// Parts of the generator, each in its own file.
namespace detail {
// The mesh file of a primitive.
std::string MeshText(const MeshSpec& spec);
// A clip file: its length, loop flag and events in order.
std::string ClipText(double length, bool loop, const std::vector<ClipEvent>& events);
// The role graph of AG_Role{role}, naming the shared clips and the role's skill clip.
std::string GraphText(int role);
// A buff sprite: a disc in `tint` with a white glyph.
std::string IconPng(int size, const std::string& glyph, const Rgba& tint);
}  // namespace detail

}  // namespace rolegen
