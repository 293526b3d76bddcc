/*
 * Checks a JSON recipe, reads rows from the game tables and the camp colours from the game config,
 * and turns the two into a list of relative paths with their file contents. ParseRecipe and
 * ReadTables come first and can run in either order; Generate needs both results and cross-checks
 * them by role id and icon name, and WriteOutputs then brings the output folder in line with the
 * list. Bad input leaves through Refuse as an InputError that names the file and the item, so
 * nothing is written before the whole input has passed. Templates are built as ordered JSON with
 * object ids handed out in document order, so equal input gives equal text and unchanged files can
 * be recognised.
 */
#include "rolegen.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "compiler.h"
#include "schema.h"

namespace rolegen {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// The one exit for bad input. The item is a slash-separated path such as "role/agents/2/radius",
// or empty when the whole file is at fault. Because it never returns, callers carry on after it as
// if the check had passed.
[[noreturn]] void Refuse(const std::string& file, const std::string& item,
                         const std::string& what) {
    throw InputError(file, item, what);
}

// The table compiler's errors read "FILE: ITEM: WHY"; keep the parts apart.
[[noreturn]] void RefuseTableError(const std::string& label, const std::string& error) {
    // The label is cut off only when the error really starts with it, because Refuse is given the
    // label separately and it would otherwise be printed twice.
    std::string rest = error.rfind(label + ": ", 0) == 0 ? error.substr(label.size() + 2) : error;
    // The first ": " ends the item, so a reason that holds further colons stays whole: "row 3:
    // Type: bad" splits into "row 3" and "Type: bad".
    const auto colon = rest.find(": ");
    // With no separator left there is no item to name, and the whole rest becomes the reason.
    if (colon == std::string::npos)
        Refuse(label, "", rest);
    Refuse(label, rest.substr(0, colon), rest.substr(colon + 2));
}

// Builds the item path for messages. An empty path stands for the document's root, so a top-level
// key is shown as "role" and not as "/role".
std::string At(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "/" + key;
}

// Refuses a field outside the known set, so a misspelt optional key such as "fields" stops the run
// instead of being silently ignored. Callers make sure that obj is an object first, otherwise the
// items would be array elements or a lone value.
void CheckKeys(const json& obj, const std::set<std::string>& known, const std::string& file,
               const std::string& path) {
    for (const auto& [key, value] : obj.items())
        if (!known.contains(key))
            Refuse(file, At(path, key), "unknown field");
}

// Fetches a required field of exactly the given JSON type. The result refers into obj, so it is
// valid only while the parsed document lives. It does not suit numbers, since JSON integers,
// unsigned integers and floats have different type tags; Number covers those.
const json& Member(const json& obj, const char* key, const std::string& file,
                   const std::string& path, json::value_t type, const char* expected) {
    // contains() has to come first: indexing a const object with a missing key is undefined
    // behaviour in nlohmann::json.
    if (!obj.contains(key) || obj[key].type() != type)
        Refuse(file, At(path, key), expected);
    return obj[key];
}

const json& Record(const json& obj, const char* key, const std::string& file,
                   const std::string& path) {
    return Member(obj, key, file, path, json::value_t::object, "expected a record");
}

const json& List(const json& obj, const char* key, const std::string& file,
                 const std::string& path) {
    return Member(obj, key, file, path, json::value_t::array, "expected a list");
}

// Accepts letters, digits and underscore only. Mesh names that pass become part of an output path,
// so a slash or a dot must not get through.
bool PlainName(const std::string& name) {
    if (name.empty())
        return false;
    // The cast is needed because isalnum is undefined for negative values, which plain char can
    // hold for bytes above 127.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Fetches a required string that must pass PlainName. The test order matters: get<std::string>()
// on a non-string would throw a JSON type error, which main does not catch as an InputError.
std::string Name(const json& obj, const char* key, const std::string& file,
                 const std::string& path) {
    const char* expected = "expected a name of letters, digits and _";
    if (!obj.contains(key) || !obj[key].is_string() || !PlainName(obj[key].get<std::string>()))
        Refuse(file, At(path, key), expected);
    return obj[key].get<std::string>();
}

// Fetches any non-empty string. Component types go through here and not through Name because they
// contain dots, as in "eng.Animator".
std::string Text(const json& obj, const char* key, const std::string& file, const std::string& path,
                 const char* expected) {
    if (!obj.contains(key) || !obj[key].is_string() || obj[key].get<std::string>().empty())
        Refuse(file, At(path, key), expected);
    return obj[key].get<std::string>();
}

// A finite number, at least `min` (strictly above it with `above`).
double Number(const json& obj, const char* key, const std::string& file, const std::string& path,
              double min, bool above, const char* expected) {
    // Any JSON number type is accepted, so 2 and 2.0 read the same.
    if (!obj.contains(key) || !obj[key].is_number() || !std::isfinite(obj[key].get<double>()))
        Refuse(file, At(path, key), expected);
    const double v = obj[key].get<double>();
    // With `above` the bound itself is refused: a radius of 0 fails against min 0, while an event
    // time of 0, read without `above`, passes.
    if (above ? !(v > min) : !(v >= min))
        Refuse(file, At(path, key), expected);
    return v;
}

// Reads a list of exactly N finite numbers. There is no range check here, so callers that need
// positive values, such as the head bar's size or a box mesh, test the result themselves.
template <std::size_t N>
std::array<double, N> Numbers(const json& obj, const char* key, const std::string& file,
                              const std::string& path, const char* expected) {
    std::array<double, N> out{};
    if (!obj.contains(key) || !obj[key].is_array() || obj[key].size() != N)
        Refuse(file, At(path, key), expected);
    for (std::size_t k = 0; k < N; ++k) {
        const json& v = obj[key][k];
        if (!v.is_number() || !std::isfinite(v.get<double>()))
            Refuse(file, At(path, key), expected);
        out[k] = v.get<double>();
    }
    return out;
}

// A colour [r, g, b, a], each from 0 to 1.
Rgba ReadColour(const json& v, const std::string& file, const std::string& item,
                const char* expected) {
    // Takes the value itself instead of an object and key, because colours are list elements; the
    // caller passes the finished item path. Both the skin palette and the camp colours of the game
    // config come through here.
    Rgba out{};
    if (!v.is_array() || v.size() != 4)
        Refuse(file, item, expected);
    for (std::size_t k = 0; k < 4; ++k) {
        if (!v[k].is_number() || !std::isfinite(v[k].get<double>()) || v[k].get<double>() < 0 ||
            v[k].get<double>() > 1)
            Refuse(file, item, expected);
        out[k] = v[k].get<double>();
    }
    return out;
}

Vec3 Position(const json& obj, const char* key, const std::string& file, const std::string& path) {
    return Numbers<3>(obj, key, file, path, "expected [x, y, z] in metres");
}

// Reads named points for two uses: the role's hang points and the attach points of the Body part.
// An empty list is accepted, and the order is kept because it decides the order of children and of
// ids in the templates.
std::vector<HangPoint> ReadPoints(const json& list, const std::string& file,
                                  const std::string& path) {
    std::vector<HangPoint> points;
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = fmt::format("{}/{}", path, i);
        const json& p = list[i];
        if (!p.is_object())
            Refuse(file, at, "expected a record with \"name\" and \"position\"");
        CheckKeys(p, {"name", "position"}, file, at);
        HangPoint point;
        point.name = Name(p, "name", file, at);
        // insert() reports false for a name already seen, so the second of two equal names is the
        // one refused, with its own index in the message.
        if (!names.insert(point.name).second)
            Refuse(file, at + "/name", "a second point named \"" + point.name + "\"");
        point.position = Position(p, "position", file, at);
        points.push_back(std::move(point));
    }
    return points;
}

// Reads the part of the recipe that is the same for every role; only the object's name differs
// between the role templates made from it.
RoleRecipe ReadRole(const json& role, const std::string& file) {
    CheckKeys(role, {"components", "hangPoints", "headBar", "agents"}, file, "role");
    RoleRecipe recipe;
    const json& components = List(role, "components", file, "role");
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string path = fmt::format("role/components/{}", i);
        const json& c = components[i];
        if (!c.is_object())
            Refuse(file, path, "expected a record with \"type\"");
        CheckKeys(c, {"type", "fields"}, file, path);
        ComponentSpec spec;
        spec.type = Text(c, "type", file, path, "expected a component type");
        // Fields are optional and are not checked further here. RoleText leaves the "fields" key
        // out for a component whose value is null.
        if (c.contains("fields")) {
            if (!c["fields"].is_object())
                Refuse(file, path + "/fields", "expected a record of scene-data fields");
            // The text round trip converts from the sorted JSON type to the ordered one used for
            // output. The document was parsed as sorted JSON, so the fields come out in key order
            // and not in the order of the recipe.
            spec.fields = ojson::parse(c["fields"].dump());
        }
        recipe.components.push_back(std::move(spec));
    }
    recipe.hangPoints = ReadPoints(List(role, "hangPoints", file, "role"), file, "role/hangPoints");

    const json& bar = Record(role, "headBar", file, "role");
    CheckKeys(bar, {"position", "size", "scale"}, file, "role/headBar");
    recipe.headBar.position = Position(bar, "position", file, "role/headBar");
    recipe.headBar.size =
        Numbers<2>(bar, "size", file, "role/headBar", "expected [width, height] in canvas units");
    // Numbers checked only for two finite values; a zero or negative side is refused here.
    if (!(recipe.headBar.size[0] > 0) || !(recipe.headBar.size[1] > 0))
        Refuse(file, "role/headBar/size", "expected [width, height] in canvas units");
    recipe.headBar.scale =
        Number(bar, "scale", file, "role/headBar", 0.0, true, "expected metres per unit above 0");

    const json& agents = List(role, "agents", file, "role");
    // Agents become children of the same root object as the hang points and the head bar, so an
    // agent may not take a name already used by one of those. An agent called "HeadBar" is refused
    // as a second child of that name.
    std::set<std::string> names;
    for (const auto& p : recipe.hangPoints)
        names.insert(p.name);
    names.insert("HeadBar");
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const std::string path = fmt::format("role/agents/{}", i);
        const json& a = agents[i];
        if (!a.is_object())
            Refuse(file, path, "expected a record");
        CheckKeys(a, {"name", "type", "field", "center", "radius"}, file, path);
        AgentSpec spec;
        spec.name = Name(a, "name", file, path);
        if (!names.insert(spec.name).second)
            Refuse(file, path + "/name", "a second child named \"" + spec.name + "\"");
        // The type may contain dots, but the field must be a plain name: RoleText uses it as the
        // key under which the view component refers to this agent.
        spec.type = Text(a, "type", file, path, "expected a component type");
        spec.field = Name(a, "field", file, path);
        spec.center = Position(a, "center", file, path);
        spec.radius = Number(a, "radius", file, path, 0.0, true, "expected metres above 0");
        recipe.agents.push_back(std::move(spec));
    }
    return recipe;
}

// Reads the primitive meshes. Each shape has its own set of allowed keys, so a "radius" on a box
// or a "height" on a sphere is refused as an unknown field and not dropped.
std::vector<MeshSpec> ReadMeshes(const json& list, const std::string& file) {
    std::vector<MeshSpec> meshes;
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string path = fmt::format("meshes/{}", i);
        const json& m = list[i];
        if (!m.is_object())
            Refuse(file, path, "expected a record with \"name\" and \"shape\"");
        MeshSpec spec;
        spec.name = Name(m, "name", file, path);
        // Mesh names must differ because each one names an output file, and ReadSkins looks meshes
        // up by name.
        if (!names.insert(spec.name).second)
            Refuse(file, path + "/name", "a second mesh named \"" + spec.name + "\"");
        spec.shape = Text(m, "shape", file, path, "expected box, sphere, capsule or disc");
        const char* metres = "expected metres above 0";
        if (spec.shape == "box") {
            CheckKeys(m, {"name", "shape", "size"}, file, path);
            spec.size = Numbers<3>(m, "size", file, path, "expected [x, y, z] in metres above 0");
            for (double v : spec.size)
                if (!(v > 0))
                    Refuse(file, path + "/size", "expected [x, y, z] in metres above 0");
        } else if (spec.shape == "sphere" || spec.shape == "disc" || spec.shape == "capsule") {
            if (spec.shape == "capsule")
                CheckKeys(m, {"name", "shape", "radius", "height", "segments"}, file, path);
            else
                CheckKeys(m, {"name", "shape", "radius", "segments"}, file, path);
            spec.radius = Number(m, "radius", file, path, 0.0, true, metres);
            if (spec.shape == "capsule") {
                // The height covers both round ends, so it cannot be less than twice the radius:
                // with radius 0.3 the smallest height is 0.6, which leaves no straight middle. The
                // radius must therefore be read before the height.
                spec.height = Number(m, "height", file, path, 2 * spec.radius, false,
                                     "expected metres, at least twice the radius");
            }
            const double segments =
                Number(m, "segments", file, path, 4, false, "expected a whole number from 4 to 64");
            // Number has enforced the lower bound of 4; here fractions and values above 64 go. 12
            // and 12.0 pass, 12.5 does not. Only after this does the cast to int lose nothing.
            if (segments != std::trunc(segments) || segments > 64)
                Refuse(file, path + "/segments", "expected a whole number from 4 to 64");
            spec.segments = static_cast<int>(segments);
        } else {
            Refuse(file, path + "/shape", "expected box, sphere, capsule or disc");
        }
        meshes.push_back(std::move(spec));
    }
    return meshes;
}

// Reads one part for each of Head, Body and Weapon plus the palette. The meshes must have been
// read already, since every part has to name one of them.
SkinRecipe ReadSkins(const json& skins, const std::string& file,
                     const std::vector<MeshSpec>& meshes) {
    // These numbers are the keys of recipe.parts. Generate looks them up with the SkinType values
    // of the TbNewSkin rows and treats part 1 as the body, so the two numberings must agree.
    static const std::map<std::string, int> kParts = {{"Head", 0}, {"Body", 1}, {"Weapon", 2}};
    CheckKeys(skins, {"Head", "Body", "Weapon", "palette"}, file, "skins");
    SkinRecipe recipe;
    for (const auto& [partName, number] : kParts) {
        const std::string path = "skins/" + partName;
        const json& p = Record(skins, partName.c_str(), file, "skins");
        // Only the body may carry points; on a head or a weapon the key is refused as unknown.
        CheckKeys(p,
                  partName == "Body" ? std::set<std::string>{"mesh", "points"}
                                     : std::set<std::string>{"mesh"},
                  file, path);
        PartSpec part;
        part.mesh = Name(p, "mesh", file, path);
        bool known = false;
        for (const auto& m : meshes)
            known = known || m.name == part.mesh;
        if (!known)
            Refuse(file, path + "/mesh", "no mesh named \"" + part.mesh + "\"");
        if (partName == "Body") {
            part.points = ReadPoints(List(p, "points", file, path), file, path + "/points");
            // The body templates refer to these two points by name from their UINewSkinBody
            // component, so a body without them would be written with fields missing.
            for (const char* needed : {"HPR_Head", "HPR_Weapon"}) {
                bool found = false;
                for (const auto& point : part.points)
                    found = found || point.name == needed;
                if (!found)
                    Refuse(file, path + "/points", std::string("no point named ") + needed);
            }
        }
        recipe.parts[number] = std::move(part);
    }
    const json& palette = List(skins, "palette", file, "skins");
    // Generate picks a colour by taking a remainder with the palette's size, so an empty palette
    // would mean a division by zero.
    if (palette.empty())
        Refuse(file, "skins/palette", "expected at least one colour");
    for (std::size_t i = 0; i < palette.size(); ++i)
        recipe.palette.push_back(ReadColour(palette[i], file, fmt::format("skins/palette/{}", i),
                                            "expected [r, g, b, a] from 0 to 1"));
    return recipe;
}

// Reads the clip lengths shared by the roles and one skill clip per role, keyed by role id.
// Whether the ids match the role table is checked later in Generate, where the rows are at hand.
AnimationRecipe ReadAnimation(const json& anim, const std::string& file) {
    CheckKeys(anim, {"idle", "run", "shoot", "prepare", "skills"}, file, "animation");
    AnimationRecipe recipe;
    const char* seconds = "expected a clip length in seconds above 0";
    recipe.idle = Number(anim, "idle", file, "animation", 0.0, true, seconds);
    recipe.run = Number(anim, "run", file, "animation", 0.0, true, seconds);
    recipe.shoot = Number(anim, "shoot", file, "animation", 0.0, true, seconds);
    recipe.prepare = Number(anim, "prepare", file, "animation", 0.0, true, seconds);
    const json& skills = Record(anim, "skills", file, "animation");
    for (const auto& [key, clip] : skills.items()) {
        const std::string path = "animation/skills/" + key;
        int role = 0;
        std::size_t used = 0;
        // stoi stops at the first character that is no digit and throws when there is no number or
        // it does not fit an int. "12" uses 2 of 2 characters and passes; "12a" uses 2 of 3 and is
        // refused; "abc" throws, counts as 0 of 3 and is refused.
        try {
            role = std::stoi(key, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // The test for an empty key is needed because there 0 characters used equals a size of 0.
        if (used != key.size() || key.empty())
            Refuse(file, path, "expected a role id");
        if (!clip.is_object())
            Refuse(file, path, "expected a record with \"length\" and \"events\"");
        CheckKeys(clip, {"length", "events"}, file, path);
        SkillClip skill;
        skill.length = Number(clip, "length", file, path, 0.0, true, seconds);
        const json& events = List(clip, "events", file, path);
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::string at = fmt::format("{}/events/{}", path, i);
            const json& e = events[i];
            if (!e.is_object())
                Refuse(file, at, "expected a record with \"time\" and \"function\"");
            CheckKeys(e, {"time", "function"}, file, at);
            ClipEvent event;
            event.time = Number(e, "time", file, at, 0.0, false,
                                "expected seconds from 0 to the clip's length");
            // An event exactly at the end is allowed: in a clip of 1.2 seconds, 1.2 passes and 1.3
            // is refused. The length has to be read before the events for this.
            if (event.time > skill.length)
                Refuse(file, at + "/time", "expected seconds from 0 to the clip's length");
            event.function = Name(e, "function", file, at);
            skill.events.push_back(std::move(event));
        }
        recipe.skills[role] = std::move(skill);
    }
    return recipe;
}

// Reads the sprite size and the mark for each icon name. Icons may be left out of "glyphs";
// Generate then passes an empty mark. An icon name that no buff uses is refused there.
BuffIconRecipe ReadBuffIcons(const json& icons, const std::string& file) {
    CheckKeys(icons, {"size", "glyphs"}, file, "buffIcons");
    BuffIconRecipe recipe;
    const double size = Number(icons, "size", file, "buffIcons", 8, false,
                               "expected a whole number of pixels from 8 to 256");
    // The size is used as a pixel count and, in the icon template, as a length in canvas units, so
    // a fraction is refused instead of being cut off.
    if (size != std::trunc(size) || size > 256)
        Refuse(file, "buffIcons/size", "expected a whole number of pixels from 8 to 256");
    recipe.size = static_cast<int>(size);
    const json& glyphs = Record(icons, "glyphs", file, "buffIcons");
    for (const auto& [icon, glyph] : glyphs.items()) {
        if (!glyph.is_string() || (glyph != "arrow" && glyph != "blade"))
            Refuse(file, "buffIcons/glyphs/" + icon, "expected arrow or blade");
        recipe.glyphs[icon] = glyph.get<std::string>();
    }
    return recipe;
}

// ---- outputs ----

ojson Num(double v) {
    // Whole values are stored as integers so that they print as 2 and not as 2.0; 0.5 stays a
    // double. Below 1e15 a double holds whole numbers exactly and the cast fits a long long.
    // Negative zero also becomes a plain 0.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return static_cast<long long>(v);
    return v;
}

ojson Vector(std::initializer_list<double> values) {
    ojson out = ojson::array();
    for (double v : values)
        out.push_back(Num(v));
    return out;
}

ojson Pos(const Vec3& p) {
    return Vector({p[0], p[1], p[2]});
}

ojson Colour(const Rgba& c) {
    return Vector({c[0], c[1], c[2], c[3]});
}

// Floor division, so a negative id names the same outfit the id scheme would.
long long OutfitOf(int skinId) {
    // Integer division rounds toward zero, so a negative id with a remainder needs one step down:
    // -25 / 10 gives -2 and becomes -3, while -20 stays -2. For positive ids the last digit is
    // simply dropped, 1012 becoming 101.
    long long q = skinId / 10;
    if (skinId % 10 != 0 && skinId < 0)
        --q;
    return q;
}

// Wraps one root object into the document form that the templates share. The ordered JSON type
// keeps keys in insertion order and the indent is fixed, so the same tree always gives the same
// bytes, which WriteIfChanged relies on.
std::string Document(const ojson& root) {
    const ojson doc = {{"format", 1}, {"objects", ojson::array({root})}};
    return doc.dump(2) + "\n";
}

// A reference to an object or component by its id within the same document. Ids start again at 1
// in each document, so a reference cannot point into another one.
ojson Ref(int id) {
    return {{"ref", id}};
}

// A rectangle of the UI toolkit: anchors, pivot, position and size in canvas units.
ojson Rect(int id, std::array<double, 2> anchorMin, std::array<double, 2> anchorMax,
           std::array<double, 2> pivot, std::array<double, 2> position,
           std::array<double, 2> size) {
    // Equal anchors make the size absolute. Where the anchors differ on an axis, the size on that
    // axis is added to the stretched width: anchors 0 to 1 with size 0 fill the parent exactly.
    return {{"id", id},
            {"type", "eng.ui.RectBox"},
            {"fields",
             {{"anchorMin", Vector({anchorMin[0], anchorMin[1]})},
              {"anchorMax", Vector({anchorMax[0], anchorMax[1]})},
              {"pivot", Vector({pivot[0], pivot[1]})},
              {"anchoredPosition", Vector({position[0], position[1]})},
              {"sizeDelta", Vector({size[0], size[1]})}}}};
}

// Builds an image component that is white and ignores hits unless told otherwise. Entries of
// `extra` are laid over these defaults, so an entry with the same key replaces the default.
ojson Image(int id, ojson extra = ojson::object()) {
    ojson fields = {{"color", Vector({1, 1, 1, 1})}, {"hitTarget", false}};
    for (auto& [k, v] : extra.items())
        fields[k] = v;
    return {{"id", id}, {"type", "eng.ui.Image"}, {"fields", fields}};
}

ojson Label(int id, int fontSize, const char* alignment) {
    return {{"id", id},
            {"type", "eng.ui.Label"},
            {"fields",
             {{"color", Vector({1, 1, 1, 1})},
              {"hitTarget", false},
              {"text", ""},
              {"fontSize", fontSize},
              {"alignment", alignment}}}};
}

// The head bar: a world canvas with the fill along the bottom, the name above it, the marker at
// the name's left and the icon row on top.
ojson HeadBarObject(const HeadBarSpec& spec, int& nextId, int& barComponent) {
    const double w = spec.size[0], h = spec.size[1];
    // Ids are drawn before any JSON is built, because the bar component refers to images and
    // labels that appear later in the tree. Sixteen ids are used, and nextId is left at the next
    // free one for the caller. barComponent hands back the id of the HeadBar component, not of the
    // object, since that is what the view refers to.
    const int id = nextId++;
    const int rect = nextId++, canvas = nextId++;
    barComponent = nextId++;
    const int fillObj = nextId++, fillRect = nextId++, fillImg = nextId++;
    const int nameObj = nextId++, nameRect = nextId++, nameText = nextId++;
    const int meObj = nextId++, meRect = nextId++, meImg = nextId++;
    const int rowObj = nextId++, rowRect = nextId++, rowLayout = nextId++;
    // The name gets what the rounded fill leaves, so the two always add up to the full height. A
    // height of 20 gives a fill of 8, a name of 12, a marker of 12 by 12 and a font size of 10,
    // from 9.6 rounded.
    const double fillHeight = std::round(h * 0.4);
    const double nameHeight = h - fillHeight;
    ojson children = ojson::array({
        {{"id", fillObj},
         {"name", "imgFill"},
         {"components",
          ojson::array({Rect(fillRect, {0, 0}, {1, 0}, {0.5, 0}, {0, 0}, {0, fillHeight}),
                        Image(fillImg, {{"kind", "Filled"},
                                        {"fillMethod", "Horizontal"},
                                        {"fillOrigin", 0},
                                        {"fillAmount", 1}})})}},
        {{"id", nameObj},
         {"name", "textName"},
         {"components",
          ojson::array(
              {Rect(nameRect, {0, 1}, {1, 1}, {0.5, 1}, {0, 0}, {0, nameHeight}),
               Label(nameText, static_cast<int>(std::round(nameHeight * 0.8)), "MiddleCenter")})}},
        {{"id", meObj},
         {"name", "imgMe"},
         {"components",
          ojson::array({Rect(meRect, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {nameHeight, nameHeight}),
                        Image(meImg)})}},
        {{"id", rowObj},
         {"name", "buffRoot"},
         {"components",
          ojson::array({Rect(rowRect, {0.5, 1}, {0.5, 1}, {0.5, 0}, {0, 2}, {w, h}),
                        {{"id", rowLayout},
                         {"type", "eng.ui.HorizontalLayout"},
                         {"fields", {{"spacing", 2}, {"childAlignment", "MiddleCenter"}}}}})}},
    });
    return {
        {"id", id},
        {"name", "HeadBar"},
        {"position", Pos(spec.position)},
        {"scale", Vector({spec.scale, spec.scale, spec.scale})},
        {"components",
         ojson::array(
             {Rect(rect, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {w, h}),
              {{"id", canvas}, {"type", "eng.ui.Canvas"}, {"fields", {{"renderMode", "World"}}}},
              {{"id", barComponent},
               {"type", "Marrowfen.Quillory.HeadBar"},
               {"fields",
                {{"imgMe", Ref(meImg)},
                 {"imgFill", Ref(fillImg)},
                 {"textName", Ref(nameText)},
                 {"buffRoot", Ref(rowObj)}}}}})},
        {"children", children}};
}

// Compared with the component types of the recipe. Only a component of exactly this type receives
// the references to the head bar, agents and root point.
constexpr const char* kViewType = "Marrowfen.Quillory.PlayerView";

// Builds one role's template. Ids run from 1 through the root, its components, the hang points,
// the head bar and the agents. With two components and three points, the points get 4 to 6, the
// head bar object 7 and its component 10, and the first agent 23 to 25.
std::string RoleText(const std::string& name, const RoleRecipe& role) {
    int nextId = 1;
    ojson root = {{"id", nextId++}, {"name", name}};
    ojson components = ojson::array();
    for (const auto& c : role.components) {
        ojson entry = {{"id", nextId++}, {"type", c.type}};
        if (!c.fields.is_null())
            entry["fields"] = c.fields;
        components.push_back(std::move(entry));
    }
    ojson children = ojson::array();
    // 0 means that no such point exists, which is unambiguous because ids start at 1.
    int roleRoot = 0;
    for (const auto& p : role.hangPoints) {
        const int id = nextId++;
        if (p.name == "HP_RoleRoot")
            roleRoot = id;
        children.push_back({{"id", id}, {"name", p.name}, {"position", Pos(p.position)}});
    }
    int bar = 0;
    children.push_back(HeadBarObject(role.headBar, nextId, bar));
    std::vector<std::pair<std::string, int>> agentFields;
    // Each agent is an inactive child with a trigger sphere and the agent component itself. The
    // component's id is kept together with the recipe's field name, so the view can be given the
    // reference once the tree is complete.
    for (const auto& a : role.agents) {
        const int id = nextId++, collider = nextId++, agent = nextId++;
        agentFields.emplace_back(a.field, agent);
        children.push_back(
            {{"id", id},
             {"name", a.name},
             {"active", false},
             {"layer", 0},
             {"components",
              ojson::array(
                  {{{"id", collider},
                    {"type", "eng.SphereCollider"},
                    {"fields",
                     {{"isTrigger", true}, {"center", Pos(a.center)}, {"radius", Num(a.radius)}}}},
                   {{"id", agent}, {"type", a.type}}})}});
    }
    // The view is wired to its bar, its agents and its root hang point.
    for (auto& c : components) {
        if (c["type"] != kViewType)
            continue;
        // Works on a copy of the recipe's fields, so values set there are kept, except that a key
        // also wired here is replaced by the reference. This has to wait until the children exist,
        // as their ids are not known before.
        ojson fields = c.contains("fields") ? c["fields"] : ojson::object();
        fields["headBar"] = Ref(bar);
        for (const auto& [field, id] : agentFields)
            fields[field] = Ref(id);
        if (roleRoot != 0)
            fields["HP_RoleRoot"] = Ref(roleRoot);
        c["fields"] = fields;
    }
    // The key is left out for an empty list. The children need no such test, because the head bar
    // is always among them.
    if (!components.empty())
        root["components"] = components;
    root["children"] = children;
    return Document(root);
}

// Builds the combat template of one skin part: a mesh renderer in the outfit's colour and, for a
// body, also the skin component, an animator and the attach points. The role matters only for a
// body, where it selects the animator graph.
std::string PartText(const std::string& name, const PartSpec& part, const Rgba& colour, bool body,
                     int role) {
    int nextId = 1;
    ojson root = {{"id", nextId++}, {"name", name}};
    ojson components = ojson::array();
    components.push_back(
        {{"id", nextId++},
         {"type", "eng.MeshRenderer"},
         {"fields",
          {{"mesh", {{"asset", part.mesh}}},
           // The hit flash sets these two on each fighter's own copy.
           {"materials",
            ojson::array({{{"colors", {{"_Color", Colour(colour)}}},
                           {"floats", {{"_FlashIntensity", 0.9}, {"_FlashSmooth", 0.9}}}}})}}}});
    ojson children = ojson::array();
    if (body) {
        // Both ids are taken before the points, so a body's ids are root 1, renderer 2, skin
        // component 3, animator 4 and points from 5 on. The components can only be added after the
        // loop, when the references to the points are known.
        const int skinBody = nextId++, animator = nextId++;
        ojson points = ojson::object();
        for (const auto& p : part.points) {
            const int id = nextId++;
            if (p.name == "HPR_Head" || p.name == "HPR_Weapon")
                points[p.name] = Ref(id);
            children.push_back({{"id", id}, {"name", p.name}, {"position", Pos(p.position)}});
        }
        components.push_back(
            {{"id", skinBody}, {"type", "Marrowfen.Quillory.UINewSkinBody"}, {"fields", points}});
        // The asset name must match the base name of the graph file that Generate writes for the
        // role, such as AG_Role7.
        components.push_back(
            {{"id", animator},
             {"type", "eng.Animator"},
             {"fields", {{"graph", {{"asset", fmt::format("AG_Role{}", role)}}}}}});
    }
    root["components"] = components;
    if (!children.empty())
        root["children"] = children;
    return Document(root);
}

// Every object of the interface models sits on the avatar stage's layer, which only the avatar
// camera renders.
constexpr int kAvatarLayer = 30;

// The interface model of a role: its skin component, the body's attach point and an inactive
// parking node, so parts parked there are not drawn.
std::string InterfaceRoleText(const std::string& name) {
    // The tree is fixed, so the ids are written out. The references 4 and 3 in the component must
    // stay in step with the ids of the two children below.
    ojson root = {{"id", 1}, {"name", name}, {"layer", kAvatarLayer}};
    root["components"] =
        ojson::array({{{"id", 2},
                       {"type", "Marrowfen.Quillory.UINewSkinRole"},
                       {"fields", {{"FreeGORoot", Ref(4)}, {"BodyRoot", Ref(3)}}}}});
    root["children"] = ojson::array(
        {{{"id", 3}, {"name", "BodyRoot"}, {"layer", kAvatarLayer}},
         {{"id", 4}, {"name", "FreeGORoot"}, {"layer", kAvatarLayer}, {"active", false}}});
    return Document(root);
}

// A skin part of the interface models: the combat part's mesh and colour under a lit material
// with the outline width the screens set; a body also carries its attach points.
std::string InterfacePartText(const std::string& name, const PartSpec& part, const Rgba& colour,
                              bool body) {
    // The layer is written on the root and on every point, not just on the root. Unlike PartText
    // there is no animator here, so a body's points start at id 4.
    int nextId = 1;
    ojson root = {{"id", nextId++}, {"name", name}, {"layer", kAvatarLayer}};
    ojson components = ojson::array();
    components.push_back(
        {{"id", nextId++},
         {"type", "eng.MeshRenderer"},
         {"fields",
          {{"mesh", {{"asset", part.mesh}}},
           {"materials", ojson::array({{{"shader", "Lit"},
                                        {"colors", {{"_Color", Colour(colour)}}},
                                        {"floats", {{"_Outline_Width", 0}}}}})}}}});
    ojson children = ojson::array();
    if (body) {
        const int skinBody = nextId++;
        ojson points = ojson::object();
        for (const auto& p : part.points) {
            const int id = nextId++;
            // Every point becomes a child, but only these two are referred to by the component.
            if (p.name == "HPR_Head" || p.name == "HPR_Weapon")
                points[p.name] = Ref(id);
            children.push_back({{"id", id},
                                {"name", p.name},
                                {"layer", kAvatarLayer},
                                {"position", Pos(p.position)}});
        }
        components.push_back(
            {{"id", skinBody}, {"type", "Marrowfen.Quillory.UINewSkinBody"}, {"fields", points}});
    }
    root["components"] = components;
    if (!children.empty())
        root["children"] = children;
    return Document(root);
}

// Builds the template of a single buff icon. The ids are fixed: 7 is the image and 10 the label
// that the HeadBuffIcon component refers to, so a change to the children must be repeated in those
// references.
std::string IconTemplateText(int size) {
    // The edge length in canvas units equals the sprite's size in pixels. A size of 32 gives a 32
    // by 32 icon with a 32 by 16 number box in the lower right corner and a font size of 16; for
    // odd sizes the font size is rounded down.
    const double s = size;
    ojson root = {
        {"id", 1},
        {"name", "HeadBuffIcon"},
        {"components",
         ojson::array({Rect(2, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {s, s}),
                       {{"id", 3},
                        {"type", "eng.ui.LayoutElement"},
                        {"fields", {{"preferredWidth", Num(s)}, {"preferredHeight", Num(s)}}}},
                       {{"id", 4},
                        {"type", "Marrowfen.Quillory.HeadBuffIcon"},
                        {"fields", {{"Icon", Ref(7)}, {"Num", Ref(10)}}}}})},
        {"children",
         ojson::array(
             {{{"id", 5},
               {"name", "Icon"},
               {"components",
                ojson::array({Rect(6, {0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0}), Image(7)})}},
              {{"id", 8},
               {"name", "Num"},
               {"components", ojson::array({Rect(9, {1, 0}, {1, 0}, {1, 0}, {0, 0}, {s, s / 2}),
                                            Label(10, size / 2, "LowerRight")})}}})}};
    return Document(root);
}

// Writes the bytes unless the file already holds exactly them, which leaves its modification time
// alone for build steps that look at it. Both streams are binary, so line endings are neither
// translated when comparing nor when writing. A path that cannot be opened for writing gives
// false.
bool WriteIfChanged(const fs::path& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream old;
        old << in.rdbuf();
        if (old.str() == bytes)
            return true;
    }
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace

// Checks the whole recipe; a missing section is refused, apart from "about", which is allowed as a
// free note and never read.
Recipe ParseRecipe(const json& doc, const std::string& file) {
    if (!doc.is_object())
        Refuse(file, "", "expected a record with \"role\"");
    CheckKeys(doc, {"about", "role", "skins", "meshes", "animation", "buffIcons"}, file, "");
    Recipe recipe;
    recipe.role = ReadRole(Record(doc, "role", file, ""), file);
    // The meshes come before the skins because ReadSkins checks each part's mesh name against
    // them.
    recipe.meshes = ReadMeshes(List(doc, "meshes", file, ""), file);
    recipe.skins = ReadSkins(Record(doc, "skins", file, ""), file, recipe.meshes);
    recipe.animation = ReadAnimation(Record(doc, "animation", file, ""), file);
    recipe.buffIcons = ReadBuffIcons(Record(doc, "buffIcons", file, ""), file);
    return recipe;
}

// Loads three tables through the table compiler and keeps only the columns that Generate needs,
// then reads the camp colours. Errors of the table compiler are turned into the same InputError as
// the recipe's own.
TableRows ReadTables(const fs::path& schemaFile, const fs::path& tablesDir,
                     const fs::path& gameConfigFile) {
    const tablec::SchemaResult loaded = tablec::LoadSchema(schemaFile);
    if (!loaded.schema)
        RefuseTableError(schemaFile.generic_string(), loaded.error);
    const tablec::Schema& schema = *loaded.schema;
    const tablec::EnumDef* parts = schema.FindEnum("SkinType");
    if (parts == nullptr)
        Refuse(schemaFile.generic_string(), "SkinType", "the schema declares no SkinType");

    // One content object collects the tables in turn. After each load its last entry is taken to
    // be the table just read, whose label is needed to split the error text.
    tablec::Content content;
    for (const char* name : {"TbRole", "TbNewSkin", "TbBuff"}) {
        const tablec::TableDef* def = schema.FindTable(name);
        if (def == nullptr)
            Refuse(schemaFile.generic_string(), name, "the schema declares no such table");
        tablec::LoadTable(schema, *def, tablesDir, content);
        const std::string& label = content.tables.back().label;
        // Only the first error is reported, with file errors ahead of row errors. Checking inside
        // the loop stops before the next table is loaded.
        if (!content.fileErrors.empty())
            RefuseTableError(label, content.fileErrors.front());
        if (!content.errors.empty())
            RefuseTableError(label, content.errors.front());
    }

    TableRows rows;
    // The lookups by name are not tested for null, because the loop above has either loaded all
    // three tables or thrown.
    for (const auto& row : content.Find("TbRole")->rows)
        rows.roles.push_back(row["Id"].get<int>());
    const tablec::SourceTable& skins = *content.Find("TbNewSkin");
    for (std::size_t i = 0; i < skins.rows.size(); ++i) {
        const auto& row = skins.rows[i];
        const auto part = parts->ValueOf(row["Type"].get<std::string>());
        // The loader has checked the member; a schema without values would still get here.
        if (!part)
            Refuse(skins.label, tablec::RowLabel(skins, i), "Type: not a member of SkinType");
        rows.skins.push_back({row["Id"].get<int>(), *part, row["RoleId"].get<int>()});
    }
    // Buffs without a head icon need no sprite and are dropped here, so a glyph in the recipe
    // cannot refer to them.
    for (const auto& row : content.Find("TbBuff")->rows) {
        const std::string icon = row["HeadIcon"].get<std::string>();
        if (!icon.empty())
            rows.buffs.push_back({row["Id"].get<int>(), icon, row["NeedCamp"].get<int>()});
    }

    const std::string configLabel = gameConfigFile.generic_string();
    std::ifstream in(gameConfigFile);
    if (!in)
        Refuse(configLabel, "", "cannot read");
    json config;
    try {
        config = json::parse(in);
    } catch (const json::parse_error& e) {
        Refuse(configLabel, "", e.what());
    }
    // Two colours are the minimum because entry 0 colours the sprites that do not depend on the
    // camp and entries from 1 on colour one sprite each for the others.
    const char* expected = "expected at least two colours [r, g, b, a] from 0 to 1";
    // The tests run from the outside in and stop at the first failure. Indexing a value that is no
    // object would throw a JSON type error in place of the InputError that main expects.
    if (!config.is_object() || !config.contains("fields") || !config["fields"].is_object() ||
        !config["fields"].contains("CampColorAry") ||
        !config["fields"]["CampColorAry"].is_array() || config["fields"]["CampColorAry"].size() < 2)
        Refuse(configLabel, "fields/CampColorAry", expected);
    const json& colours = config["fields"]["CampColorAry"];
    for (std::size_t i = 0; i < colours.size(); ++i)
        rows.campColors.push_back(ReadColour(colours[i], configLabel,
                                             fmt::format("fields/CampColorAry/{}", i), expected));
    return rows;
}

// Joins the recipe with the table rows and makes the contents of all files in memory. It refuses
// mismatches in both directions for skill clips: a clip for an unknown role and a role without a
// clip.
std::vector<Output> Generate(const Recipe& recipe, const TableRows& rows,
                             const std::string& recipeFile) {
    // Keyed by path, so the result is sorted whatever the order of the rows, and rows that lead to
    // the same path leave one file, with the later text.
    std::map<std::string, std::string> files;
    const std::set<int> roles(rows.roles.begin(), rows.roles.end());
    for (const auto& [role, clip] : recipe.animation.skills)
        if (!roles.contains(role))
            Refuse(recipeFile, fmt::format("animation/skills/{}", role), "names no TbRole row");
    std::set<std::string> icons;
    for (const auto& b : rows.buffs)
        icons.insert(b.headIcon);
    // A glyph for an icon that no buff shows is most likely a misspelt name, which would otherwise
    // go unnoticed because icons without a glyph are allowed.
    for (const auto& [icon, glyph] : recipe.buffIcons.glyphs)
        if (!icons.contains(icon))
            Refuse(recipeFile, "buffIcons/glyphs/" + icon, "names no TbBuff head icon");

    const std::string roleDir = "Bundles/Roles/";
    for (int id : rows.roles) {
        const auto skill = recipe.animation.skills.find(id);
        if (skill == recipe.animation.skills.end())
            Refuse(recipeFile, "animation/skills", fmt::format("no skill clip for role {}", id));
        const std::string name = fmt::format("Role{}", id);
        files[roleDir + name + ".template.json"] = RoleText(name, recipe.role);
        files[fmt::format("{}Anim/AG_Role{}.animgraph.json", roleDir, id)] = detail::GraphText(id);
        const std::string model = fmt::format("Pfb_Role{}U", id);
        files[roleDir + "Interface/" + model + ".template.json"] = InterfaceRoleText(model);
        std::vector<ClipEvent> events = skill->second.events;
        // The end event is added for every skill clip, so the recipe need not list it. It sits at
        // the clip's full length and after the recipe's own events, none of which can be later.
        events.push_back({skill->second.length, "OnSkillCastEnd"});
        files[fmt::format("{}Anim/AC_Role{}_Skill.animclip.json", roleDir, id)] =
            detail::ClipText(skill->second.length, false, events);
    }
    // These four clips are shared: their names carry no role id, and they are written once,
    // without events.
    const AnimationRecipe& anim = recipe.animation;
    files[roleDir + "Anim/AC_Idle.animclip.json"] = detail::ClipText(anim.idle, true, {});
    files[roleDir + "Anim/AC_Run.animclip.json"] = detail::ClipText(anim.run, true, {});
    files[roleDir + "Anim/AC_Shoot.animclip.json"] = detail::ClipText(anim.shoot, true, {});
    files[roleDir + "Anim/AC_Prepare.animclip.json"] = detail::ClipText(anim.prepare, false, {});

    for (const auto& skin : rows.skins) {
        // SkinType may have more members than the recipe has parts; a row with a number other than
        // 0, 1 or 2 is refused here.
        const auto part = recipe.skins.parts.find(skin.part);
        if (part == recipe.skins.parts.end())
            Refuse(recipeFile, "skins", fmt::format("no part of number {}", skin.part));
        // The parts of one outfit differ only in the last digit of their ids, so 1010, 1011 and
        // 1012 all give outfit 101 and share a colour.
        const long long outfit = OutfitOf(skin.id);
        const std::string name = fmt::format("Pfb_SkinC{}_{}", outfit, skin.part);
        const std::size_t n = recipe.skins.palette.size();
        // Adding n and taking the remainder again brings negative outfits into range: with 4
        // colours, outfit 101 takes colour 1, and outfit -3 gives -3, then 1, so colour 1 as well.
        // Consecutive outfits walk through the palette and start over.
        const Rgba& colour =
            recipe.skins.palette[static_cast<std::size_t>(((outfit % (long long)n) + n) % n)];
        files[roleDir + "Skins/" + name + ".template.json"] =
            PartText(name, part->second, colour, skin.part == 1, skin.role);
        const std::string shown = fmt::format("Pfb_SkinU{}_{}", outfit, skin.part);
        files[roleDir + "Interface/" + shown + ".template.json"] =
            InterfacePartText(shown, part->second, colour, skin.part == 1);
    }
    for (const auto& mesh : recipe.meshes)
        files[roleDir + "Meshes/" + mesh.name + ".mesh.json"] = detail::MeshText(mesh);

    // Several buffs may show the same icon; with equal NeedCamp they lead to the same paths and
    // the same arguments, so the repeat does no harm.
    for (const auto& buff : rows.buffs) {
        const auto glyph = recipe.buffIcons.glyphs.find(buff.headIcon);
        const std::string mark = glyph == recipe.buffIcons.glyphs.end() ? "" : glyph->second;
        // An icon that depends on the camp gets one numbered sprite per colour from entry 1 on:
        // with three colours, icon "Atk" gives Atk_01.png and Atk_02.png. Other icons get a single
        // sprite without a number, in colour 0.
        if (buff.needCamp == 1) {
            for (std::size_t camp = 1; camp < rows.campColors.size(); ++camp)
                files[fmt::format("{}BuffIcons/{}_{:02}.png", roleDir, buff.headIcon, camp)] =
                    detail::IconPng(recipe.buffIcons.size, mark, rows.campColors[camp]);
        } else {
            files[fmt::format("{}BuffIcons/{}.png", roleDir, buff.headIcon)] =
                detail::IconPng(recipe.buffIcons.size, mark, rows.campColors[0]);
        }
    }
    files[roleDir + "HeadBuffIcon.template.json"] = IconTemplateText(recipe.buffIcons.size);

    // The map's order carries over, so outputs are sorted by path. The texts are moved out, which
    // leaves the map unusable afterwards.
    std::vector<Output> out;
    for (auto& [path, text] : files)
        out.push_back({path, std::move(text)});
    return out;
}

// Writes the outputs and then removes what no longer belongs. Returns an empty text on success and
// a message otherwise. A failed write returns before the clean-up, so stale files are still there
// in that case.
std::string WriteOutputs(const fs::path& outDir, const std::vector<Output>& outputs) {
    const fs::path folder = outDir / "Bundles" / "Roles";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::set<fs::path> written;
    for (const auto& o : outputs) {
        const fs::path file = outDir / o.path;
        // The error code is not looked at here: if the folder could not be made, opening the file
        // in it fails and is reported with the file's path.
        fs::create_directories(file.parent_path(), ec);
        if (!WriteIfChanged(file, o.text))
            return file.string() + ": cannot write";
        // Paths are normalised on both sides of the later comparison, so that "out/./Bundles" and
        // "out/Bundles" count as the same place and a fresh file is not taken for a stale one.
        written.insert(file.lexically_normal());
    }
    // Files of rows that are gone.
    std::vector<fs::path> stale;
    // Everything below Bundles/Roles belongs to this tool: a file placed there by hand is removed
    // too. Emptied folders stay. Paths are collected first because removing files while the
    // iterator walks the tree makes it unspecified what it still visits.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && !written.contains(entry.path().lexically_normal()))
            stale.push_back(entry.path());
    // remove() also returns false without an error when the file is already gone, so only a set
    // error code counts as a failure.
    for (const auto& file : stale)
        if (!fs::remove(file, ec) && ec)
            return file.string() + ": cannot remove: " + ec.message();
    return "";
}

}  // namespace rolegen
