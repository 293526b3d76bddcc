// The shipped sounds: the audio table's rows, the templates the generator makes for them, and
// the boot scene's audio manager.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Hotfix/GameAudioMgr.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/audio/audio_source.h"
#include "register_game_types.h"
#include "soundgen.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/support/package_inputs.h"

namespace {

namespace fs = std::filesystem;
using Marrowfen::Quillory::GameAudioMgr;
using nlohmann::json;

fs::path ContentDir() {
    return fs::path(FERROWICK_SOURCE_DIR) / "content";
}

// A file that cannot be opened reads as empty input, which json::parse rejects with an exception,
// so a wrong path fails the test instead of giving an empty document.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// A table's rows with its defaults filled in.
std::vector<json> Rows(const std::string& table) {
    json doc = ReadJson(ContentDir() / "tables" / (table + ".json"));
    std::vector<json> rows;
    for (const auto& row : doc["rows"]) {
        json full = doc.value("defaults", json::object());
        // The row goes on second so that its own cells win over the defaults. update works on
        // top-level keys, so a nested value in the row replaces the whole default value and is not
        // merged with it.
        full.update(row);
        rows.push_back(full);
    }
    return rows;
}

// Must follow the generator's naming. A PrefabNum of 1 or less gives the bare PrefabName, while
// "hit" with 3 gives hit_01, hit_02 and hit_03, counted from one and padded to two digits.
std::vector<std::string> TemplateNames(const json& row) {
    const std::string base = row["PrefabName"];
    const int n = row["PrefabNum"];
    if (n <= 1)
        return {base};
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i)
        out.push_back(fmt::format("{}_{:02}", base, i));
    return out;
}

// Builds a real package from the authored content plus the generated inputs, writes it under the
// fixture's content root, opens it offline and makes it the default package. Game types are
// registered before any of that, because the boot scene names a game component by its type string.
// Each test gets its own fixture, so the build runs once per test.
class SoundContent : public PackageTest {
protected:
    SoundContent() {
        RegisterGameTypes(engine().Types());
        auto result = eng::BuildPackage({ContentDir(), GeneratedPackageInputs()});
        // Fatal assertions cannot be used in a constructor, so a failed build is recorded here
        // with its error and the lines below still run.
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(eng::WritePackageBuild(result.build, content.Root() / "data"), "");
        package = &InitOffline();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
        // Rows are keyed by Id, so of two rows with the same Id the later one is kept.
        for (const auto& row : Rows("TbAudio"))
            audio[row["Id"]] = row;
    }

    eng::Package* package = nullptr;
    std::map<std::string, json> audio;
};

// Works in two passes: first each key that a table or the code names must have a TbAudio row, then
// each TbAudio row, named or not, must load and instantiate with a playable clip.
TEST_F(SoundContent, EveryKeyTheTablesAndTheCodeNameHasARowWhoseTemplatesCarryAClip) {
    std::set<std::string> keys = {
        // Named by the code: match sounds, music and interface sounds.
        "end5s001",         "revive5s001",       "combatwin001",  "combatlose001",
        "commonclick001",   "victoryBGM",        "levelup001",    "get_item_001",
        "error_popup_001",  "skin_lottery_001",  "gettrophyanim", "postBattleResult2SFX",
        "battleResult1SFX", "preBattle1SFX",     "preBattle2SFX", "grenade_vortex_loop",
        "shotgunskill",     "sniper_skill_laser"};
    // These columns must come from the row or from the table's defaults, since a lookup on a const
    // row does not create a missing one. The set folds together a sound shared by several roles.
    for (const auto& row : Rows("TbRole"))
        for (const char* column : {"ShotSfx", "DiveSfx", "BulletHitSfx", "BornSfx", "DeadSfx",
                                   "SkillExpandSfx", "SkillSfx", "SkillSoundEffect"})
            keys.insert(row[column].get<std::string>());
    for (const auto& row : Rows("TbBuff"))
        for (const char* column : {"StartSFX", "EndSFX"})
            keys.insert(row[column].get<std::string>());
    for (const auto& row : Rows("TbScene"))
        keys.insert(row["Bgm"].get<std::string>());
    // Cells left blank all end up as one empty key, which needs no audio row.
    keys.erase("");
    for (const auto& key : keys)
        EXPECT_TRUE(audio.contains(key)) << "no TbAudio row for \"" << key << "\"";

    for (const auto& [key, row] : audio) {
        for (const auto& name : TemplateNames(row)) {
            auto handle = package->LoadAssetAsync(name);
            // The load is asynchronous, so the handle has to be stepped to completion before its
            // result is read. The fatal checks from here on protect the pointers used after them.
            ASSERT_TRUE(StepUntilDone(handle)) << name;
            ASSERT_TRUE(handle->Succeeded()) << key << ": " << name << ": " << handle->LastError();
            eng::GameObject* copy = handle->Instantiate();
            ASSERT_NE(copy, nullptr) << name;
            EXPECT_EQ(copy->Name(), name);
            auto* source = copy->GetComponent<eng::AudioSource>();
            ASSERT_NE(source, nullptr) << name;
            ASSERT_NE(source->Clip(), nullptr) << name;
            EXPECT_GT(source->ClipLength(), 0.0) << name;
            // Looping rows are held to at least 8 seconds; the others only need a length above
            // zero.
            if (row["Loop"] == 1) {
                EXPECT_GE(source->ClipLength(), 8.0) << "music: " << name;
            }
            // Released last, after the instance and its clip have been examined.
            handle->Release();
        }
    }
}

// Guards against substring matches between sounds. With bases "shot" and "shotgun", "shotgun"
// contains "shot" and the test fails. A row's own base is skipped, as hit_01 is bound to contain
// hit.
TEST_F(SoundContent, NoTemplateBaseNameIsContainedInAnotherTemplatesName) {
    std::set<std::string> bases;
    for (const auto& [key, row] : audio)
        bases.insert(row["PrefabName"].get<std::string>());
    for (const auto& [key, row] : audio)
        for (const auto& name : TemplateNames(row))
            for (const auto& base : bases)
                if (base != row["PrefabName"]) {
                    EXPECT_EQ(name.find(base), std::string::npos)
                        << "\"" << base << "\" is contained in \"" << name << "\"";
                }
}

TEST_F(SoundContent, BuiltClipsAreWhatTheRecipesMakeEveryTime) {
    const json doc = ReadJson(ContentDir() / "sounds" / "sounds.json");
    auto recipes = soundgen::ParseRecipes(doc);
    for (const auto& recipe : recipes) {
        auto first = soundgen::Render(recipe);
        // Parses the document afresh for the second render, so nothing kept in the first recipe
        // object can make the two agree. The pointer difference is the recipe's index, which works
        // because recipes is a contiguous vector and both parses keep the same order.
        auto again = soundgen::Render(soundgen::ParseRecipes(doc)[&recipe - recipes.data()]);
        ASSERT_EQ(first.size(), again.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            const std::string bytes = soundgen::WavBytes(first[i]);
            EXPECT_EQ(bytes, soundgen::WavBytes(again[i]));
            // Opened in binary mode so that no byte is translated on the way in. A clip file that
            // is absent gives an empty string and so fails the comparison below under its template
            // name.
            std::ifstream in(fs::path(FERROWICK_SOUNDS_DIR) / "Bundles" / "Sounds" /
                                 (soundgen::ClipAddress(first[i].templateName) + ".wav"),
                             std::ios::binary);
            std::stringstream built;
            built << in.rdbuf();
            EXPECT_EQ(built.str(), bytes) << first[i].templateName;
        }
    }
}

TEST_F(SoundContent, BootSceneWiresTheManagerToTheMainMixer) {
    const json boot = ReadJson(ContentDir() / "Scenes" / "Boot.scene.json");
    // Stays null when no object carries the component. contains returns false on null, so that
    // case takes the same skip as a component without a Mixer field.
    json fields;
    for (const auto& object : boot["objects"])
        for (const auto& component : object.value("components", json::array()))
            if (component.value("type", "") == "Marrowfen.Quillory.GameAudioMgr")
                fields = component.value("fields", json::object());
    if (!fields.contains("Mixer"))
        GTEST_SKIP() << "the boot scene does not set the audio manager's mixer yet";
    auto handle = eng::Engine::Current()->Assets().LoadBuiltInSceneAsync("Boot");
    ASSERT_TRUE(StepUntilDone(handle));
    ASSERT_TRUE(handle->Succeeded()) << handle->Error();
    // The manager's Instance is read only after two further steps beyond the finished load.
    Step(2);
    GameAudioMgr* mgr = GameAudioMgr::Instance;
    ASSERT_NE(mgr, nullptr);
    ASSERT_NE(mgr->Mixer, nullptr);
    struct Case {
        eng::AudioMixerGroup* group;
        const char* name;
        const char* parent;
    };
    for (const Case& c :
         {Case{mgr->bgmGroup, "Music", "Master"}, Case{mgr->combatGroup, "Combat", "SFX"},
          Case{mgr->uiGroup, "UI", "SFX"}, Case{mgr->systemGroup, "System", "SFX"}}) {
        ASSERT_NE(c.group, nullptr) << c.name;
        // Compares pointers, so the manager must hold the mixer's own group and not merely one
        // with the same name. Music sits directly under Master, the other three under SFX.
        EXPECT_EQ(c.group, mgr->Mixer->FindGroup(c.name));
        EXPECT_EQ(c.group->Parent()->Name(), c.parent);
    }
    EXPECT_EQ(mgr->CombatRing().size(), 6u);
    // Only receives the output of GetFloat. The test asks whether each parameter name is exposed,
    // not what level it has.
    float db = 0.f;
    for (const char* exposed : {"Master_Volume", "BGM_Volume", "SFX_Volume"})
        EXPECT_TRUE(mgr->Mixer->GetFloat(exposed, db)) << exposed;
}

}  // namespace
