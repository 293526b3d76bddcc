/*
 * Feeds the effect generator a small template list, effect table and game config as JSON and
 * checks the templates it returns. Make runs the readers and the generator on values in memory;
 * the file names passed along are labels that reappear in errors. The tests start from the same
 * valid inputs, change a few fields and look at the parsed output text or at the error.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effectgen.h"

namespace {

using nlohmann::json;

// Eft_Pop uses burst, a kind without a role, and Eft_Ball uses bullet, which has a role and a
// trail. Several tests edit templates by position and kinds by name, so the order here matters.
json List() {
    return json::parse(R"({
      "kinds": {
        "burst": {"systems": [{"name": "Burst", "duration": 0.5, "rate": 0}]},
        "bullet": {"role": "bullet", "trail": true, "systems": [{"name": "Core"}]}
      },
      "templates": [
        {"name": "Eft_Pop", "kind": "burst", "color": [1, 0.5, 0, 1]},
        {"name": "Eft_Ball", "kind": "bullet"}
      ]})");
}

// The pop row has no Needcamp and takes the default 0, so it is the plain row; ball sets 1 and is
// the per-side row. Both templates must be named here, because an entry that no row uses is
// refused.
json Table() {
    return json::parse(R"({"defaults": {"Needcamp": 0},
      "rows": [{"Id": "pop", "Prefabname": "Eft_Pop"},
               {"Id": "ball", "Prefabname": "Eft_Ball", "Needcamp": 1}]})");
}

json Config() {
    // Nine colours with a red channel of i / 10, so a tint shows which entry it came from. Side 3
    // takes entry 3, [0.3, 0, 1, 1]; with eight entries the config is refused, as side 8 needs
    // index 8.
    json ary = json::array();
    for (int i = 0; i < 9; ++i)
        ary.push_back({i / 10.0, 0.0, 1.0, 1.0});
    return {{"type", "GameConfig"}, {"fields", {{"CampColorAry", ary}}}};
}

std::vector<effectgen::Output> Make(const json& list, const json& table, const json& config) {
    return effectgen::Generate(
        effectgen::ParseList(list, "list.json"), effectgen::ReadTableUse(table, "TbEffect.json"),
        effectgen::ReadSideColors(config, "GameConfig.json"), "list.json", "TbEffect.json");
}

TEST(EffectGen, PerSideRowsGetEightTintedTemplatesAndPlainRowsOne) {
    auto out = Make(List(), Table(), Config());
    std::vector<std::string> names;
    for (const auto& o : out)
        names.push_back(o.name);
    // The outputs come sorted by name, although the list puts Eft_Pop first. Hence out[2] is side
    // 3 and out[8] is the plain template.
    EXPECT_EQ(names, (std::vector<std::string>{"Eft_Ball_01", "Eft_Ball_02", "Eft_Ball_03",
                                               "Eft_Ball_04", "Eft_Ball_05", "Eft_Ball_06",
                                               "Eft_Ball_07", "Eft_Ball_08", "Eft_Pop"}));
    const json side3 = json::parse(out[2].text);
    const json& root = side3["objects"][0];
    EXPECT_EQ(root["name"], "Eft_Ball_03");
    EXPECT_EQ(root["components"][0]["type"], "Marrowfen.Quillory.KpBulletLogicAgent");
    EXPECT_EQ(root["components"][1]["type"], "eng.SphereCollider");
    EXPECT_EQ(root["components"][1]["fields"]["isTrigger"], true);
    const json& color = root["children"][0]["components"][0]["fields"]["main"]["startColor"];
    EXPECT_EQ(color, json::parse("[0.3, 0.0, 1.0, 1.0]"));
    EXPECT_EQ(root["children"][1]["name"], "Trail");
    const json pop = json::parse(out[8].text);
    // burst has no role, so its root carries no components, and its rate of 0 turns the emission
    // off.
    EXPECT_FALSE(pop["objects"][0].contains("components"));
    EXPECT_EQ(pop["objects"][0]["children"][0]["components"][0]["fields"]["emission"]["enabled"],
              false);
}

TEST(EffectGen, AShellKindWiresItsRelayBesideTheFirstSystem) {
    json list = List();
    list["kinds"]["fall"] =
        json::parse(R"({"role": "shell", "systems": [{"name": "Shell"}, {"name": "Dust"}]})");
    // templates[0] is Eft_Pop, whose row is plain: it gives one output, and its name sorts last,
    // so back() returns it.
    list["templates"][0]["kind"] = "fall";
    const json pop = json::parse(Make(list, Table(), Config()).back().text);
    const json& root = pop["objects"][0];
    ASSERT_EQ(root["components"][0]["type"], "Marrowfen.Quillory.ShellComponent");
    const json& first = root["children"][0]["components"];
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1]["type"], "Marrowfen.Quillory.ShellParticleSystemTrigger");
    // The reference must hold the local id of the trigger component next to the first system, not
    // the id of the object that carries it.
    EXPECT_EQ(root["components"][0]["fields"]["Trigger"]["ref"], first[1]["id"]);
    EXPECT_EQ(root["children"][1]["components"].size(), 1u);
    // No landing schedule unless asked for.
    EXPECT_FALSE(first[0]["fields"].contains("landing"));
}

TEST(EffectGen, ATrapKindPutsTheTrapAndItsTriggerOnTheRootOnTheTrapLayer) {
    json list = List();
    list["kinds"]["vortex"] = json::parse(R"({"role": "trap", "systems": [{"name": "Ring"}]})");
    list["templates"][0]["kind"] = "vortex";
    const json pop = json::parse(Make(list, Table(), Config()).back().text);
    const json& root = pop["objects"][0];
    EXPECT_EQ(root["layer"], 13);
    ASSERT_EQ(root["components"].size(), 2u);
    EXPECT_EQ(root["components"][0]["type"], "Marrowfen.Quillory.CombatTrapItem");
    EXPECT_EQ(root["components"][1]["type"], "eng.SphereCollider");
    EXPECT_EQ(root["components"][1]["fields"]["isTrigger"], true);
    EXPECT_EQ(root["components"][1]["fields"]["radius"], 2.5);
}

TEST(EffectGen, ALandingScheduleReachesItsSystem) {
    json list = List();
    list["kinds"]["fall"] = json::parse(
        R"({"role": "shell", "systems": [{"name": "Shell", "landings": 12, "landingRadius": 2.5}]})");
    list["templates"][0]["kind"] = "fall";
    const json pop = json::parse(Make(list, Table(), Config()).back().text);
    const json& landing = pop["objects"][0]["children"][0]["components"][0]["fields"]["landing"];
    EXPECT_EQ(landing["count"], 12);
    EXPECT_EQ(landing["radius"], 2.5);
}

// Two full runs are compared as text, so an unstable order of ids or fields would show even where
// the parsed JSON is equal.
TEST(EffectGen, TheSameInputGivesTheSameBytes) {
    auto a = Make(List(), Table(), Config());
    auto b = Make(List(), Table(), Config());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].text, b[i].text) << a[i].name;
}

TEST(EffectGen, BadInputIsRefusedNamingTheFileAndTheField) {
    // spoil edits one of three valid inputs in place; file and field are what the resulting error
    // must report. In list.json, field is a path with zero-based indices, such as templates/1/kind
    // for the second template.
    struct Case {
        const char* what;
        std::function<void(json& list, json& table, json& config)> spoil;
        const char* file;
        const char* field;
    };
    const Case cases[] = {
        {"unknown template field", [](json& l, json&, json&) { l["templates"][0]["size"] = 2; },
         "list.json", "templates/0/size"},
        {"unknown kind", [](json& l, json&, json&) { l["templates"][1]["kind"] = "fog"; },
         "list.json", "templates/1/kind"},
        {"value out of range",
         [](json& l, json&, json&) { l["kinds"]["burst"]["systems"][0]["duration"] = -1; },
         "list.json", "kinds/burst/systems/0/duration"},
        {"not a number",
         [](json& l, json&, json&) { l["kinds"]["burst"]["systems"][0]["rate"] = "many"; },
         "list.json", "kinds/burst/systems/0/rate"},
        {"a fractional landing count",
         [](json& l, json&, json&) { l["kinds"]["burst"]["systems"][0]["landings"] = 1.5; },
         "list.json", "kinds/burst/systems/0/landings"},
        {"a negative landing radius",
         [](json& l, json&, json&) { l["kinds"]["burst"]["systems"][0]["landingRadius"] = -1; },
         "list.json", "kinds/burst/systems/0/landingRadius"},
        {"unknown shape",
         [](json& l, json&, json&) { l["kinds"]["burst"]["systems"][0]["shape"] = "Torus"; },
         "list.json", "kinds/burst/systems/0/shape"},
        {"unknown role", [](json& l, json&, json&) { l["kinds"]["bullet"]["role"] = "laser"; },
         "list.json", "kinds/bullet/role"},
        {"a kind without systems",
         [](json& l, json&, json&) { l["kinds"]["burst"]["systems"] = json::array(); }, "list.json",
         "kinds/burst/systems"},
        {"a name that is not plain",
         [](json& l, json&, json&) { l["templates"][0]["name"] = "../Eft_Pop"; }, "list.json",
         "templates/0/name"},
        {"a colour channel out of range",
         [](json& l, json&, json&) {
             l["templates"][0]["color"] = {2, 0, 0, 1};
         },
         "list.json", "templates/0/color"},
        {"a second template of one name",
         [](json& l, json&, json&) { l["templates"][1]["name"] = "Eft_Pop"; }, "list.json",
         "templates/1/name"},
        {"an entry no row uses",
         [](json& l, json&, json&) {
             // All elements are pairs that begin with a string, so the braces build an object; no
             // table row names Eft_Spare.
             l["templates"].push_back({{"name", "Eft_Spare"}, {"kind", "burst"}});
         },
         "list.json", "templates/2/name"},
        {"a row without an entry",
         [](json&, json& t, json&) {
             t["rows"].push_back({{"Id", "x"}, {"Prefabname", "Eft_Missing"}});
         },
         "TbEffect.json", "Prefabname"},
        {"a row without a template name",
         [](json&, json& t, json&) { t["rows"][0].erase("Prefabname"); }, "TbEffect.json",
         "rows/0/Prefabname"},
        {"too few side colours",
         [](json&, json&, json& c) { c["fields"]["CampColorAry"].erase(8); }, "GameConfig.json",
         "fields/CampColorAry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh inputs for each case, so that one spoiled field cannot cause the error expected of
        // the next.
        json list = List(), table = Table(), config = Config();
        c.spoil(list, table, config);
        try {
            Make(list, table, config);
            // Reached only when Make accepts the spoiled input; without it such a case would pass
            // silently.
            ADD_FAILURE() << "accepted";
        } catch (const effectgen::InputError& e) {
            EXPECT_EQ(e.File(), c.file);
            EXPECT_EQ(e.Field(), c.field);
        }
    }
}

}  // namespace
