// The in-match templates: their side-coloured lists name sprites of the combat atlas in the
// camps' colours, and every clip event of their animators reaches a component of its object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A file that cannot be opened is recorded as a failure here, then the parse of the empty stream
// throws, so no caller ever works on an empty document.
Json Read(const fs::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    // The two flags let a syntax error throw instead of returning a discarded value, and let the
    // content files carry comments.
    return Json::parse(in, nullptr, true, true);
}

fs::path Ui() {
    return fs::path(FERROWICK_SOURCE_DIR) / "content/Bundles/UI";
}

const char* const kScreens[] = {"UICombatMain", "UICombatBrawl", "UICombatSettings",
                                "UICombatArena", "UICombatGuide"};

// Visits the parent before its children, depth first. A node without "children" is a leaf. The
// same callable goes down the whole tree by reference, so what it captures, such as a counter,
// adds up over all objects.
template <class F>
void EachObject(const Json& node, const F& f) {
    f(node);
    if (const auto children = node.find("children"); children != node.end())
        for (const Json& child : *children)
            EachObject(child, f);
}

// Sprite name -> colour, of the combat atlas.
std::map<std::string, Json> AtlasSprites() {
    std::map<std::string, Json> out;
    const Json atlas = Read(Ui() / "Res/Combat/AtlasGroup_Combat/UICombat.atlas.json");
    // A sprite without a colour counts as white. The default is written in integers, but the JSON
    // library compares numbers by value, so it still equals 1.0 in another file. If a name occurs
    // twice, the later sprite wins.
    for (const Json& s : atlas["sprites"])
        out[s["name"].get<std::string>()] = s.value("color", Json::array({1, 1, 1, 1}));
    return out;
}

// Entry k belongs to camp k + 1: list[0] is compared with camps[1] and list[7] with camps[8]. The
// caller must therefore pass at least nine camp colours; entry 0 is not used by any list.
void CheckList(const Json& list, const std::map<std::string, Json>& sprites, const Json& camps,
               const std::string& where) {
    // A fatal check leaves only this helper. The calling test goes on to the next list and still
    // counts this one.
    ASSERT_EQ(list.size(), 8u) << where;
    for (std::size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k].value("atlas", ""), "UICombat") << where;
        const std::string name = list[k].value("atlasSprite", "");
        const auto it = sprites.find(name);
        // Fatal because the next line dereferences the iterator.
        ASSERT_NE(it, sprites.end()) << where << ": " << name;
        EXPECT_EQ(it->second, camps[k + 1]) << where << ": " << name << " is camp " << k + 1;
    }
}

TEST(CombatScreensContent, SideColouredListsNameTheCampsSpritesInTheirColours) {
    const auto sprites = AtlasSprites();
    const Json config =
        Read(fs::path(FERROWICK_SOURCE_DIR) / "content/Resources/GameConfig.asset.json");
    // Stays null, with size 0, if the search finds nothing, so the size check after it also covers
    // an absent array.
    Json camps;
    // A std::function, because the lambda has to call itself by name. It walks objects and arrays
    // alike, so the array may sit at any depth of the asset.
    std::function<void(const Json&)> findCamps = [&](const Json& node) {
        if (node.is_object()) {
            if (node.contains("CampColorAry"))
                camps = node["CampColorAry"];
            // The walk continues below a hit, so with several arrays of that name the last one
            // visited is kept.
            for (const auto& [k, v] : node.items())
                findCamps(v);
        } else if (node.is_array()) {
            for (const Json& v : node)
                findCamps(v);
        }
    };
    findCamps(config);
    ASSERT_GE(camps.size(), 9u);
    // An absent component or list just skips the loops below, so only this count shows that the
    // lists were really checked.
    int lists = 0;
    for (const char* screen : kScreens) {
        const Json t = Read(Ui() / "Prefabs" / (std::string(screen) + ".template.json"));
        EachObject(t["objects"][0], [&](const Json& o) {
            for (const Json& c : o.value("components", Json::array())) {
                const std::string type = c.value("type", "");
                const Json fields = c.value("fields", Json::object());
                if (type == "Hotfix.UI.AutoCamp") {
                    // This component keeps its controls in one array, while the brawl variant
                    // below has one field per control.
                    for (const Json& item : fields.value("ItemList", Json::array())) {
                        CheckList(item["ImgSpriteWithCamp"], sprites, camps, screen);
                        ++lists;
                    }
                } else if (type == "Hotfix.UI.AutoCampBrawl") {
                    // Each field is one control here, so the field count is the control count.
                    EXPECT_EQ(fields.size(), 14u) << screen;
                    for (const auto& [name, item] : fields.items()) {
                        CheckList(item["ImgSpriteCamps"], sprites, camps,
                                  std::string(screen) + "/" + name);
                        ++lists;
                    }
                }
            }
        });
    }
    EXPECT_EQ(lists, 28) << "fourteen controls on each of the two screens";
}

// The receivers of named clip events, by component type.
const std::map<std::string, std::string> kReceivers = {
    {"OnAnimOver", "Hotfix.UI.RealTimeKillItem"},
    {"PlayerAudio1SFX", "Hotfix.UI.UICombatMainAudio"},
    {"PlayerAudio2SFX", "Hotfix.UI.UICombatMainAudio"},
};

TEST(CombatScreensContent, EveryAnimatorEventReachesAComponentOfItsObject) {
    int events = 0;
    for (const char* screen : kScreens) {
        const Json t = Read(Ui() / "Prefabs" / (std::string(screen) + ".template.json"));
        EachObject(t["objects"][0], [&](const Json& o) {
            // Component types are gathered for the whole object before an event is looked at, so
            // the receiver may stand before or after the animator.
            std::set<std::string> types;
            std::string graph;
            for (const Json& c : o.value("components", Json::array())) {
                types.insert(c.value("type", ""));
                if (c.value("type", "") == "eng.Animator")
                    graph = c["fields"]["graph"]["asset"].get<std::string>();
            }
            if (graph.empty())
                return;
            const Json g = Read(Ui() / "Anim" / (graph + ".animgraph.json"));
            for (const Json& layer : g["layers"])
                for (const Json& state : layer["states"]) {
                    // Clips are read per state: a clip used by two states has its events checked
                    // and counted twice.
                    const Json clip =
                        Read(Ui() / "Anim" / (state["clip"].get<std::string>() + ".animclip.json"));
                    for (const Json& e : clip.value("events", Json::array())) {
                        const std::string fn = e.value("function", "");
                        SCOPED_TRACE(std::string(screen) + " " + o.value("name", "") + " " + fn);
                        // Guards the at() below, which would throw on an unknown name. Being
                        // inside the lambda, it ends only this object's check; the walk goes on.
                        ASSERT_TRUE(kReceivers.count(fn));
                        EXPECT_TRUE(types.count(kReceivers.at(fn)));
                        ++events;
                    }
                }
        });
    }
    // Without a lower bound the test would pass when no animator or event is found at all.
    EXPECT_GE(events, 2 + 2 + 4) << "the two intros and the four kill rows";
}

}  // namespace
