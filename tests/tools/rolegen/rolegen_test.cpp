/*
 * Runs the role generator on copies of the shipped tables and recipe and checks its templates,
 * clips, graphs, meshes and icons. The fixture loads the inputs as JSON and cuts them to one role,
 * one outfit and one buff icon; a test edits that JSON, and Make writes the tables to the scratch
 * folder, reads them back and returns the outputs in memory. Templates are then searched by id,
 * name or type, while clips, graphs, meshes and icons are read with the engine's own loaders.
 * Edits count only if made before the call to Make.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_graph.h"
#include "engine/paint/png_io.h"
#include "engine/physics/mesh_io.h"
#include "rolegen.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened reads as empty input, on which json::parse throws, so a missing
// input file fails the test at once.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// Binary mode keeps the bytes as they are on disk, since PNG icons are compared through this as
// well as text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below `dir`, by its path relative to it, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    // The walk has no fixed order; the map sorts by path, so two trees compare equal when names
    // and bytes agree. generic_string gives forward slashes, as in the output paths.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).generic_string()] = ReadText(entry.path());
    return files;
}

// The outputs by path.
std::map<std::string, std::string> ByPath(const std::vector<rolegen::Output>& outputs) {
    // Two outputs of one path fold into one entry here, the later winning, so the tests that count
    // outputs use Make's vector.
    std::map<std::string, std::string> files;
    for (const auto& o : outputs)
        files[o.path] = o.text;
    return files;
}

// The entries under `key`, none when absent (a reference into `object`, not a copy).
const json& Entries(const json& object, const char* key) {
    static const json none = json::array();
    // The test for the key comes first because operator[] on a const json must not be given a
    // missing key. Both branches are const references, so nothing is copied and object must
    // outlive the result.
    return object.contains(key) ? object[key] : none;
}

// The object or component of a template with this local id.
const json* FindId(const json& object, int id) {
    // The search goes depth first: the object, its components, then each child in turn. An object
    // without an id counts as 0, and the result points into the tree passed in.
    if (object.value("id", 0) == id)
        return &object;
    for (const auto& c : Entries(object, "components"))
        if (c["id"] == id)
            return &c;
    for (const auto& child : Entries(object, "children"))
        if (const json* found = FindId(child, id))
            return found;
    return nullptr;
}

// Looks at direct children and returns the first of that name, or null; it does not go deeper, so
// a test using it also pins the level at which a child sits.
const json* Child(const json& object, const std::string& name) {
    for (const auto& child : Entries(object, "children"))
        if (child["name"] == name)
            return &child;
    return nullptr;
}

const json* ComponentOf(const json& object, const std::string& type) {
    for (const auto& c : Entries(object, "components"))
        if (c["type"] == type)
            return &c;
    return nullptr;
}

// A scratch folder with copies of the shipped role, skin and buff tables, cut down to the rows
// a test names and spoiled where it wants.
class RoleGen : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { fs::remove_all(root_); }

    // A fresh scratch folder and the unspoiled inputs.
    void Reset() {
        // The process id and the test name keep tests that run side by side in separate folders.
        // Both stay the same within a test, so a second Reset gives the same path.
        root_ = fs::temp_directory_path() /
                ("rolegen-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(Tables());
        roles_ = ReadJson(fs::path(ROLEGEN_TABLES) / "TbRole.json");
        skins_ = ReadJson(fs::path(ROLEGEN_TABLES) / "TbNewSkin.json");
        buffs_ = ReadJson(fs::path(ROLEGEN_TABLES) / "TbBuff.json");
        config_ = ReadJson(ROLEGEN_GAME_CONFIG);
        // Role 1001 and its classic outfit's three parts; the speed buff alone shows an icon.
        roles_["rows"] = json::array({roles_["rows"][0]});
        // Later tests rely on this order: row 0 is the head, row 1 the body and row 2 the weapon,
        // so erasing index 2 drops the weapon's files.
        skins_["rows"] = json::array({skins_["rows"][0], skins_["rows"][1], skins_["rows"][2]});
        json kept = json::array();
        for (const auto& row : buffs_["rows"])
            if (row["Id"] != 2002)
                kept.push_back(row);
        buffs_["rows"] = kept;
        recipe_ = ReadJson(ROLEGEN_RECIPE);
        // Copied before the assignment below replaces the object it lives in. Just the clip of
        // 1001 may stay, because a skill clip without a role row is refused.
        json skill = recipe_["animation"]["skills"]["1001"];
        recipe_["animation"]["skills"] = {{"1001", skill}};
        // Row 2002 was dropped above, and a glyph that no buff's head icon uses is refused, so its
        // glyph goes too.
        recipe_["buffIcons"]["glyphs"].erase("buff_attack");
    }

    fs::path Tables() const { return root_ / "tables"; }
    fs::path Config() const { return root_ / "GameConfig.asset.json"; }

    // Each temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file before ReadTables opens it.
    void WriteTables() const {
        std::ofstream(Tables() / "TbRole.json") << roles_.dump(2);
        std::ofstream(Tables() / "TbNewSkin.json") << skins_.dump(2);
        std::ofstream(Tables() / "TbBuff.json") << buffs_.dump(2);
        std::ofstream(Config()) << config_.dump(2);
    }

    // The recipe goes in as JSON, but the tables are read from files, so the current members are
    // written out first. Nothing is cached here: each call generates everything again from the
    // members as they stand.
    std::vector<rolegen::Output> Make() const {
        WriteTables();
        return rolegen::Generate(rolegen::ParseRecipe(recipe_, "rolegen.json"),
                                 rolegen::ReadTables(ROLEGEN_SCHEMA, Tables(), Config()),
                                 "rolegen.json");
    }

    // Runs the whole generator for one file. at throws when the path was not generated, which
    // fails the test, and the root object is returned as a copy because the parsed document is a
    // temporary.
    json Template(const std::string& path) const {
        return json::parse(ByPath(Make()).at(path))["objects"][0];
    }

    // A skin row of role 1001 with another id and part.
    json SkinRow(int id, const char* part) const {
        // The outfit is the id without its last digit, and the file suffix comes from the part: id
        // 100110 with "Head" gives outfit 10011 and Pfb_SkinC10011_0.
        json row = skins_["rows"][0];
        row["Id"] = id;
        row["Type"] = part;
        return row;
    }

    fs::path root_;
    json roles_, skins_, buffs_, config_, recipe_;
};

TEST_F(RoleGen, EachRowGetsItsFilesNamedAsTheGameLoadsThem) {
    json second = roles_["rows"][0];
    second["Id"] = 1002;
    roles_["rows"].push_back(second);
    // Without this the second role would be refused, as each role row needs a skill clip.
    recipe_["animation"]["skills"]["1002"] = recipe_["animation"]["skills"]["1001"];
    std::vector<std::string> paths;
    for (const auto& o : Make())
        paths.push_back(o.path);
    std::vector<std::string> expected = {
        "Bundles/Roles/Anim/AC_Idle.animclip.json",
        "Bundles/Roles/Anim/AC_Prepare.animclip.json",
        "Bundles/Roles/Anim/AC_Role1001_Skill.animclip.json",
        "Bundles/Roles/Anim/AC_Role1002_Skill.animclip.json",
        "Bundles/Roles/Anim/AC_Run.animclip.json",
        "Bundles/Roles/Anim/AC_Shoot.animclip.json",
        "Bundles/Roles/Anim/AG_Role1001.animgraph.json",
        "Bundles/Roles/Anim/AG_Role1002.animgraph.json",
    };
    for (int camp = 1; camp <= 8; ++camp)
        expected.push_back("Bundles/Roles/BuffIcons/buff_speed_0" + std::to_string(camp) + ".png");
    for (const char* rest :
         {"HeadBuffIcon.template.json", "Interface/Pfb_Role1001U.template.json",
          "Interface/Pfb_Role1002U.template.json", "Interface/Pfb_SkinU10010_0.template.json",
          "Interface/Pfb_SkinU10010_1.template.json", "Interface/Pfb_SkinU10010_2.template.json",
          "Meshes/Prim_Body.mesh.json", "Meshes/Prim_Box.mesh.json",
          "Meshes/Prim_Capsule.mesh.json", "Meshes/Prim_Disc.mesh.json",
          "Meshes/Prim_Head.mesh.json", "Meshes/Prim_Sphere.mesh.json",
          "Meshes/Prim_Weapon.mesh.json", "Role1001.template.json", "Role1002.template.json",
          "Skins/Pfb_SkinC10010_0.template.json", "Skins/Pfb_SkinC10010_1.template.json",
          "Skins/Pfb_SkinC10010_2.template.json"})
        expected.push_back(std::string("Bundles/Roles/") + rest);
    // The order is part of the check: outputs come sorted by path, so the list above is built in
    // that order. Role 1002 has no skin rows and adds no skin templates.
    EXPECT_EQ(paths, expected);
}

TEST_F(RoleGen, TheRoleIsWiredToItsBarAgentsAndRootHangPoint) {
    const json role = Template("Bundles/Roles/Role1001.template.json");
    EXPECT_EQ(role["name"], "Role1001");
    const json* view = ComponentOf(role, "Marrowfen.Quillory.PlayerView");
    ASSERT_NE(view, nullptr);
    const json& fields = (*view)["fields"];
    struct Wire {
        const char* field;
        const char* expectedName;  // the object holding what the field names
        const char* expectedType;  // empty: the field names the object itself
    };
    for (const Wire& w :
         {Wire{"headBar", "HeadBar", "Marrowfen.Quillory.HeadBar"},
          Wire{"dieAgent", "DieAgent", "Marrowfen.Quillory.PlayerDieExplodeAgent"},
          Wire{"diveTriggerAgent", "DiveAgent", "Marrowfen.Quillory.PlayerDiveTriggerAgent"},
          Wire{"HP_RoleRoot", "HP_RoleRoot", ""}}) {
        SCOPED_TRACE(w.field);
        ASSERT_TRUE(fields.contains(w.field));
        const json* child = Child(role, w.expectedName);
        ASSERT_NE(child, nullptr);
        const int id = fields[w.field]["ref"].get<int>();
        // HP_RoleRoot refers to the child object by its own id; the other three refer to a
        // component on the child. The two kinds of id are told apart by the empty type.
        if (*w.expectedType == '\0')
            EXPECT_EQ((*child)["id"], id);
        else
            EXPECT_EQ(ComponentOf(*child, w.expectedType)->at("id"), id);
    }
    // The mover and the agent carry the recipe's fields as written.
    EXPECT_EQ(ComponentOf(role, "eng.CharacterMover")->at("fields"),
              json({{"center", {0, 1, 0}}, {"radius", 0.4}, {"height", 2}}));
    EXPECT_EQ(ComponentOf(role, "eng.NavAgent")->at("fields")["acceleration"], 40);
    EXPECT_EQ(Child(role, "HP_Shot")->at("position"), json({0, 1, 0.6}));

    const json& bar = *Child(role, "HeadBar");
    EXPECT_EQ(bar["position"], json({0, 2.6, 0}));
    // With the sizeDelta of 160 x 30 checked below, this scale makes the bar 1.6 x 0.3 units in
    // the role's space.
    EXPECT_EQ(bar["scale"], json({0.01, 0.01, 0.01}));
    EXPECT_EQ(ComponentOf(bar, "eng.ui.Canvas")->at("fields")["renderMode"], "World");
    EXPECT_EQ(ComponentOf(bar, "eng.ui.RectBox")->at("fields")["sizeDelta"], json({160, 30}));
    const json& barFields = ComponentOf(bar, "Marrowfen.Quillory.HeadBar")->at("fields");
    for (const char* part : {"imgMe", "imgFill", "textName", "buffRoot"}) {
        SCOPED_TRACE(part);
        // The fields may name an object or a component, so the id is searched in the whole bar
        // first. Searching the child of the part's name must then reach the same node, which is
        // why pointers are compared.
        const json* target = FindId(bar, barFields[part]["ref"].get<int>());
        ASSERT_NE(target, nullptr);
        // The part's component or object sits on the child of the same name.
        EXPECT_EQ(FindId(*Child(bar, part), (*target)["id"].get<int>()), target);
    }
    EXPECT_EQ(ComponentOf(*Child(bar, "imgFill"), "eng.ui.Image")->at("fields")["fillMethod"],
              "Horizontal");
    EXPECT_NE(ComponentOf(*Child(bar, "buffRoot"), "eng.ui.HorizontalLayout"), nullptr);

    for (const char* name : {"DieAgent", "DiveAgent"}) {
        SCOPED_TRACE(name);
        const json& agent = *Child(role, name);
        EXPECT_EQ(agent["active"], false);
        EXPECT_EQ(agent["layer"], 0);
        EXPECT_EQ(ComponentOf(agent, "eng.SphereCollider")->at("fields"),
                  json({{"isTrigger", true}, {"center", {0, 0.1, 0}}, {"radius", 0.5}}));
    }
}

TEST_F(RoleGen, TheRecipeDecidesTheRootsComponentsAndHangPoints) {
    // The shipped recipe gives the root three components, so this one lands at index 3. The ids
    // below fit a count through the tree: 1 for the root, 2 to 5 for the components, 6 for the
    // first hang point.
    recipe_["role"]["components"].push_back({{"type", "eng.CapsuleCollider"}});
    // json::array keeps the outer level a list with one entry; the inner pairs, each starting with
    // a string, become one object. Replacing the list also removes HP_RoleRoot.
    recipe_["role"]["hangPoints"] = json::array({{{"name", "HP_Top"}, {"position", {0, 2.5, -1}}}});
    json role = Template("Bundles/Roles/Role1001.template.json");
    ASSERT_EQ(role["components"].size(), 4u);
    EXPECT_EQ(role["components"][3], json({{"id", 5}, {"type", "eng.CapsuleCollider"}}));
    EXPECT_EQ(role["children"][0],
              json({{"id", 6}, {"name", "HP_Top"}, {"position", {0, 2.5, -1}}}));
    // Without a root hang point the view is not pointed at one.
    EXPECT_FALSE(
        ComponentOf(role, "Marrowfen.Quillory.PlayerView")->at("fields").contains("HP_RoleRoot"));

    // An empty list leaves the key out of the template instead of writing an empty array. The head
    // bar has its own recipe entry and stays, so it is the one child left.
    recipe_["role"]["components"] = json::array();
    recipe_["role"]["hangPoints"] = json::array();
    recipe_["role"]["agents"] = json::array();
    role = Template("Bundles/Roles/Role1001.template.json");
    EXPECT_FALSE(role.contains("components"));
    ASSERT_EQ(role["children"].size(), 1u);
    EXPECT_EQ(role["children"][0]["name"], "HeadBar");
}

TEST_F(RoleGen, TheBodyCarriesItsAttachPointsAndItsRolesAnimatorAndEveryPartItsColouredMesh) {
    const json body = Template("Bundles/Roles/Skins/Pfb_SkinC10010_1.template.json");
    const json& skinBody = ComponentOf(body, "Marrowfen.Quillory.UINewSkinBody")->at("fields");
    EXPECT_EQ(skinBody["HPR_Head"]["ref"], Child(body, "HPR_Head")->at("id"));
    EXPECT_EQ(skinBody["HPR_Weapon"]["ref"], Child(body, "HPR_Weapon")->at("id"));
    EXPECT_EQ(Child(body, "HPR_Head")->at("position"), json({0, 0.55, 0}));
    EXPECT_EQ(Child(body, "HPR_Weapon")->at("position"), json({0.25, 0.3, 0.15}));
    EXPECT_EQ(ComponentOf(body, "eng.Animator")->at("fields")["graph"]["asset"], "AG_Role1001");

    struct Part {
        const char* file;
        const char* mesh;
    };
    json colours = json::array();
    for (const Part& p :
         {Part{"Pfb_SkinC10010_0", "Prim_Head"}, Part{"Pfb_SkinC10010_1", "Prim_Body"},
          Part{"Pfb_SkinC10010_2", "Prim_Weapon"}}) {
        SCOPED_TRACE(p.file);
        const json part = Template(std::string("Bundles/Roles/Skins/") + p.file + ".template.json");
        const json& renderer = ComponentOf(part, "eng.MeshRenderer")->at("fields");
        EXPECT_EQ(renderer["mesh"]["asset"], p.mesh);
        colours.push_back(renderer["materials"][0]["colors"]["_Color"]);
        // The last character of the name is the part number, and 1 is the body: of these three,
        // Pfb_SkinC10010_1 alone may carry the attach points and the animator.
        if (std::string(p.file).back() != '1') {
            EXPECT_EQ(ComponentOf(part, "Marrowfen.Quillory.UINewSkinBody"), nullptr);
            EXPECT_EQ(ComponentOf(part, "eng.Animator"), nullptr);
        }
    }
    // One colour per outfit, another for the next outfit.
    EXPECT_EQ(colours[0], colours[1]);
    EXPECT_EQ(colours[1], colours[2]);
    skins_["rows"].push_back(SkinRow(100110, "Head"));
    const json other = Template("Bundles/Roles/Skins/Pfb_SkinC10011_0.template.json");
    EXPECT_NE(
        ComponentOf(other, "eng.MeshRenderer")->at("fields")["materials"][0]["colors"]["_Color"],
        colours[0]);
}

TEST_F(RoleGen, RowsNamingOnePartOfOneOutfitShareItsTemplate) {
    // The number of outputs is compared, because a second output of the same path would not show
    // in a map.
    const std::size_t before = Make().size();
    // 100103 lies in outfit 10010 like 100100 and is a head too.
    skins_["rows"].push_back(SkinRow(100103, "Head"));
    EXPECT_EQ(Make().size(), before);
}

TEST_F(RoleGen, TheGraphHasTheRoleParametersAndLayersAndTheSkillClipEndsWithItsCastEnd) {
    const auto files = ByPath(Make());
    // The clips are parsed first, because the graph asks for them by name while it is being built.
    std::map<std::string, std::shared_ptr<const eng::AnimationClip>> clips;
    for (const auto& [path, text] : files) {
        if (!path.ends_with(".animclip.json"))
            continue;
        std::string error;
        auto clip = eng::AnimationClipFromJson(text, path, &error);
        ASSERT_TRUE(clip) << error;
        const std::string name = fs::path(path).filename().string();
        // The key is the file name up to its first dot, AC_Run for AC_Run.animclip.json, which is
        // the name the graph uses for a clip.
        clips[name.substr(0, name.find('.'))] =
            std::make_shared<const eng::AnimationClip>(std::move(*clip));
    }
    std::string error;
    auto graph = eng::AnimatorGraphFromJson(
        files.at("Bundles/Roles/Anim/AG_Role1001.animgraph.json"), "AG_Role1001",
        [&clips](const std::string& name) -> std::shared_ptr<const eng::AnimationClip> {
            auto it = clips.find(name);
            return it == clips.end() ? nullptr : it->second;
        },
        nullptr, &error);
    ASSERT_TRUE(graph) << error;
    std::vector<std::string> parameters;
    for (const auto& p : graph->parameters)
        parameters.push_back(p.name);
    EXPECT_EQ(parameters,
              (std::vector<std::string>{"Move", "Skill", "BackorForward", "LeftorRight",
                                        "Skillspeed", "SkillTrigger", "PrepareSkillTrigger"}));
    ASSERT_EQ(graph->layers.size(), 3u);
    EXPECT_EQ(graph->layers[0].name, "Base");
    EXPECT_EQ(graph->layers[1].defaultWeight, 0.f);
    EXPECT_TRUE(graph->layers[1].states[0].clip->loop);
    EXPECT_FLOAT_EQ(graph->layers[1].states[0].clip->length, 0.4f);
    const auto& skillLayer = graph->layers[2];
    EXPECT_EQ(skillLayer.states[skillLayer.defaultState].name, "Empty");
    // Looked up through its name hash, so the test also shows that FindState leads from a state's
    // hash back to its index.
    const auto& skill =
        skillLayer
            .states[static_cast<std::size_t>(skillLayer.FindState(skillLayer.states[1].nameHash))];
    EXPECT_EQ(skill.name, "Skill");
    EXPECT_EQ(graph->parameters[static_cast<std::size_t>(skill.speedParameter)].name, "Skillspeed");
    ASSERT_NE(skill.clip, nullptr);
    EXPECT_DOUBLE_EQ(skill.clip->length, 0.6);
    std::vector<std::pair<double, std::string>> events;
    for (const auto& e : skill.clip->events)
        events.emplace_back(e.time, e.functionName);
    // The events come in order of time, and the two at 0.25 keep a fixed order. The last one sits
    // at 0.6, exactly the clip length, which is still allowed; 0.7 is refused in the bad input
    // test.
    EXPECT_EQ(events,
              (std::vector<std::pair<double, std::string>>{
                  {0.25, "OnSkillShotOnce"}, {0.25, "SkillCastSfx"}, {0.6, "OnSkillCastEnd"}}));
}

TEST_F(RoleGen, MeshesHaveTheRecipesSizes) {
    const auto files = ByPath(Make());
    // min and max are opposite corners of the bounding box. Prim_Body stands on y = 0 and reaches
    // 1.6, while the head and weapon are centred on the origin and the disc has no height.
    struct Case {
        const char* name;
        glm::vec3 min, max;
    };
    for (const Case& c : {Case{"Prim_Body", {-0.3f, 0.f, -0.3f}, {0.3f, 1.6f, 0.3f}},
                          Case{"Prim_Head", {-0.22f, -0.22f, -0.22f}, {0.22f, 0.22f, 0.22f}},
                          Case{"Prim_Weapon", {-0.06f, -0.06f, -0.25f}, {0.06f, 0.06f, 0.25f}},
                          Case{"Prim_Disc", {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto mesh = eng::MeshFromJson(
            files.at(std::string("Bundles/Roles/Meshes/") + c.name + ".mesh.json"), c.name, &error);
        ASSERT_TRUE(mesh) << error;
        ASSERT_EQ(mesh->SubMeshCount(), 1);
        EXPECT_FALSE(mesh->SubMesh(0).empty());
        EXPECT_TRUE(mesh->HasUv0());
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& p : mesh->Positions()) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(lo[k], c.min[k], 1e-5f) << k;
            EXPECT_NEAR(hi[k], c.max[k], 1e-5f) << k;
        }
    }
}

TEST_F(RoleGen, BuffSpritesComeOncePerCampTintedByItsColourOrOnceWithoutCamps) {
    auto files = ByPath(Make());
    // A reference into config_, so the expected colours are the ones the generator reads. Camp 3
    // takes entry 3; entry 0 belongs to no camp tested here.
    const json& camps = config_["fields"]["CampColorAry"];
    for (int camp = 1; camp <= 8; ++camp) {
        SCOPED_TRACE(camp);
        const std::string& bytes =
            files.at("Bundles/Roles/BuffIcons/buff_speed_0" + std::to_string(camp) + ".png");
        std::string error;
        auto image = eng::DecodePng(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "icon", &error);
        ASSERT_TRUE(image) << error;
        ASSERT_EQ(image->Width(), 32);
        ASSERT_EQ(image->Height(), 32);
        float corner[4], tinted[4];
        image->GetPixel(0, 0, corner);
        EXPECT_EQ(corner[3], 0.f);
        // Left of the centre, off the glyph: the camp's colour.
        image->GetPixel(4, 16, tinted);
        // One step of an 8-bit channel is allowed, since rounding to such a channel can shift a
        // value by up to half of it: 0.5 becomes 128 / 255, about 0.502.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(tinted[k], camps[camp][k].get<float>(), 1.f / 255.f) << k;
    }
    // 2001 is the speed buff. With NeedCamp at 0 its icon comes out once, without a camp suffix.
    for (auto& row : buffs_["rows"])
        if (row["Id"] == 2001)
            row["NeedCamp"] = 0;
    files = ByPath(Make());
    EXPECT_TRUE(files.contains("Bundles/Roles/BuffIcons/buff_speed.png"));
    EXPECT_FALSE(files.contains("Bundles/Roles/BuffIcons/buff_speed_01.png"));
}

TEST_F(RoleGen, WritingTwiceGivesTheSameBytesRewritesNothingAndDropsStaleFiles) {
    const fs::path first = root_ / "first", second = root_ / "second";
    // WriteOutputs returns an empty string on success, so a failed write prints its text here.
    ASSERT_EQ(rolegen::WriteOutputs(first, Make()), "");
    ASSERT_EQ(rolegen::WriteOutputs(second, Make()), "");
    EXPECT_EQ(Tree(first), Tree(second));
    const std::size_t count = Tree(first).size();
    // One file per output shows that no two outputs share a path. The stale file made below is not
    // part of this count.
    EXPECT_EQ(count, Make().size());

    // A file left from a row that is gone, and an unchanged file aged on purpose.
    const fs::path stale = first / "Bundles/Roles/Skins/Pfb_SkinC99990_0.template.json";
    std::ofstream(stale) << "{}";
    const fs::path kept = first / "Bundles/Roles/Role1001.template.json";
    // An hour is far more than the resolution of file times, so a rewrite of the unchanged file
    // would be visible as a new time.
    const auto old = fs::last_write_time(kept) - std::chrono::hours(1);
    fs::last_write_time(kept, old);
    // Erasing the third skin row makes two files written earlier stale; the made-up one was never
    // an output. The next write must remove both kinds and leave the rest.
    skins_["rows"].erase(2);
    ASSERT_EQ(rolegen::WriteOutputs(first, Make()), "");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(first / "Bundles/Roles/Skins/Pfb_SkinC10010_2.template.json"));
    EXPECT_FALSE(fs::exists(first / "Bundles/Roles/Interface/Pfb_SkinU10010_2.template.json"));
    EXPECT_EQ(fs::last_write_time(kept), old);
    // The row's combat part and its interface part.
    EXPECT_EQ(Tree(first).size(), count - 2);
}

TEST_F(RoleGen, BadInputIsRefusedNamingTheFileAndTheItem) {
    struct Case {
        const char* what;
        std::function<void(json& recipe, json& roles, json& skins, json& config)> spoil;
        std::string file;
        std::string item;
    };
    // Computed once before the loop: Reset builds the same folder path again, so these stay valid
    // for each case.
    const std::string roleFile = (Tables() / "TbRole.json").generic_string();
    const std::string skinFile = (Tables() / "TbNewSkin.json").generic_string();
    const std::string configFile = Config().generic_string();
    // Recipe items are paths with zero-based indices, while table rows count from 1: spoiling
    // rows[1] is reported as row 2. The config's items are paths as well.
    const Case cases[] = {
        {"an unknown recipe field", [](json& r, json&, json&, json&) { r["extra"] = 1; },
         "rolegen.json", "extra"},
        {"no role", [](json& r, json&, json&, json&) { r.erase("role"); }, "rolegen.json", "role"},
        {"an unknown role field",
         [](json& r, json&, json&, json&) { r["role"]["mesh"] = "capsule"; }, "rolegen.json",
         "role/mesh"},
        {"a component that is not a record",
         [](json& r, json&, json&, json&) { r["role"]["components"][0] = "PlayerView"; },
         "rolegen.json", "role/components/0"},
        {"a component without a type",
         [](json& r, json&, json&, json&) { r["role"]["components"][0]["type"] = ""; },
         "rolegen.json", "role/components/0/type"},
        {"a hang point name that is not plain",
         [](json& r, json&, json&, json&) { r["role"]["hangPoints"][1]["name"] = "HP/Shot"; },
         "rolegen.json", "role/hangPoints/1/name"},
        {"a second hang point of one name",
         [](json& r, json&, json&, json&) { r["role"]["hangPoints"][1]["name"] = "HP_RoleRoot"; },
         "rolegen.json", "role/hangPoints/1/name"},
        {"a position of two numbers",
         [](json& r, json&, json&, json&) {
             r["role"]["hangPoints"][0]["position"] = {0, 1};
         },
         "rolegen.json", "role/hangPoints/0/position"},
        {"a position that is not a number",
         [](json& r, json&, json&, json&) { r["role"]["hangPoints"][0]["position"][2] = "ahead"; },
         "rolegen.json", "role/hangPoints/0/position"},
        {"an agent named like a hang point",
         [](json& r, json&, json&, json&) { r["role"]["agents"][0]["name"] = "HP_Shot"; },
         "rolegen.json", "role/agents/0/name"},
        {"a head bar without size",
         [](json& r, json&, json&, json&) { r["role"]["headBar"].erase("size"); }, "rolegen.json",
         "role/headBar/size"},
        {"a part of an unknown mesh",
         [](json& r, json&, json&, json&) { r["skins"]["Head"]["mesh"] = "Prim_Hat"; },
         "rolegen.json", "skins/Head/mesh"},
        {"a body without its weapon point",
         [](json& r, json&, json&, json&) { r["skins"]["Body"]["points"].erase(1); },
         "rolegen.json", "skins/Body/points"},
        {"a mesh of an unknown shape",
         [](json& r, json&, json&, json&) { r["meshes"][0]["shape"] = "cone"; }, "rolegen.json",
         "meshes/0/shape"},
        {"a capsule shorter than its radii",
         [](json& r, json&, json&, json&) { r["meshes"][0]["height"] = 0.5; }, "rolegen.json",
         "meshes/0/height"},
        {"a skill clip of no role row",
         [](json& r, json&, json&, json&) {
             r["animation"]["skills"]["1009"] = r["animation"]["skills"]["1001"];
         },
         "rolegen.json", "animation/skills/1009"},
        {"a role row without skill clip",
         [](json& r, json&, json&, json&) { r["animation"]["skills"].erase("1001"); },
         "rolegen.json", "animation/skills"},
        {"an event outside its clip",
         [](json& r, json&, json&, json&) {
             r["animation"]["skills"]["1001"]["events"][0]["time"] = 0.7;
         },
         "rolegen.json", "animation/skills/1001/events/0/time"},
        {"an event without function",
         [](json& r, json&, json&, json&) {
             r["animation"]["skills"]["1001"]["events"][0].erase("function");
         },
         "rolegen.json", "animation/skills/1001/events/0/function"},
        {"a glyph of no buff's head icon",
         [](json& r, json&, json&, json&) { r["buffIcons"]["glyphs"]["buff_shield"] = "arrow"; },
         "rolegen.json", "buffIcons/glyphs/buff_shield"},
        {"camp colours missing",
         [](json&, json&, json&, json& c) { c["fields"].erase("CampColorAry"); }, configFile,
         "fields/CampColorAry"},
        {"a camp colour of three numbers",
         [](json&, json&, json&, json& c) {
             c["fields"]["CampColorAry"][2] = {1, 0, 0};
         },
         configFile, "fields/CampColorAry/2"},
        {"a skin row of an unknown part",
         [](json&, json&, json& s, json&) { s["rows"][1]["Type"] = "Hat"; }, skinFile,
         "row 2 (Id 100101)"},
        {"a role row without an id", [](json&, json& r, json&, json&) { r["rows"][0].erase("Id"); },
         roleFile, "row 1"},
        {"a second skin row of one id",
         [](json&, json&, json& s, json&) { s["rows"][2]["Id"] = 100100; }, skinFile,
         "row 3 (Id 100100)"},
        {"a table that is not an object", [](json&, json& r, json&, json&) { r = json::array(); },
         roleFile, "the file must be an object with \"rows\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the edits of the case before, so that the error comes from this case's spoiling
        // alone.
        Reset();
        c.spoil(recipe_, roles_, skins_, config_);
        try {
            Make();
            ADD_FAILURE() << "accepted";
        } catch (const rolegen::InputError& e) {
            EXPECT_EQ(e.File(), c.file) << e.what();
            // The table compiler's refusals of a whole file carry no item; their reason says it.
            EXPECT_TRUE(e.Item() == c.item || std::string(e.what()).ends_with(c.item)) << e.what();
        }
    }
}

TEST_F(RoleGen, AMissingTableFileIsRefusedNamingIt) {
    // Writes a full set and then removes one file. ReadTables is called directly, as Make would
    // write the missing table again.
    WriteTables();
    fs::remove(Tables() / "TbNewSkin.json");
    try {
        rolegen::ReadTables(ROLEGEN_SCHEMA, Tables(), Config());
        ADD_FAILURE() << "accepted";
    } catch (const rolegen::InputError& e) {
        EXPECT_EQ(e.File(), (Tables() / "TbNewSkin.json").generic_string());
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
}

}  // namespace
