/*
 * Checks the shipped effect content against the tables and the code that use it. The first tests
 * need no engine: they look up the effect keys that tables name and compare the generated
 * templates with a new run of the generator. The package tests then build the tables and templates
 * into a scratch package, load templates by name and instantiate them. Components, colliders and
 * lengths are read from those instances, so a template that parses but lacks a needed part still
 * fails.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/View/Role03SkillTrigger.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/Effect/MultiParticleScaler.h"
#include "Hotfix/GameLogic/Effect/ShellParticleSystemTrigger.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "effectgen.h"
#include "engine/assets/package_builder.h"
#include "engine/core/object.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"
#include "register_game_types.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace F = cfg::Ferrowick;

// Binary mode keeps line endings as they are, which the exact comparison with generated text
// relies on. A file that can't be opened reads as an empty string; in ReadJson that makes the
// parser throw.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

nlohmann::json ReadJson(const fs::path& path) {
    return nlohmann::json::parse(ReadText(path));
}

std::unique_ptr<const cfg::Tables> ContentTables() {
    const fs::path dir = fs::path(FERROWICK_TABLES_DIR) / "Bundles" / "Config";
    // The folder path is captured by value, so the loader doesn't depend on this function's
    // locals. Each table asks for its file by bare name, without folder or extension.
    return std::make_unique<const cfg::Tables>([dir](const std::string& file) {
        std::ifstream in(dir / (file + ".bytes"), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        return cfg::TableByteReader(bytes);
    });
}

// Every effect key a table column names, with where it was named.
std::map<std::string, std::string> NamedEffectKeys(const cfg::Tables& t) {
    std::map<std::string, std::string> keys;
    // Empty columns mean no effect and are skipped. emplace keeps the first entry, so a key named
    // in several places is checked once and reported with the first place that named it.
    auto add = [&](const std::string& key, const std::string& where) {
        if (!key.empty())
            keys.emplace(key, where);
    };
    for (const auto& id : Marrowfen::Quillory::EffectManager::GuideCommonEffectIds)
        add(id, "the beginner match's common effects");
    for (const F::Role* r : t.TbRole().DataList()) {
        const std::string where = "TbRole " + std::to_string(r->Id);
        for (const auto* key :
             {&r->ShotEft, &r->LoopedShotEft, &r->SkillEft, &r->BornEft, &r->DeadEft})
            add(*key, where);
    }
    for (const F::Trajectory* r : t.TbTrajectory().DataList()) {
        const std::string where = "TbTrajectory " + std::to_string(r->Id);
        add(r->BulletEffectName, where);
        add(r->FlameEffectName, where);
        add(r->BombEftName, where);
    }
    for (const F::Buff* r : t.TbBuff().DataList()) {
        const std::string where = "TbBuff " + std::to_string(r->Id);
        for (const auto* list : {&r->StartEffect, &r->LoopEffect, &r->EndEffect})
            for (const auto& key : *list)
                add(key, where);
    }
    for (const F::CombatItem* r : t.TbCombatItem().DataList()) {
        const std::string where = "TbCombatItem " + r->Id;
        add(r->MainEftName, where);
        add(r->SpawnEffect, where);
        add(r->AliveEffect, where);
        add(r->DestroyEffect, where);
    }
    return keys;
}

// The lookup gives null for an unknown key. EXPECT lets the loop go on, so one run reports every
// missing key together with the row that names it.
TEST(EffectContent, EveryEffectKeyATableNamesHasAnEffectRow) {
    auto tables = ContentTables();
    for (const auto& [key, where] : NamedEffectKeys(*tables))
        EXPECT_NE(tables->TbEffect().GetOrDefault(key), nullptr)
            << where << " names \"" << key << "\", which TbEffect lacks";
}

// The key sweep skips empty columns and so can't notice a trajectory with no impact effect. Here
// BombEftName is looked up for each row without that filter.
TEST(EffectContent, EveryTrajectoryNamesAnImpactEffect) {
    auto tables = ContentTables();
    for (const F::Trajectory* r : tables->TbTrajectory().DataList())
        EXPECT_NE(tables->TbEffect().GetOrDefault(r->BombEftName), nullptr)
            << "TbTrajectory " << r->Id << " names no impact effect (\"" << r->BombEftName << "\")";
}

// Generating twice from the same input shows that the output doesn't vary between runs. The first
// result is then compared byte for byte with the folder, so a template edited by hand or a list
// changed without regenerating fails.
TEST(EffectContent, TheGeneratedFolderIsWhatTheGeneratorMakesFromTheCommittedList) {
    const auto list = effectgen::ParseList(ReadJson(EFFECTGEN_LIST), EFFECTGEN_LIST);
    const auto use = effectgen::ReadTableUse(ReadJson(EFFECTGEN_TABLE), EFFECTGEN_TABLE);
    const auto sides = effectgen::ReadSideColors(ReadJson(EFFECTGEN_CONFIG), EFFECTGEN_CONFIG);
    const auto first = effectgen::Generate(list, use, sides, EFFECTGEN_LIST, EFFECTGEN_TABLE);
    const auto second = effectgen::Generate(list, use, sides, EFFECTGEN_LIST, EFFECTGEN_TABLE);
    ASSERT_EQ(first.size(), second.size());
    const fs::path folder = fs::path(FERROWICK_EFFECTS_DIR) / "Bundles" / "Effects";
    std::size_t files = 0;
    // extension() gives the last part, so "x.template.json" counts as ".json". The count catches
    // templates left behind in the folder, which the comparison by name below would not visit.
    for (const auto& entry : fs::directory_iterator(folder))
        files += entry.path().extension() == ".json";
    EXPECT_EQ(files, first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].text, second[i].text) << first[i].name;
        EXPECT_EQ(ReadText(folder / (first[i].name + ".template.json")), first[i].text)
            << first[i].name;
    }
}

// A package of the generated tables and effect templates, as the build makes them.
class EffectPackage : public PackageTest {
protected:
    EffectPackage() {
        RegisterGameTypes(engine().Types());
        // A scratch content folder with the generated tables and effect templates only, so
        // these checks see the effects and nothing else of the package.
        auto result = eng::BuildPackage(
            {content.Content(), {fs::path(FERROWICK_TABLES_DIR), fs::path(FERROWICK_EFFECTS_DIR)}});
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor doesn't allow. The build is written to the data folder before InitOffline
        // opens the package.
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(eng::WritePackageBuild(result.build, content.Root() / "data"), "");
        package = &InitOffline();
    }
    eng::Package* package = nullptr;
};

TEST_F(EffectPackage, EveryRowsTemplatesLoadAndInstantiateOnEverySide) {
    auto tables = ContentTables();
    int made = 0;
    for (const F::Effect* row : tables->TbEffect().DataList()) {
        std::vector<std::string> names;
        // A row with Needcamp 1 has one template per side, numbered _01 to _08, and all eight must
        // exist; any other row has a single template under its plain name.
        if (row->Needcamp == 1) {
            for (int side = 1; side <= 8; ++side)
                names.push_back(fmt::format("{}_{:02d}", row->Prefabname, side));
        } else {
            names.push_back(row->Prefabname);
        }
        for (const auto& name : names) {
            SCOPED_TRACE(row->Id + " → " + name);
            auto handle = package->LoadAssetAsync(name);
            ASSERT_TRUE(StepUntilDone(handle));
            ASSERT_TRUE(handle->Succeeded()) << handle->LastError();
            eng::GameObject* go = handle->Instantiate();
            ASSERT_NE(go, nullptr);
            EXPECT_EQ(go->Name(), name);
            EXPECT_FALSE(go->GetComponentsInChildren<eng::ParticleSystem>(true).empty());
            eng::Destroy(*go);
            ++made;
        }
    }
    // Without this, an empty effect table would pass, because the loop would have nothing to
    // check.
    EXPECT_GT(made, 0);
}

TEST_F(EffectPackage, AShotTemplateShortensItsParticlesFromTheCapturedLength) {
    auto handle = package->LoadAssetAsync("Eft_Shot1001");
    ASSERT_TRUE(StepUntilDone(handle));
    eng::GameObject* go = handle->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* scaler = go->GetComponent<Marrowfen::Quillory::MultiParticleScaler>();
    ASSERT_NE(scaler, nullptr);
    auto systems = go->GetComponentsInChildren<eng::ParticleSystem>(true);
    ASSERT_FALSE(systems.empty());
    // The length is taken from the template instead of being written here, so the test holds when
    // the content is tuned. It must be above zero, or scaling by 0.5 would change nothing.
    const float full = systems[0]->shape.length;
    ASSERT_GT(full, 0.f);
    scaler->ScaleAllParticles(0.5f);
    EXPECT_FLOAT_EQ(systems[0]->shape.length, full * 0.5f);
    EXPECT_FLOAT_EQ(systems[0]->sizeOverLifetime.z.Evaluate(0.f), 0.5f);
    scaler->ResetAllParticles();
    EXPECT_FLOAT_EQ(systems[0]->shape.length, full);
}

TEST_F(EffectPackage, BulletsCarryTriggerVolumesTheBeamABoxAndTheFallingShellsTheirRelay) {
    auto bullet = package->LoadAssetAsync("Eft_Bullet1001_01");
    auto beam = package->LoadAssetAsync("Eft_Skill1003");
    // Both loads are already under way, so the beam goes on loading while the bullet is waited
    // for.
    ASSERT_TRUE(StepUntilDone(bullet) && StepUntilDone(beam));
    eng::GameObject* go = bullet->Instantiate();
    ASSERT_NE(go, nullptr);
    auto* agent = go->GetComponent<Marrowfen::Quillory::KpBulletLogicAgent>();
    ASSERT_NE(agent, nullptr);
    // Puts the agent in its pooled state first, where its collider is off. ActivateAtWorldPose
    // then has to switch it on, so a parked bullet can't touch anything. The quaternion takes w
    // first, which makes (1, 0, 0, 0) no rotation.
    agent->ResetToPoolStash();
    // On the bullet layer, which the layer table keeps from meeting itself.
    EXPECT_EQ(go->Layer(), 3);
    auto* sphere = go->GetComponent<eng::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->IsTrigger());
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.2f);
    EXPECT_FALSE(sphere->Enabled());
    agent->ActivateAtWorldPose({1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(sphere->Enabled());
    EXPECT_EQ(agent->TrailCount(), 1);

    // The shell skill's four effects exist for every side; the falling shells carry their relay
    // and their landing schedule (12 landings in 2.5 m).
    for (int camp = 1; camp <= 8; ++camp)
        for (const char* prefab :
             {"Eft_GatlingIndicator", "Eft_GatlingPrepare", "Eft_GatlingFire", "Eft_GatlingFall"}) {
            auto handle = package->LoadAssetAsync(fmt::format("{}_{:02d}", prefab, camp));
            EXPECT_TRUE(StepUntilDone(handle) && handle->Succeeded()) << prefab << " " << camp;
        }
    auto fall = package->LoadAssetAsync("Eft_GatlingFall_01");
    ASSERT_TRUE(StepUntilDone(fall));
    eng::GameObject* f = fall->Instantiate();
    ASSERT_NE(f, nullptr);
    auto* shell = f->GetComponent<Marrowfen::Quillory::ShellComponent>();
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(shell->Trigger.Get(), nullptr);
    // The relay may sit on another object than the root, so the particle system is looked up on
    // the object that holds the relay.
    auto* shells = shell->Trigger->GetObject().GetComponent<eng::ParticleSystem>();
    ASSERT_NE(shells, nullptr);
    EXPECT_EQ(shells->landing.count, 12);
    EXPECT_FLOAT_EQ(shells->landing.radius, 2.5f);

    eng::GameObject* b = beam->Instantiate();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->GetComponent<Marrowfen::Quillory::Role03SkillTrigger>(), nullptr);
    auto* box = b->GetComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    // The beam's volume covers its 18-m paint strip.
    EXPECT_FLOAT_EQ(box->Size().z, 18.f);
}

}  // namespace
