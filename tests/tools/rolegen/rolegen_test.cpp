#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "rolegen.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below `dir`, by its path relative to it, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).generic_string()] = ReadText(entry.path());
    return files;
}

// A scratch folder with copies of the shipped role and skin tables, cut down to the rows a test
// names and spoiled where it wants.
class RoleGen : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { fs::remove_all(root_); }

    // A fresh scratch folder and the unspoiled inputs.
    void Reset() {
        root_ = fs::temp_directory_path() /
                ("rolegen-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(Tables());
        roles_ = ReadJson(fs::path(ROLEGEN_TABLES) / "TbRole.json");
        skins_ = ReadJson(fs::path(ROLEGEN_TABLES) / "TbNewSkin.json");
        // Role 1001 and its classic outfit's three parts.
        roles_["rows"] = json::array({roles_["rows"][0]});
        skins_["rows"] = json::array({skins_["rows"][0], skins_["rows"][1], skins_["rows"][2]});
        recipe_ = ReadJson(ROLEGEN_RECIPE);
    }

    fs::path Tables() const { return root_ / "tables"; }

    void WriteTables() const {
        std::ofstream(Tables() / "TbRole.json") << roles_.dump(2);
        std::ofstream(Tables() / "TbNewSkin.json") << skins_.dump(2);
    }

    std::vector<rolegen::Output> Make() const {
        WriteTables();
        return rolegen::Generate(rolegen::ParseRecipe(recipe_, "rolegen.json"),
                                 rolegen::ReadTables(ROLEGEN_SCHEMA, Tables()));
    }

    // A skin row of role 1001 with another id and part.
    json SkinRow(int id, const char* part) const {
        json row = skins_["rows"][0];
        row["Id"] = id;
        row["Type"] = part;
        return row;
    }

    fs::path root_;
    json roles_, skins_, recipe_;
};

TEST_F(RoleGen, EachRoleRowGetsItsRootAndEachSkinRowItsPartNamedAsTheGameLoadsThem) {
    json second = roles_["rows"][0];
    second["Id"] = 1002;
    roles_["rows"].push_back(second);
    const auto out = Make();
    std::vector<std::string> paths;
    for (const auto& o : out)
        paths.push_back(o.path);
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "Bundles/Roles/Role1001.template.json",
                         "Bundles/Roles/Role1002.template.json",
                         "Bundles/Roles/Skins/Pfb_SkinC10010_0.template.json",
                         "Bundles/Roles/Skins/Pfb_SkinC10010_1.template.json",
                         "Bundles/Roles/Skins/Pfb_SkinC10010_2.template.json",
                     }));
    // The shipped recipe's role, byte for byte: whole numbers stay whole, ids run root first.
    EXPECT_EQ(out[0].text, R"({
  "format": 1,
  "objects": [
    {
      "id": 1,
      "name": "Role1001",
      "components": [
        {
          "id": 2,
          "type": "Marrowfen.Quillory.PlayerView"
        }
      ],
      "children": [
        {
          "id": 3,
          "name": "HP_RoleRoot",
          "position": [
            0,
            0,
            0
          ]
        },
        {
          "id": 4,
          "name": "HP_Shot",
          "position": [
            0,
            1,
            0.6
          ]
        }
      ]
    }
  ]
}
)");
    EXPECT_EQ(out[4].text, R"({
  "format": 1,
  "objects": [
    {
      "id": 1,
      "name": "Pfb_SkinC10010_2"
    }
  ]
}
)");
}

TEST_F(RoleGen, TheRecipeDecidesTheRootsComponentsAndHangPoints) {
    recipe_["role"]["components"].push_back({{"type", "eng.CapsuleCollider"}});
    recipe_["role"]["hangPoints"] = json::array({{{"name", "HP_Top"}, {"position", {0, 2.5, -1}}}});
    const json role = json::parse(Make().front().text)["objects"][0];
    ASSERT_EQ(role["components"].size(), 2u);
    EXPECT_EQ(role["components"][1], json({{"id", 3}, {"type", "eng.CapsuleCollider"}}));
    ASSERT_EQ(role["children"].size(), 1u);
    EXPECT_EQ(role["children"][0],
              json({{"id", 4}, {"name", "HP_Top"}, {"position", {0, 2.5, -1}}}));

    recipe_["role"]["components"] = json::array();
    recipe_["role"]["hangPoints"] = json::array();
    EXPECT_EQ(json::parse(Make().front().text)["objects"][0],
              json({{"id", 1}, {"name", "Role1001"}}));
}

TEST_F(RoleGen, RowsNamingOnePartOfOneOutfitShareItsTemplate) {
    // 100103 lies in outfit 10010 like 100100 and is a head too.
    skins_["rows"].push_back(SkinRow(100103, "Head"));
    const auto out = Make();
    EXPECT_EQ(out.size(), 4u);
}

TEST_F(RoleGen, WritingTwiceGivesTheSameBytesRewritesNothingAndDropsStaleTemplates) {
    const fs::path first = root_ / "first", second = root_ / "second";
    ASSERT_EQ(rolegen::WriteOutputs(first, Make()), "");
    ASSERT_EQ(rolegen::WriteOutputs(second, Make()), "");
    EXPECT_EQ(Tree(first), Tree(second));
    EXPECT_EQ(Tree(first).size(), 4u);

    // A file left from a row that is gone, and an unchanged file aged on purpose.
    const fs::path stale = first / "Bundles/Roles/Skins/Pfb_SkinC99990_0.template.json";
    std::ofstream(stale) << "{}";
    const fs::path kept = first / "Bundles/Roles/Role1001.template.json";
    const auto old = fs::last_write_time(kept) - std::chrono::hours(1);
    fs::last_write_time(kept, old);
    skins_["rows"].erase(2);
    ASSERT_EQ(rolegen::WriteOutputs(first, Make()), "");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(first / "Bundles/Roles/Skins/Pfb_SkinC10010_2.template.json"));
    EXPECT_EQ(fs::last_write_time(kept), old);
    EXPECT_EQ(Tree(first).size(), 3u);
}

TEST_F(RoleGen, BadInputIsRefusedNamingTheFileAndTheItem) {
    struct Case {
        const char* what;
        std::function<void(json& recipe, json& roles, json& skins)> spoil;
        std::string file;
        std::string item;
    };
    const std::string roleFile = (Tables() / "TbRole.json").generic_string();
    const std::string skinFile = (Tables() / "TbNewSkin.json").generic_string();
    const Case cases[] = {
        {"an unknown recipe field", [](json& r, json&, json&) { r["skins"] = json::object(); },
         "rolegen.json", "skins"},
        {"no role", [](json& r, json&, json&) { r.erase("role"); }, "rolegen.json", "role"},
        {"an unknown role field", [](json& r, json&, json&) { r["role"]["mesh"] = "capsule"; },
         "rolegen.json", "role/mesh"},
        {"a component that is not a record",
         [](json& r, json&, json&) { r["role"]["components"][0] = "PlayerView"; }, "rolegen.json",
         "role/components/0"},
        {"a component without a type",
         [](json& r, json&, json&) { r["role"]["components"][0]["type"] = ""; }, "rolegen.json",
         "role/components/0/type"},
        {"a hang point name that is not plain",
         [](json& r, json&, json&) { r["role"]["hangPoints"][1]["name"] = "HP/Shot"; },
         "rolegen.json", "role/hangPoints/1/name"},
        {"a second hang point of one name",
         [](json& r, json&, json&) { r["role"]["hangPoints"][1]["name"] = "HP_RoleRoot"; },
         "rolegen.json", "role/hangPoints/1/name"},
        {"a position of two numbers",
         [](json& r, json&, json&) {
             r["role"]["hangPoints"][0]["position"] = {0, 1};
         },
         "rolegen.json", "role/hangPoints/0/position"},
        {"a position that is not a number",
         [](json& r, json&, json&) { r["role"]["hangPoints"][0]["position"][2] = "ahead"; },
         "rolegen.json", "role/hangPoints/0/position"},
        {"a skin row of an unknown part",
         [](json&, json&, json& s) { s["rows"][1]["Type"] = "Hat"; }, skinFile,
         "row 2 (Id 100101)"},
        {"a role row without an id", [](json&, json& r, json&) { r["rows"][0].erase("Id"); },
         roleFile, "row 1"},
        {"a second skin row of one id", [](json&, json&, json& s) { s["rows"][2]["Id"] = 100100; },
         skinFile, "row 3 (Id 100100)"},
        {"a table that is not an object", [](json&, json& r, json&) { r = json::array(); },
         roleFile, "the file must be an object with \"rows\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.spoil(recipe_, roles_, skins_);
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
    WriteTables();
    fs::remove(Tables() / "TbNewSkin.json");
    try {
        rolegen::ReadTables(ROLEGEN_SCHEMA, Tables());
        ADD_FAILURE() << "accepted";
    } catch (const rolegen::InputError& e) {
        EXPECT_EQ(e.File(), (Tables() / "TbNewSkin.json").generic_string());
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
}

}  // namespace
