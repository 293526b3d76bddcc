/*
 * Turns a hand-written list of effect kinds and templates into the text of effect template
 * objects, one output per name the effect table needs. ParseList checks the list, ReadTableUse
 * finds which names are used plainly or per side, and ReadSideColors gives the side colours;
 * Generate takes these three results, matches list against table and calls TemplateText for each
 * output. Bad input ends in an InputError that names the file and the field's path, raised through
 * Refuse. The later steps rely on the earlier checks, such as each kind having a system and each
 * template naming a known kind.
 */
#include "effectgen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include <fmt/format.h>

namespace effectgen {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// Side colours are read from positions 1 to this number, so the colour array must hold one more
// entry than this.
constexpr int kSides = 8;

// Marked noreturn because callers use a value right after the check that guards it, without an
// else branch.
[[noreturn]] void Refuse(const std::string& file, const std::string& field,
                         const std::string& what) {
    throw InputError(file, field, what);
}

// Makes a misspelt field an error; otherwise it would be ignored and the default used in silence.
// A new field must be added to the caller's set as well as read.
void CheckKeys(const json& obj, const std::set<std::string>& known, const std::string& file,
               const std::string& path) {
    for (const auto& [key, value] : obj.items())
        if (known.count(key) == 0)
            Refuse(file, path + "/" + key, "unknown field");
}

// An absent field gives the fallback, which isn't range-checked. Both limits are inclusive.
float Number(const json& obj, const char* key, float fallback, const std::string& file,
             const std::string& path, float min, float max) {
    if (!obj.contains(key))
        return fallback;
    const json& v = obj[key];
    if (!v.is_number())
        Refuse(file, path + "/" + key, "expected a number");
    // Compared as a double before narrowing. The limit 0.01f widens to about 0.0099999998, so a
    // written 0.01 still passes.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max)
        Refuse(file, path + "/" + key, fmt::format("must lie in {}..{}", min, max));
    return static_cast<float>(d);
}

// Needs exactly four numbers, alpha included. The range check here is what lets TemplateText clamp
// only at the upper end.
Color ReadColor(const json& v, const std::string& file, const std::string& path) {
    if (!v.is_array() || v.size() != 4)
        Refuse(file, path, "expected [r, g, b, a]");
    Color c{};
    for (int i = 0; i < 4; ++i) {
        if (!v[i].is_number())
            Refuse(file, path, "expected [r, g, b, a]");
        const double d = v[i].get<double>();
        if (!std::isfinite(d) || d < 0.0 || d > 1.0)
            Refuse(file, path, "channels lie in 0..1");
        c[i] = static_cast<float>(d);
    }
    return c;
}

// The message in ReadSystem repeats these names, so change both together.
const std::set<std::string> kShapes = {"Sphere", "Hemisphere", "Cone", "Box", "Circle", "Edge"};

// Only the name is required. Other fields start from the defaults of SystemRecipe, which are
// passed to Number as fallbacks, so leaving a field out keeps its default.
SystemRecipe ReadSystem(const json& s, const std::string& file, const std::string& path) {
    if (!s.is_object())
        Refuse(file, path, "expected a record");
    CheckKeys(s,
              {"name", "duration", "looping", "startDelay", "startLifetime", "startSpeed",
               "startSize", "simulationSpeed", "shape", "radius", "length", "rate", "brightness",
               "landings", "landingRadius"},
              file, path);
    SystemRecipe r;
    // The type is tested before get, so a wrong type is reported as an InputError with a path and
    // not as an exception of the JSON library.
    if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
        Refuse(file, path + "/name", "expected a name");
    r.name = s["name"].get<std::string>();
    r.duration = Number(s, "duration", r.duration, file, path, 0.01f, 60.f);
    if (s.contains("looping")) {
        if (!s["looping"].is_boolean())
            Refuse(file, path + "/looping", "expected true or false");
        r.looping = s["looping"].get<bool>();
    }
    r.startDelay = Number(s, "startDelay", r.startDelay, file, path, 0.f, 10.f);
    r.startLifetime = Number(s, "startLifetime", r.startLifetime, file, path, 0.01f, 60.f);
    r.startSpeed = Number(s, "startSpeed", r.startSpeed, file, path, 0.f, 100.f);
    r.startSize = Number(s, "startSize", r.startSize, file, path, 0.f, 100.f);
    r.simulationSpeed = Number(s, "simulationSpeed", r.simulationSpeed, file, path, 0.01f, 10.f);
    if (s.contains("shape")) {
        if (!s["shape"].is_string() || kShapes.count(s["shape"].get<std::string>()) == 0)
            Refuse(file, path + "/shape",
                   "expected one of Sphere, Hemisphere, Cone, Box, Circle, Edge");
        r.shape = s["shape"].get<std::string>();
    }
    r.radius = Number(s, "radius", r.radius, file, path, 0.f, 100.f);
    r.length = Number(s, "length", r.length, file, path, 0.f, 100.f);
    r.rate = Number(s, "rate", r.rate, file, path, 0.f, 10000.f);
    r.brightness = Number(s, "brightness", r.brightness, file, path, 0.f, 4.f);
    // Read as a float to share the range check, then tested for a fraction: 2.5 has floor 2 and is
    // refused. Whole numbers up to 1000 are exact in a float, so the cast loses nothing.
    const float landings = Number(s, "landings", 0.f, file, path, 0.f, 1000.f);
    if (landings != std::floor(landings))
        Refuse(file, path + "/landings", "expected a whole number");
    r.landings = static_cast<int>(landings);
    r.landingRadius = Number(s, "landingRadius", r.landingRadius, file, path, 0.f, 100.f);
    return r;
}

// A new role needs an entry in this map, a word in the message and a case in TemplateText.
Role ReadRole(const json& v, const std::string& file, const std::string& path) {
    static const std::map<std::string, Role> roles = {
        {"plain", Role::Plain}, {"shot", Role::Shot},   {"bullet", Role::Bullet},
        {"beam", Role::Beam},   {"shell", Role::Shell}, {"trap", Role::Trap}};
    if (!v.is_string() || roles.count(v.get<std::string>()) == 0)
        Refuse(file, path, "expected one of plain, shot, bullet, beam, shell, trap");
    return roles.at(v.get<std::string>());
}

// Widening 0.2f directly would write 0.20000000298023224; going through the text "0.2" gives a
// double that is written as 0.2.
ojson Num(float v) {
    // The shortest text that reads back as the same float.
    return std::stod(fmt::format("{}", v));
}

ojson ColorJson(const Color& c) {
    return ojson::array({Num(c[0]), Num(c[1]), Num(c[2]), Num(c[3])});
}

}  // namespace

// Kinds are read before templates because a template's kind is checked against those already in
// the list.
EffectList ParseList(const json& doc, const std::string& file) {
    if (!doc.is_object())
        Refuse(file, "", "expected a record with \"kinds\" and \"templates\"");
    // "about" is accepted but not read, which leaves room for a note in the list.
    CheckKeys(doc, {"about", "kinds", "templates"}, file, "");
    EffectList list;
    if (!doc.contains("kinds") || !doc["kinds"].is_object())
        Refuse(file, "kinds", "expected a record of kinds");
    for (const auto& [name, k] : doc["kinds"].items()) {
        const std::string path = "kinds/" + name;
        if (!k.is_object())
            Refuse(file, path, "expected a record");
        CheckKeys(k, {"role", "systems", "trail", "trailTime"}, file, path);
        Kind kind;
        kind.name = name;
        if (k.contains("role"))
            kind.role = ReadRole(k["role"], file, path + "/role");
        if (!k.contains("systems") || !k["systems"].is_array() || k["systems"].empty())
            Refuse(file, path + "/systems", "expected at least one particle system");
        // Declared inside the loop, so system names must differ within one kind but may recur in
        // another.
        std::set<std::string> names;
        for (std::size_t i = 0; i < k["systems"].size(); ++i) {
            const std::string sp = fmt::format("{}/systems/{}", path, i);
            SystemRecipe s = ReadSystem(k["systems"][i], file, sp);
            if (!names.insert(s.name).second)
                Refuse(file, sp + "/name", "a second system named \"" + s.name + "\"");
            kind.systems.push_back(std::move(s));
        }
        if (k.contains("trail")) {
            if (!k["trail"].is_boolean())
                Refuse(file, path + "/trail", "expected true or false");
            kind.trail = k["trail"].get<bool>();
        }
        kind.trailTime = Number(k, "trailTime", kind.trailTime, file, path, 0.01f, 10.f);
        // Keys of a JSON object are unique once parsed, so emplace can't meet an existing name.
        list.kinds.emplace(name, std::move(kind));
    }
    if (!doc.contains("templates") || !doc["templates"].is_array())
        Refuse(file, "templates", "expected a list of templates");
    std::set<std::string> seen;
    for (std::size_t i = 0; i < doc["templates"].size(); ++i) {
        const json& t = doc["templates"][i];
        const std::string path = fmt::format("templates/{}", i);
        if (!t.is_object())
            Refuse(file, path, "expected a record");
        CheckKeys(t, {"name", "kind", "color"}, file, path);
        TemplateEntry e;
        if (!t.contains("name") || !t["name"].is_string() || t["name"].get<std::string>().empty())
            Refuse(file, path + "/name", "expected a template name");
        // In the check below, the cast to unsigned char matters: isalnum is undefined for negative
        // values, which bytes of non-ASCII text can have.
        e.name = t["name"].get<std::string>();
        // Names become manifest addresses and file names: keep them plain.
        for (char c : e.name)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
                Refuse(file, path + "/name", "letters, digits and _ only");
        if (!seen.insert(e.name).second)
            Refuse(file, path + "/name", "a second template named \"" + e.name + "\"");
        if (!t.contains("kind") || !t["kind"].is_string() ||
            list.kinds.count(t["kind"].get<std::string>()) == 0)
            Refuse(file, path + "/kind", "expected one of the kinds");
        e.kind = t["kind"].get<std::string>();
        if (t.contains("color"))
            e.color = ReadColor(t["color"], file, path + "/color");
        // Keeps the order of the document, so Generate can use the index to point at the same
        // entry in its messages.
        list.templates.push_back(std::move(e));
    }
    return list;
}

// Gathers the rows by Prefabname. Two rows sharing a name, one with Needcamp 1 and one with 0, set
// both flags, and Generate then makes the plain template and the side ones.
std::map<std::string, TableUse> ReadTableUse(const json& table, const std::string& file) {
    if (!table.is_object() || !table.contains("rows") || !table["rows"].is_array())
        Refuse(file, "rows", "expected the table's rows");
    const json defaults = table.value("defaults", json::object());
    std::map<std::string, TableUse> use;
    for (std::size_t i = 0; i < table["rows"].size(); ++i) {
        // Starts from the table's defaults and lets the row's own fields replace them, so a row
        // may leave out Prefabname or Needcamp if the defaults supply it.
        json row = defaults;
        for (const auto& [k, v] : table["rows"][i].items())
            row[k] = v;
        const std::string path = fmt::format("rows/{}", i);
        if (!row.contains("Prefabname") || !row["Prefabname"].is_string() ||
            row["Prefabname"].get<std::string>().empty())
            Refuse(file, path + "/Prefabname", "expected a template name");
        if (!row.contains("Needcamp") || !row["Needcamp"].is_number_integer())
            Refuse(file, path + "/Needcamp", "expected 0 or 1");
        auto& u = use[row["Prefabname"].get<std::string>()];
        if (row["Needcamp"].get<int>() == 1)
            u.perSide = true;
        else
            u.plain = true;
    }
    return use;
}

// Position 0 is the colour of no side and is skipped, which shifts the result by one: element 0 is
// side 1. Entries after side 8 are ignored.
std::vector<Color> ReadSideColors(const json& gameConfig, const std::string& file) {
    const json* ary = nullptr;
    if (gameConfig.is_object() && gameConfig.contains("fields") &&
        gameConfig["fields"].contains("CampColorAry"))
        ary = &gameConfig["fields"]["CampColorAry"];
    if (ary == nullptr || !ary->is_array() || ary->size() < kSides + 1)
        Refuse(file, "fields/CampColorAry", "expected the colours of no side and sides 1..8");
    std::vector<Color> sides;
    for (int i = 1; i <= kSides; ++i)
        sides.push_back(ReadColor((*ary)[i], file, fmt::format("fields/CampColorAry/{}", i)));
    return sides;
}

// The physics layer of bullet roots.
constexpr int kBulletLayer = 3;
// The physics layer of trap roots, which meets only the fighters' layers.
constexpr int kTrapLayer = 13;
// The reach of a trap's volume. [Unit: m]
constexpr double kTrapRadius = 2.5;

// Ids come from one counter, so they are unique in the document and depend only on the order of
// the steps below. With two systems and no trail the root is 1, the objects are 2 and 4, and their
// components 3 and 5. Moving a step renumbers the output.
std::string TemplateText(const std::string& name, const Kind& kind, const Color& color) {
    int nextId = 1;
    ojson root = {{"id", nextId++}, {"name", name}};
    ojson components = ojson::array();
    ojson children = ojson::array();
    // Component ids, not object ids, since the Shot role refers to the particle systems
    // themselves.
    std::vector<int> systemIds;
    // Zero means not created yet; real ids start at 1.
    int relayId = 0;
    for (const auto& s : kind.systems) {
        // Brightness scales the colour but not alpha. At 1.5, a channel of 0.4 becomes 0.6 and one
        // of 0.8 would be 1.2, so it's capped at 1.
        const Color tint{std::min(1.f, color[0] * s.brightness),
                         std::min(1.f, color[1] * s.brightness),
                         std::min(1.f, color[2] * s.brightness), color[3]};
        const int objectId = nextId++;
        const int componentId = nextId++;
        systemIds.push_back(componentId);
        // A system with rate 0 is still written, with emission disabled.
        ojson fields = {
            {"main",
             {{"duration", Num(s.duration)},
              {"looping", s.looping},
              {"startDelay", Num(s.startDelay)},
              {"startLifetime", Num(s.startLifetime)},
              {"startSpeed", Num(s.startSpeed)},
              {"startSize", Num(s.startSize)},
              {"startColor", ColorJson(tint)},
              {"simulationSpeed", Num(s.simulationSpeed)}}},
            {"shape", {{"type", s.shape}, {"radius", Num(s.radius)}, {"length", Num(s.length)}}},
            {"emission", {{"enabled", s.rate > 0.f}, {"rateOverTime", Num(s.rate)}}}};
        if (s.landings > 0)
            fields["landing"] = {{"count", s.landings}, {"radius", Num(s.landingRadius)}};
        // The explicit array call makes this a list of one component; nested braces alone could be
        // read as an object or collapse.
        ojson parts = ojson::array(
            {{{"id", componentId}, {"type", "eng.ParticleSystem"}, {"fields", fields}}});
        // The shell relay reports where the first system's particles land.
        if (kind.role == Role::Shell && relayId == 0) {
            // Takes the id after the first system's component, so in a shell the second system's
            // object starts at 5, not 4. The relay sits on the same object as that particle
            // system.
            relayId = nextId++;
            parts.push_back(
                {{"id", relayId}, {"type", "Marrowfen.Quillory.ShellParticleSystemTrigger"}});
        }
        children.push_back({{"id", objectId}, {"name", s.name}, {"components", parts}});
    }
    // Added after the systems, with the template's colour as given: no system's brightness applies
    // to it.
    if (kind.trail) {
        const int objectId = nextId++;
        const int componentId = nextId++;
        children.push_back(
            {{"id", objectId},
             {"name", "Trail"},
             {"components",
              ojson::array(
                  {{{"id", componentId},
                    {"type", "eng.Trail"},
                    {"fields", {{"time", Num(kind.trailTime)}, {"color", ColorJson(color)}}}}})}});
    }
    // Adds the components that belong on the root. They are numbered after the children, so they
    // can refer to ids already given out.
    switch (kind.role) {
        case Role::Plain:
            break;
        case Role::Shot: {
            ojson configs = ojson::array();
            // One entry per system, in the kind's order, so the scaler reaches each of them.
            for (int id : systemIds)
                configs.push_back({{"particleSystem", {{"ref", id}}},
                                   {"controlShapeLength", true},
                                   {"controlSizeOverLifeZ", true}});
            components.push_back({{"id", nextId++},
                                  {"type", "Marrowfen.Quillory.MultiParticleScaler"},
                                  {"fields", {{"particleConfigs", configs}}}});
            break;
        }
        case Role::Bullet:
            // On the bullet layer, which meets neither itself nor what bullets pass through.
            root["layer"] = kBulletLayer;
            // The agent switches its trigger colliders on when the bullet is fired.
            components.push_back(
                {{"id", nextId++}, {"type", "Marrowfen.Quillory.KpBulletLogicAgent"}});
            components.push_back({{"id", nextId++},
                                  {"type", "eng.SphereCollider"},
                                  {"fields", {{"isTrigger", true}, {"radius", 0.2}}}});
            break;
        case Role::Shell:
            // relayId is set by now, because ParseList refuses a kind without systems and the
            // first one creates the relay.
            components.push_back({{"id", nextId++},
                                  {"type", "Marrowfen.Quillory.ShellComponent"},
                                  {"fields", {{"Trigger", {{"ref", relayId}}}}}});
            break;
        case Role::Trap:
            // The trigger lies on the root beside the trap: trigger events reach the components
            // of the collider's own object.
            root["layer"] = kTrapLayer;
            components.push_back({{"id", nextId++}, {"type", "Marrowfen.Quillory.CombatTrapItem"}});
            components.push_back({{"id", nextId++},
                                  {"type", "eng.SphereCollider"},
                                  {"fields", {{"isTrigger", true}, {"radius", kTrapRadius}}}});
            break;
        // The length comes from the first system alone. A length of 10 puts the centre at z = 5
        // with size 10, so the box runs from the root at 0 to 10 and not equally to both sides.
        case Role::Beam: {
            // The beam's volume along its length, switched on when it is bound to a fighter.
            const float length = kind.systems.front().length;
            components.push_back(
                {{"id", nextId++}, {"type", "Marrowfen.Quillory.Role03SkillTrigger"}});
            components.push_back({{"id", nextId++},
                                  {"type", "eng.BoxCollider"},
                                  {"fields",
                                   {{"isTrigger", true},
                                    {"center", ojson::array({0.0, 0.0, Num(length / 2.f)})},
                                    {"size", ojson::array({1.0, 1.0, Num(length)})}}}});
            break;
        }
    }
    // A plain effect has no root components, and the key is then left out instead of written as an
    // empty list.
    if (!components.empty())
        root["components"] = components;
    root["children"] = children;
    ojson doc = {{"format", 1}, {"objects", ojson::array({root})}};
    // The ordered JSON type keeps fields in the order they were added, so equal input gives equal
    // text.
    return doc.dump(2) + "\n";
}

// List and table must agree both ways: a template that no row uses is refused, and so is a used
// name without a template. Outputs follow the map's order, sorted by name, not the order of the
// list.
std::vector<Output> Generate(const EffectList& list, const std::map<std::string, TableUse>& use,
                             const std::vector<Color>& sides, const std::string& listFile,
                             const std::string& tableFile) {
    // Points into list.templates, which is const and outlives this call, so the entries needn't be
    // copied.
    std::map<std::string, const TemplateEntry*> byName;
    for (std::size_t i = 0; i < list.templates.size(); ++i) {
        const auto& t = list.templates[i];
        if (use.count(t.name) == 0)
            Refuse(listFile, fmt::format("templates/{}/name", i),
                   "no row of " + tableFile + " uses \"" + t.name + "\"");
        byName[t.name] = &t;
    }
    std::vector<Output> out;
    for (const auto& [name, u] : use) {
        auto it = byName.find(name);
        if (it == byName.end())
            Refuse(tableFile, "Prefabname", "\"" + name + "\" has no entry in " + listFile);
        const TemplateEntry& entry = *it->second;
        // at() can rely on the kind being present because ParseList has checked it.
        const Kind& kind = list.kinds.at(entry.kind);
        if (u.plain)
            out.push_back({name, TemplateText(name, kind, entry.color)});
        // Not an else: a name used both ways gets its plain output and, with eight side colours,
        // eight more.
        if (u.perSide) {
            for (std::size_t side = 0; side < sides.size(); ++side) {
                // Sides count from 1 and take two digits, so the third side of "hit" is "hit_03".
                const std::string sideName = fmt::format("{}_{:02d}", name, side + 1);
                Color c = sides[side];
                // Red, green and blue come from the side, while the template keeps its own
                // transparency. The change is made on a copy, so sides stays the same for the next
                // name.
                c[3] = entry.color[3];
                out.push_back({sideName, TemplateText(sideName, kind, c)});
            }
        }
    }
    return out;
}

}  // namespace effectgen
