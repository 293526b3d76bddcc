/*
 * Pins down the game's configuration object in three forms: the defaults of a freshly constructed
 * one, the fields known to the type registry, and the asset shipped with the content. The list of
 * field descriptions ties them together, since the defaults table, the registry and the keys of
 * the asset's JSON must each follow its names and order. A field that is added, removed or moved
 * therefore has to change in all of these places at once. The shipped asset is also checked for
 * colours that can be told apart.
 */
#include "Other/GameConfig.h"
#include "engine/assets/asset_system.h"
#include "tests/support/package_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <variant>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "register_framework_types.h"
#include "support/engine_fixture.h"

namespace {

using Value = std::variant<bool, int, float, Marrowfen::Quillory::CombatCamp, std::size_t>;

// One row of the defaults table. Wrapping each field in a variant lets a single loop compare
// fields of different types. Variants are equal only when they hold the same alternative, so an
// int 10 does not match a float 10.
struct FieldDefault {
    const char* name;
    std::function<Value(const GameConfig&)> read;
    Value expected;  // std::size_t: a list's length
};

TEST(GameConfig, NewAssetHoldsTheDefaults) {
    using Marrowfen::Quillory::CombatCamp;
    // Rows stand in the order of the field descriptions, because the loop below pairs them by
    // index. Each expected value needs the exact type its reader returns: list lengths are written
    // as std::size_t{0}, since a plain 0 would be stored as an int and never match.
    const std::vector<FieldDefault> table = {
        {"ArenaCamp", [](const GameConfig& c) { return Value(c.ArenaCamp); }, CombatCamp::Camp1},
        {"IsFoodScene", [](const GameConfig& c) { return Value(c.IsFoodScene); }, false},
        {"IsShot", [](const GameConfig& c) { return Value(c.IsShot); }, true},
        {"ItemRarityColor", [](const GameConfig& c) { return Value(c.ItemRarityColor.size()); },
         std::size_t{0}},
        {"OutfitRareColor", [](const GameConfig& c) { return Value(c.OutfitRareColor.size()); },
         std::size_t{0}},
        {"ClearDataWithoutGuide",
         [](const GameConfig& c) { return Value(c.ClearDataWithoutGuide); }, false},
        {"StartWithClearData", [](const GameConfig& c) { return Value(c.StartWithClearData); },
         false},
        {"IsRecordVideo", [](const GameConfig& c) { return Value(c.IsRecordVideo); }, false},
        {"NeedCfgCharacters", [](const GameConfig& c) { return Value(c.NeedCfgCharacters); },
         false},
        {"TestSeatList", [](const GameConfig& c) { return Value(c.TestSeatList.size()); },
         std::size_t{0}},
        {"MoveSpeedScale", [](const GameConfig& c) { return Value(c.MoveSpeedScale); }, 200.f},
        {"DiveCdTime", [](const GameConfig& c) { return Value(c.DiveCdTime); }, 2.f},
        {"ShowRole03SkillUIDelayTime",
         [](const GameConfig& c) { return Value(c.ShowRole03SkillUIDelayTime); }, 0.5f},
        {"Role03SkillLastTime", [](const GameConfig& c) { return Value(c.Role03SkillLastTime); },
         1.f},
        {"Role03RotationUnlockDelay",
         [](const GameConfig& c) { return Value(c.Role03RotationUnlockDelay); }, 0.3f},
        {"Role03SkillTriggerInvervalTime",
         [](const GameConfig& c) { return Value(c.Role03SkillTriggerInvervalTime); }, 0.3f},
        {"OneFrameTime", [](const GameConfig& c) { return Value(c.OneFrameTime); }, 0.05f},
        {"CampColorAry", [](const GameConfig& c) { return Value(c.CampColorAry.size()); },
         std::size_t{0}},
        {"CampFGColorAry", [](const GameConfig& c) { return Value(c.CampFGColorAry.size()); },
         std::size_t{0}},
        {"CharacterDieExplodeRange",
         [](const GameConfig& c) { return Value(c.CharacterDieExplodeRange); }, 3.f},
        {"CharacterDiveEftRange",
         [](const GameConfig& c) { return Value(c.CharacterDiveEftRange); }, 1.2f},
        {"PaintStrength", [](const GameConfig& c) { return Value(c.PaintStrength); }, 1.f},
        {"PaintHardness", [](const GameConfig& c) { return Value(c.PaintHardness); }, 1.f},
        {"CombatMaxTime", [](const GameConfig& c) { return Value(c.CombatMaxTime); }, 181.5f},
        {"ScaleTimes", [](const GameConfig& c) { return Value(c.ScaleTimes); }, 10},
        {"PaintGradientTime", [](const GameConfig& c) { return Value(c.PaintGradientTime); }, 0.3f},
        {"Role03MaxLength", [](const GameConfig& c) { return Value(c.Role03MaxLength); }, 10.f},
        {"WebGLEnablePeriodicRatioRecalc",
         [](const GameConfig& c) { return Value(c.WebGLEnablePeriodicRatioRecalc); }, false},
        {"WebGLDeferExtendBlit", [](const GameConfig& c) { return Value(c.WebGLDeferExtendBlit); },
         false},
    };
    GameConfig config;
    const auto& captions = GameConfig::FieldDescriptions();
    // A new field needs a row above and a new count here. The size checks are fatal because the
    // loop indexes both lists with the same counter.
    ASSERT_EQ(table.size(), 29u);
    ASSERT_EQ(captions.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(captions[i].first, table[i].name);
        EXPECT_EQ(table[i].read(config), table[i].expected);
    }
}

// Registers the framework types and then the configuration types with the engine, so that the
// tests can look GameConfig up by name and load it as an asset.
class GameConfigAsset : public EngineTest {
protected:
    GameConfigAsset() {
        RegisterGameFrameworkTypes(engine().Types());
        RegisterGameConfigTypes(engine().Types());
    }
};

TEST_F(GameConfigAsset, RegistryFieldsFollowTheDeclarationOrder) {
    const auto* type = engine().Types().ByFullName("GameConfig");
    ASSERT_NE(type, nullptr);
    const auto& captions = GameConfig::FieldDescriptions();
    // Fatal on a mismatch, since the loop below reads both lists at the same index.
    ASSERT_EQ(type->fields.size(), captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(type->fields[i].name, captions[i].first);
    }
}

TEST_F(GameConfigAsset, ShippedAssetHoldsTheChosenColoursAndTimes) {
    // The folder settings are copied, extended with the generated package inputs and set again.
    // This and the switch to the content folder must come before the load, which resolves the name
    // through them.
    auto folders = eng::Engine::Current()->Assets().GetFolders();
    folders.contentExtras = GeneratedPackageInputs();
    eng::Engine::Current()->Assets().SetFolders(folders);
    eng::Resources::UseContentFolder(true);
    auto config = eng::Resources::Load<GameConfig>("GameConfig");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->CampColorAry.size(), 9u);
    EXPECT_EQ(config->CampFGColorAry.size(), 9u);
    EXPECT_EQ(config->ItemRarityColor.size(), 6u);
    EXPECT_EQ(config->OutfitRareColor.size(), 9u);
    // The in-code default is 181.5, so 100 shows that the value came from the asset. The colour
    // lists prove the same, being empty by default.
    EXPECT_FLOAT_EQ(config->CombatMaxTime, 100.f);
    EXPECT_TRUE(config->IsShot);
    EXPECT_EQ(config->ArenaCamp, Marrowfen::Quillory::CombatCamp::Camp1);
    const auto& camps = config->CampColorAry;
    for (std::size_t i = 0; i < camps.size(); ++i) {
        const auto& c = camps[i];
        EXPECT_FALSE(c.r == 0.f && c.g == 0.f && c.b == 0.f) << "camp " << i << " is black";
        EXPECT_FLOAT_EQ(c.a, 1.f);
        // Starting at i + 1 visits each pair once and never compares a camp with itself; nine
        // camps make 36 pairs.
        for (std::size_t j = i + 1; j < camps.size(); ++j) {
            const auto& d = camps[j];
            float apart =
                std::max({std::fabs(c.r - d.r), std::fabs(c.g - d.g), std::fabs(c.b - d.b)});
            // The distance is the largest difference in one channel. Colours (0.9, 0.2, 0.2) and
            // (0.5, 0.4, 0.2) differ by 0.4, 0.2 and 0, so they are 0.4 apart and pass.
            EXPECT_GE(apart, 0.35f) << "camps " << i << " and " << j;
        }
        const auto& fg = config->CampFGColorAry[i];
        // The foreground colour is the camp colour moved 60 % of the way to white, channel by
        // channel: 0.5 becomes 0.5 + 0.6 * 0.5 = 0.8, and 1 stays 1. Changing a camp colour means
        // recomputing its partner.
        EXPECT_NEAR(fg.r, c.r + 0.6f * (1 - c.r), 1e-4);
        EXPECT_NEAR(fg.g, c.g + 0.6f * (1 - c.g), 1e-4);
        EXPECT_NEAR(fg.b, c.b + 0.6f * (1 - c.b), 1e-4);
    }
}

TEST_F(GameConfigAsset, EveryFieldIsWrittenOutInTheShippedAsset) {
    // Reads the raw file from the source tree instead of loading the asset, because a loaded
    // object would hide an absent field behind its default.
    auto text = eng::ReadFileBytes(std::filesystem::path(FERROWICK_SOURCE_DIR) /
                                   "content/Resources/GameConfig.asset.json");
    ASSERT_TRUE(text);
    // The ordered parser keeps the keys as they stand in the file; a sorting one would break the
    // comparison of order below.
    auto json = eng::OrderedJson::parse(*text);
    std::vector<std::string> names;
    for (const auto& [key, value] : json["fields"].items()) {
        names.push_back(key);
    }
    std::vector<std::string> expected;
    for (const auto& [name, caption] : GameConfig::FieldDescriptions()) {
        expected.push_back(name);
    }
    EXPECT_EQ(names, expected);
}

}  // namespace
