/*
 * Checks the shipped JSON content directly, without starting the engine. Read loads a file, and
 * Collect flattens a template tree into a map from object path to component types, which the tests
 * compare with a fixed list, with the reference controls template or with a set of indicator
 * types. Paths leave out the root's name, so the root itself is the empty path and trees with
 * differently named roots can be compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A missing file is reported with its path by a non-fatal check, as a fatal one cannot be used in
// a function that returns a value; the parse then throws on the empty stream. The last two
// arguments allow exceptions and skip comments in the JSON.
Json Read(const fs::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return Json::parse(in, nullptr, true, true);
}

// Built from the source directory set at compile time, so the working directory does not matter.
fs::path Content() {
    return fs::path(FERROWICK_SOURCE_DIR) / "content";
}

// Object path (below the root) → the types of its components, over a template tree.
void Collect(const Json& node, const std::string& path,
             std::map<std::string, std::set<std::string>>& out) {
    // Creates the entry even for an object without components, so that its presence can be tested.
    // Siblings with the same name share one entry.
    std::set<std::string>& types = out[path];
    for (const Json& c : node.value("components", Json::array()))
        types.insert(c.value("type", ""));
    // Children of the root get no leading slash: BtnDive below the root, then BtnDive/ImgDive
    // below that.
    for (const Json& child : node.value("children", Json::array()))
        Collect(child,
                path.empty() ? child.value("name", "") : path + "/" + child.value("name", ""), out);
}

TEST(ControlsContent, TheInMatchControlsCarryTheirComponents) {
    const Json t = Read(Content() / "Bundles/UI/Controls/CombatControls.template.json");
    std::map<std::string, std::set<std::string>> objects;
    Collect(t["objects"][0], "", objects);
    // An empty set asks only that the object exists. Listed types are a minimum here, so further
    // components are allowed.
    const std::map<std::string, std::set<std::string>> want = {
        {"NegoMoveJoyRoot", {"Marrowfen.Quillory.FloatingJoystick", "eng.ui.Image"}},
        {"NegoMoveJoyRoot/Bg/NegoMoveJoy", {"eng.ui.RectBox"}},
        {"NegoShotJoyRoot",
         {"Marrowfen.Quillory.FloatingJoystick", "Marrowfen.Quillory.ShotJoyPressHandle"}},
        {"NegoShotJoyRoot/Bg/NegoShotJoy", {"eng.ui.RectBox"}},
        {"BtnDive", {"eng.ui.Button", "eng.input.ScreenButton"}},
        {"BtnDive/ImgDiveCD", {}},
        {"BtnDive/ImgDive", {}},
        {"BtnSkill", {"eng.ui.Button", "eng.input.ScreenButton"}},
        {"BtnSkill/ImgSkillCdMask", {}},
        {"BtnSkill/ImgSkllCdProg", {}},
        {"NegoRole03Skill/NegoRole03SkillJoy",
         {"eng.input.ScreenStick", "Marrowfen.Quillory.SkillJoyPressHandle"}},
        {"NegoRole03Skill/NegoRole03SkillJoy/NegoRole03SkillJoyCdMask", {}},
        {"NegoRole03Skill/ImgRole03SkillCdProg", {}},
        {"NegoPCMove/NegoPCMoveJoy", {"eng.input.ScreenStick"}},
        {"NegoPCShot/NegoPCShotJoy",
         {"eng.input.ScreenStick", "Marrowfen.Quillory.ShotJoyPressHandle"}},
    };
    for (const auto& [path, types] : want) {
        // Must come before the lookup below, since operator[] would add a missing path.
        ASSERT_TRUE(objects.count(path)) << path;
        for (const std::string& type : types)
            EXPECT_TRUE(objects[path].count(type)) << path << " lacks " << type;
    }
}

// The node of that name among the children, or null.
const Json* ChildNamed(const Json& node, const std::string& name) {
    // Uses find because value() returns a copy, and a pointer into that copy would dangle. The
    // result points into the node, so the node must outlive it.
    const auto children = node.find("children");
    if (children == node.end())
        return nullptr;
    for (const Json& child : *children)
        if (child.value("name", "") == name)
            return &child;
    return nullptr;
}

// Every in-match template carries the controls: the reference's objects with their component
// types under its combat group (or, still, the reference nested whole).
TEST(ControlsContent, EveryInMatchTemplateCarriesTheReferenceControls) {
    const Json t = Read(Content() / "Bundles/UI/Controls/CombatControls.template.json");
    std::map<std::string, std::set<std::string>> reference;
    Collect(t["objects"][0], "", reference);
    // The root's own components are not compared, since NegoCombat takes its place in the screens.
    reference.erase("");
    for (const char* screen : {"UICombatMain", "UICombatBrawl", "UICombatArena", "UICombatGuide"}) {
        SCOPED_TRACE(screen);
        const Json s =
            Read(Content() / "Bundles/UI/Prefabs" / (std::string(screen) + ".template.json"));
        const Json& root = s["objects"][0];
        // A screen that nests the reference as a direct child gets the controls from it, so there
        // is nothing to compare.
        bool nested = false;
        for (const Json& child : root.value("children", Json::array()))
            nested = nested || child.value("template", "") == "CombatControls";
        if (nested)
            continue;
        const Json* combat = ChildNamed(root, "NegoCombat");
        ASSERT_NE(combat, nullptr);
        std::map<std::string, std::set<std::string>> objects;
        Collect(*combat, "", objects);
        for (const auto& [path, types] : reference) {
            ASSERT_TRUE(objects.count(path)) << path;
            // A copy, so that the arena's extra button does not reach the reference used for the
            // other screens.
            std::set<std::string> want = types;
            // The arena's cooldown mask takes the tap itself, to show the cooldown tip.
            if (std::string(screen) == "UICombatArena" && path == "BtnSkill/ImgSkillCdMask")
                want.insert("eng.ui.Button");
            // Stricter than the test above: the types must match exactly, although a screen may
            // hold further objects.
            EXPECT_EQ(objects[path], want) << path;
        }
    }
}

TEST(ControlsContent, EveryRoleIndicatorNamesATemplateWithAnIndicator) {
    const std::set<std::string> indicators = {
        "Marrowfen.Quillory.ShotIndicator", "Marrowfen.Quillory.ShotFanIndicator",
        "Marrowfen.Quillory.GrenadeAtkIndicator", "Marrowfen.Quillory.SkillIndicator",
        "Marrowfen.Quillory.GrenadeSkillIndicator"};
    const Json roles = Read(Content() / "tables/TbRole.json");
    for (const Json& row : roles["rows"]) {
        for (const char* column : {"ShotIndicator", "SkillIndicator"}) {
            // A role may leave either column empty, which means there is no template to check.
            const std::string name = row.value(column, "");
            if (name.empty())
                continue;
            SCOPED_TRACE(name);
            const fs::path file =
                Content() / "Bundles/Combat/Indicators" / (name + ".template.json");
            ASSERT_TRUE(fs::exists(file));
            std::map<std::string, std::set<std::string>> objects;
            Collect(Read(file)["objects"][0], "", objects);
            bool found = false;
            // Only the root's components count; an indicator deeper in the template does not
            // satisfy the check.
            for (const std::string& type : objects[""])
                found = found || indicators.count(type) > 0;
            EXPECT_TRUE(found);
        }
    }
}

}  // namespace
