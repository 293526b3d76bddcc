#pragma once

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace effectgen {

// A refused input: the file, the field path inside it ("templates/3/kind") and why.
class InputError : public std::runtime_error {
public:
    InputError(std::string file, std::string field, const std::string& what)
        : std::runtime_error(file + ": " + field + ": " + what),
          file_(std::move(file)),
          field_(std::move(field)) {}
    const std::string& File() const { return file_; }
    const std::string& Field() const { return field_; }

private:
    std::string file_;
    std::string field_;
};

using Color = std::array<float, 4>;

// One particle system of a kind: the settings a template's system starts from.
struct SystemRecipe {
    std::string name;
    float duration = 1.f;
    bool looping = false;
    float startDelay = 0.f;
    float startLifetime = 0.5f;
    float startSpeed = 2.f;
    float startSize = 0.3f;
    float simulationSpeed = 1.f;
    std::string shape = "Sphere";
    float radius = 0.2f;
    float length = 1.f;
    float rate = 10.f;
    // A multiple of the template's colour (1 keeps it).
    float brightness = 1.f;
    // Particles that land and are reported to the template's triggers (0 for none), drawn in
    // a disc of this radius (metres).
    int landings = 0;
    float landingRadius = 0.f;
};

// What a template is made of beyond its particle systems.
enum class Role { Plain, Shot, Bullet, Beam, Shell, Trap };

struct Kind {
    std::string name;
    Role role = Role::Plain;
    std::vector<SystemRecipe> systems;
    bool trail = false;
    float trailTime = 0.2f;
};

// One entry of the list: a base template name, its kind and colour. Side templates take the
// side's colour instead.
struct TemplateEntry {
    std::string name;
    std::string kind;
    Color color{1.f, 1.f, 1.f, 1.f};
};

struct EffectList {
    std::map<std::string, Kind> kinds;
    std::vector<TemplateEntry> templates;
};

// How the tables use a base name: as is, per side, or both.
struct TableUse {
    bool plain = false;
    bool perSide = false;
};

// Reads the list; every refusal names `file` and the field.
EffectList ParseList(const nlohmann::json& doc, const std::string& file);
// Base name → use, from the rows of the effect table file (its "defaults" apply).
std::map<std::string, TableUse> ReadTableUse(const nlohmann::json& table, const std::string& file);
// The side colours 1..8 from the tuning asset's CampColorAry (entry 0 is no side).
std::vector<Color> ReadSideColors(const nlohmann::json& gameConfig, const std::string& file);

// One generated template: its name and its file text.
struct Output {
    std::string name;
    std::string text;
};

// Every template the tables need: the base name where a row uses it as is, and _01 … _08
// (tinted with sides 1 … 8) where a row asks for one per side. A table name missing from the
// list, or a list entry no row uses, is refused.
std::vector<Output> Generate(const EffectList& list, const std::map<std::string, TableUse>& use,
                             const std::vector<Color>& sides, const std::string& listFile,
                             const std::string& tableFile);

// The text of one template.
std::string TemplateText(const std::string& name, const Kind& kind, const Color& color);

}  // namespace effectgen
