/*
 * Sets up what the effect manager needs in a test: a package of small templates, tables made from
 * rows in memory, a roster and fighters with hang points. A test fills the row vectors and writes
 * its templates, calls BuildAndSeat, then Prepare, and from there shows effects and moves time
 * with Frame. Templates must be written before the package is built, and rows added before
 * InstallTables, which turns them into bytes. The manager and the game data are process-wide
 * singletons, so the fixture renews the manager before and after each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/Effect/register_effect_types.h"
#include "Hotfix/GameLogic/GamePlay/register_game_mode_types.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Other/GameConfig.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/engine/assets/package_fixture.h"
#include "tools/tablec/table_access.h"

namespace effect_test {

namespace F = cfg::Ferrowick;
using Marrowfen::Quillory::CombatCamp;
using Marrowfen::Quillory::EffectManager;
using Marrowfen::Quillory::GameDataMgr;

// A row of any table with every field zero or empty.
template <class Row>
Row Blank() {
    // Zero bytes decode as zero numbers and as strings and lists of length zero, so the row's own
    // reader does the blanking. The 4096 bytes have to cover the encoded size of a blank row.
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    return Row(reader);
}

// The defaults describe the simplest effect: one template for all sides, no hang points, shown for
// 1 s, one instance per seat and no role filter.
inline F::Effect EffectRow(std::string id, std::string prefab, int needCamp = 0,
                           std::vector<std::string> points = {}, float showTime = 1.f,
                           int preload = 1, std::vector<int> needRoles = {}) {
    auto row = Blank<F::Effect>();
    row.Id = std::move(id);
    row.Prefabname = std::move(prefab);
    row.Needcamp = needCamp;
    row.Handlepoints = std::move(points);
    row.Showtime = showTime;
    row.Preloadnum = preload;
    row.NeedRoleId = std::move(needRoles);
    return row;
}

// A test package of effect templates, test tables, a roster and a fresh effect manager.
class EffectTest : public PackageTest {
protected:
    EffectTest() {
        Marrowfen::Quillory::RegisterGameModeTypes(engine().Types());
        Marrowfen::Quillory::RegisterEffectTypes(engine().Types());
        FreshManager();
    }
    // A derived destructor runs before those of its bases, so the manager lets go of its objects
    // while the engine still exists.
    ~EffectTest() override { FreshManager(); }

    // Drops the process's manager so the next access builds a new one.
    static void FreshManager() {
        // The first release with a clear flag drops the manager; later ones merely empty it.
        // Clearing the flag beforehand makes this release drop it even after a test has released
        // it, and clearing it again gives the next test a first release of its own.
        EffectManager::ResetDisposedFlag();
        EffectManager::Instance().Release();
        EffectManager::ResetDisposedFlag();
    }

    // A plain template: a root with one particle system.
    void PlainTemplate(const std::string& name) {
        // File name and root object name are the same, so tests can find an instance in the world
        // by its template name.
        content.Write("Bundles/Effects/" + name + ".template.json",
                      R"({"objects": [{"id": 1, "name": ")" + name +
                          R"(", "components": [{"id": 2, "type": "eng.ParticleSystem"}]}]})");
    }
    // A bullet template: the agent on the root, a trail on a child.
    void BulletTemplate(const std::string& name) {
        content.Write(
            "Bundles/Effects/" + name + ".template.json",
            R"({"objects": [{"id": 1, "name": ")" + name +
                R"(", "components": [{"id": 2, "type": "Marrowfen.Quillory.KpBulletLogicAgent"},
                {"id": 3, "type": "eng.ParticleSystem"}],
                "children": [{"id": 4, "name": "Tail", "components": [{"id": 5, "type": "eng.Trail"}]}]}]})");
    }
    // A shot template whose scaler controls the shape length of its particle system.
    void ScaledTemplate(const std::string& name) {
        // The ref is the id of the particle system in the same template. With a length of 4, a
        // show at 0.5 must read 2.
        content.Write("Bundles/Effects/" + name + ".template.json",
                      R"({"objects": [{"id": 1, "name": ")" + name +
                          R"(", "components": [
                  {"id": 2, "type": "eng.ParticleSystem", "fields": {"shape": {"length": 4}}},
                  {"id": 3, "type": "Marrowfen.Quillory.MultiParticleScaler", "fields": {
                    "particleConfigs": [{"particleSystem": {"ref": 2}, "controlShapeLength": true}]}}]}]})");
    }

    // Builds the package and makes it the default one.
    void BuildAndInit() {
        BuildContent();
        auto& package = InitOffline();
        eng::Engine::Current()->Assets().SetDefaultPackage(package);
    }

    // The usual start of a test: the package, the tables and one fighter seated.
    void BuildAndSeat(int roleId = 1001, CombatCamp camp = CombatCamp::Camp1, bool isShot = true) {
        BuildAndInit();
        InstallTables(isShot);
        Seat(roleId, camp);
    }

    // The tables from the rows given so far, and a tuning asset.
    void InstallTables(bool isShot = true) {
        // Writes each table in the layout its reader expects: the row count, then the fields in
        // visiting order. The loader below refers to this local map, so it must not be called
        // after the function returns.
        std::map<std::string, std::vector<std::uint8_t>> files;
        auto put = [&files](const std::string& file, const auto& rows) {
            cfg::TableByteWriter w;
            w.WriteSize(static_cast<std::int32_t>(rows.size()));
            for (const auto& row : rows)
                row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
            files[file] = w.Take();
        };
        put("ferrowick_tbeffect", effects);
        put("ferrowick_tbrole", roles);
        put("ferrowick_tbskill", skills);
        put("ferrowick_tbtrajectory", trajectories);
        put("ferrowick_tbbuff", buffs);
        auto& mgr = GameDataMgr::Instance();
        mgr.ConfigTables = std::make_unique<const cfg::Tables>([&files](const std::string& file) {
            auto it = files.find(file);
            // A table without rows here is answered with a single zero byte, which reads as a row
            // count of zero.
            return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                          : it->second);
        });
        auto config = std::make_shared<::GameConfig>();
        // Nine colors, for index 0 (no side) and sides 1 to 8, each with its own red value so that
        // a mix-up is visible.
        for (int i = 0; i < 9; ++i)
            config->CampColorAry.push_back(eng::Color{i / 10.f, 0.f, 0.f, 1.f});
        config->CampFGColorAry = config->CampColorAry;
        config->IsShot = isShot;
        mgr.GameConfig = config;
    }

    // Seats with role-level ids (role × 1000 + level) and camps, players 1, 2, ...
    void Seat(int roleId, CombatCamp camp) {
        auto& room = GameDataMgr::Instance().MRoomData();
        // Players are numbered in seating order from 1; before the first one sits down the list
        // may still be null.
        const int player = room.PlayerIdList ? static_cast<int>(room.PlayerIdList->size()) + 1 : 1;
        room.AddPlayer(player, roleId * 1000 + 1, 0, 1, {}, camp, "p" + std::to_string(player));
    }
    void TwoSidesOfThree(int roleId = 1001) {
        for (int i = 0; i < 3; ++i)
            Seat(roleId, CombatCamp::Camp1);
        for (int i = 0; i < 3; ++i)
            Seat(roleId, CombatCamp::Camp2);
    }

    // A fighter with hang points HP_A and HP_B (HP_B has two children) on a side.
    Marrowfen::Quillory::PlayerView& Fighter(CombatCamp camp = CombatCamp::Camp1,
                                             int roleId = 1001) {
        // The points are parented with their local values kept, so HP_A ends up one unit and HP_B
        // two units above the root. The whole tree has to stand before InitEffectHP looks through
        // it. The system gets its side but no role row.
        auto& root = world().CreateObject("Fighter");
        auto& a = world().CreateObject("HP_A");
        a.GetTransform().SetParent(&root.GetTransform(), false);
        a.GetTransform().SetLocalPosition({0.f, 1.f, 0.f});
        auto& b = world().CreateObject("HP_B");
        b.GetTransform().SetParent(&root.GetTransform(), false);
        b.GetTransform().SetLocalPosition({0.f, 2.f, 0.f});
        for (int i = 0; i < 2; ++i) {
            auto& c = world().CreateObject("HP_B_" + std::to_string(i));
            c.GetTransform().SetParent(&b.GetTransform(), false);
        }
        auto& view = root.AddComponent<Marrowfen::Quillory::PlayerView>();
        auto system = std::make_shared<Marrowfen::Quillory::CharacterSystem>();
        system->MCamp = camp;
        system->roleCfg = nullptr;
        (void)roleId;
        view.SetSystem(system);
        view.InitEffectHP(root.GetTransform());
        return view;
    }

    EffectManager& Mgr() { return EffectManager::Instance(); }

    // The whole preparation as the scene switch runs it: table, loads, instances, pools.
    void Prepare(bool guide = false, std::vector<int> guideRoles = {}, float weight = 1.f) {
        // Each stage is awaited before the next, because instances are made from loaded templates
        // and the pools are filled from finished instances. A failed ASSERT leaves this function
        // but not the calling test. The handles stay in members, so tests can inspect weights and
        // results afterwards.
        auto& m = Mgr();
        if (guide)
            m.InitializeNewForGuideRoles(guideRoles);
        else
            m.InitializeNew(true);
        eng::CancellationSource cts;
        loads.clear();
        instances.clear();
        auto loadTasks = m.GetPreloadEffectsList(loads, weight, cts.Token());
        for (auto& t : loadTasks)
            t.Forget();
        for (auto& l : loads)
            ASSERT_TRUE(StepUntilDone(l.handle));
        auto makeTasks = m.GetInstantiateAsyncList(loads, instances, weight, cts.Token());
        for (auto& t : makeTasks)
            t.Forget();
        for (auto& i : instances)
            ASSERT_TRUE(StepUntilDone(i.operation));
        m.OnEffectGOPreloaded(instances);
    }

    // One frame, then the manager's per-frame step (the match controller's call).
    void Frame(int n = 1) {
        // Countdowns and returns happen in OnUpdate, so a test that calls Step alone advances
        // loading but returns no effect to its pool.
        for (int i = 0; i < n; ++i) {
            Step();
            Mgr().OnUpdate();
        }
    }

    // Matches part of a text, so a short fragment can count several different messages.
    int Logged(eng::LogType type, const std::string& fragment) {
        int n = 0;
        for (const auto& m : logs().messages)
            n += m.type == type && m.text.find(fragment) != std::string::npos;
        return n;
    }

    // Changing a row after InstallTables has no effect until it is called again, since the tables
    // are built from a copy in bytes.
    std::vector<F::Effect> effects;
    std::vector<F::Role> roles;
    std::vector<F::Skill> skills;
    std::vector<F::Trajectory> trajectories;
    std::vector<F::Buff> buffs;
    std::vector<Marrowfen::Quillory::WeightedLoadHandle> loads;
    std::vector<Marrowfen::Quillory::WeightedInstantiate> instances;
};

}  // namespace effect_test
