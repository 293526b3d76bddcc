/*
 * Tests the effect manager from preparation to release: which templates and how many instances a
 * roster needs, how shows take from the pool or load on a miss, and how instances go back. Most
 * tests follow one path: rows and templates, BuildAndSeat, Prepare, a show, then frames. A show
 * served from the pool reports its id before the call returns, while one that has to load reports
 * it some frames later, so those tests step in a bounded loop. Recycling merely queues an id, and
 * the manager's next update returns the instance. Pool sizes follow from preload count times
 * seats, which is why the roster matters even where no fighter is shown.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/Role03SkillTrigger.h"
#include "Hotfix/GameLogic/Effect/MultiParticleScaler.h"
#include "engine/fx/particle_system.h"
#include "tests/game/Hotfix/GameLogic/Effect/EffectFixture.h"

namespace effect_test {
namespace {

using Marrowfen::Quillory::EffecPreloadState;
using Marrowfen::Quillory::KpBulletLogicAgent;

// ---------------------------------------------------------------------------------------------
// Ids and names

TEST_F(EffectTest, IdsStartAtTwoAndWrapBackToTwoBeforeTheThreshold) {
    // The manager starts with a last id of 1, so the first one handed out is 2.
    EXPECT_EQ(Mgr().GetEftGuid(), 2);
    EXPECT_EQ(Mgr().GetEftGuid(), 3);
    // The largest id handed out is 2147482647, exactly 1000 below the largest 32-bit int, so
    // counting up can't overflow. The next call starts over at 2.
    Mgr().SetLastEftGuidForTest(2147482646);
    EXPECT_EQ(Mgr().GetEftGuid(), 2147482647);
    EXPECT_EQ(Mgr().GetEftGuid(), 2);
    EXPECT_EQ(Mgr().GetEftGuid(), 3);
}

TEST_F(EffectTest, TemplateNamesCarryTheSideNumberOnlyWhenTheRowAsksForIt) {
    // The side is added as two digits, so no side gives _00 and side 8 gives _08. An id without a
    // row gives an empty name instead of a failure.
    effects = {EffectRow("side", "Eft_Side", 1), EffectRow("plain", "Eft_Plain", 0)};
    InstallTables();
    struct Case {
        const char* id;
        CombatCamp camp;
        const char* name;
    } cases[] = {
        {"side", CombatCamp::Camp1, "Eft_Side_01"}, {"side", CombatCamp::Camp8, "Eft_Side_08"},
        {"side", CombatCamp::None, "Eft_Side_00"},  {"plain", CombatCamp::Camp1, "Eft_Plain"},
        {"plain", CombatCamp::Camp8, "Eft_Plain"},  {"missing", CombatCamp::Camp1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Mgr().GetEffectPrefabName(c.id, c.camp), c.name);
    }
}

// ---------------------------------------------------------------------------------------------
// Preparation

TEST_F(EffectTest, TheWholeTableScanPreloadsPerSeatThatNeedsTheEffect) {
    // The roster has three seats of role 1001 on each of two sides. The per-side row needs 2 × 3 =
    // 6 for each side that has seats, and none for the six empty sides. The shared row needs 2 × 6
    // = 12 under one name. Entries keep the order of the rows.
    effects = {EffectRow("side", "Eft_Side", 1, {}, 1.f, 2),
               EffectRow("plain", "Eft_Plain", 0, {}, 1.f, 2),
               EffectRow("r1002", "Eft_R1002", 0, {}, 1.f, 1, {1002}),
               EffectRow("zero", "Eft_Zero", 0, {}, 1.f, 0)};
    InstallTables();
    TwoSidesOfThree(1001);
    Mgr().InitializeNew(true);
    EXPECT_EQ(Mgr().MPreloadState(), EffecPreloadState::Preloading);
    using Table = std::vector<std::pair<std::string, int>>;
    // The role filter leaves Eft_R1002 out; a zero count still loads the template.
    EXPECT_EQ(Mgr().PreloadTable(),
              (Table{{"Eft_Side_01", 6}, {"Eft_Side_02", 6}, {"Eft_Plain", 12}, {"Eft_Zero", 0}}));
    // The root stands far from the origin, at 1000 on each axis. It has to exist as soon as
    // preparation begins, because pooled instances are parented to it.
    ASSERT_NE(Mgr().EffectRoot(), nullptr);
    EXPECT_EQ(Mgr().EffectRoot()->Position(), glm::vec3(1000.f));
    EXPECT_EQ(Mgr().EffectRoot()->GetObject().Name(), "EffectRoot");
    // Preparing again while preloading changes nothing.
    Mgr().InitializeNew(true);
    EXPECT_EQ(Mgr().PreloadTable().size(), 4u);
}

TEST_F(EffectTest, LoadsCarrySixTenthsAndInstancesFourTenthsOfTheEffectsShare) {
    effects = {EffectRow("a", "Eft_A", 0, {}, 1.f, 1), EffectRow("b", "Eft_B", 0, {}, 1.f, 1),
               EffectRow("c", "Eft_C", 0, {}, 1.f, 4)};
    for (const char* name : {"Eft_A", "Eft_B", "Eft_C"})
        PlainTemplate(name);
    BuildAndSeat();
    Seat(1001, CombatCamp::Camp2);
    // Counts: A 2, B 2, C 8 → three loads and twelve instances.
    Prepare();
    // Loading gets 0.6 of the share and 0.6 / 3 templates = 0.2 each. Instancing gets 0.4, and 0.4
    // / 12 instances = 1/30 each, so a template with many copies carries more of the progress.
    ASSERT_EQ(loads.size(), 3u);
    for (const auto& l : loads)
        EXPECT_FLOAT_EQ(l.weight, 0.2f);
    ASSERT_EQ(instances.size(), 12u);
    for (const auto& i : instances)
        EXPECT_FLOAT_EQ(i.weight, 1.f / 30.f);
    EXPECT_EQ(Mgr().FreeCount("Eft_A"), 2);
    EXPECT_EQ(Mgr().FreeCount("Eft_C"), 8);
    // The table is a work list that is used up by the preparation. After that the pools alone tell
    // what is ready.
    EXPECT_TRUE(Mgr().PreloadTable().empty());
    // Pooled plain instances wait inactive under the effect root.
    for (const auto& i : instances) {
        auto* go = i.operation->Result();
        ASSERT_NE(go, nullptr);
        EXPECT_FALSE(go->ActiveSelf());
        EXPECT_EQ(go->GetTransform().Parent(), Mgr().EffectRoot());
        EXPECT_EQ(go->GetTransform().LocalPosition(), glm::vec3(0.f));
    }
}

TEST_F(EffectTest, APreloadCountOfZeroLoadsTheTemplateAndTheFirstShowMakesOneWithAWarning) {
    effects = {EffectRow("zero", "Eft_Zero", 0, {"HP_A"}, 0.f, 0)};
    PlainTemplate("Eft_Zero");
    BuildAndSeat();
    Prepare();
    // A count of zero separates the two stages: one template to load, nothing to instantiate. The
    // first show therefore finds the template ready but the pool empty.
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_TRUE(instances.empty());
    EXPECT_EQ(Mgr().FreeCount("Eft_Zero"), 0);
    auto& view = Fighter();
    std::vector<int> ids;
    Mgr().ShowPlayerEffectAsync("zero", &view, 1.f, [&](int id) { ids.push_back(id); }).Forget();
    // The id comes some frames later, when the instance is made. The limit of 100 frames turns a
    // show that never reports into a failed assertion instead of an endless loop.
    for (int i = 0; i < 100 && ids.empty(); ++i)
        Step();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(Logged(eng::LogType::Warning, "[EffectManager] 特效池为空，运行时加载：Eft_Zero"), 1);
    EXPECT_TRUE(Mgr().IsTemplateCached("Eft_Zero"));
}

TEST_F(EffectTest, TheBeginnerBuildTakesCommonRoleSkillAndBuffEffectsAndCountsZeroAsOne) {
    // Each row stands for one way into the collected list: the first four are common effects,
    // "shot" comes from the role, "trail" through its skill, and "buff" through its starting buff.
    // "unused" is named by nothing and must stay out in spite of its count of 5.
    effects = {EffectRow("divestart001", "Eft_DiveStart", 0, {}, 1.f, 0),
               EffectRow("diveing001", "Eft_Diving", 0, {}, 1.f, 1),
               EffectRow("bomb001", "Eft_Bomb", 1, {}, 1.f, 1),
               EffectRow("block001", "Eft_Block", 0, {}, 1.f, 1),
               EffectRow("shot", "Eft_Shot", 0, {}, 1.f, 2),
               EffectRow("trail", "Eft_Trail", 1, {}, 1.f, 1),
               EffectRow("buff", "Eft_Buff", 0, {}, 1.f, 1),
               EffectRow("only1003", "Eft_1003", 0, {}, 1.f, 1, {1003}),
               EffectRow("unused", "Eft_Unused", 0, {}, 1.f, 5)};
    auto role = Blank<F::Role>();
    role.Id = 1001;
    role.ShotEft = "shot";
    role.SkillEft = "only1003";
    // The trail is reached by a chain: role 1001 has skill 9, whose Param1 is trajectory 5, which
    // names "trail".
    role.Skill = 9;
    // Buff 0 has no row and must be passed over, just like the empty name in the buff's loop list.
    role.BornBuff = {0, 77};
    roles = {role};
    auto skill = Blank<F::Skill>();
    skill.Id = 9;
    skill.Param1 = 5;
    skills = {skill};
    auto trajectory = Blank<F::Trajectory>();
    trajectory.Id = 5;
    trajectory.BulletEffectName = "trail";
    trajectory.BombEftName = "bomb001";  // already collected: once only
    trajectories = {trajectory};
    auto buff = Blank<F::Buff>();
    buff.Id = 77;
    buff.LoopEffect = {"buff", ""};
    buffs = {buff};
    InstallTables();
    Seat(1001, CombatCamp::Camp1);
    Seat(1002, CombatCamp::Camp2);
    Seat(1002, CombatCamp::Camp2);
    Mgr().InitializeNewForGuideRoles({1001, 1003});
    // This preparation is over at once, while the whole-table scan stays in Preloading until its
    // instances have been handed in.
    EXPECT_EQ(Mgr().MPreloadState(), EffecPreloadState::LoadOver);
    using Table = std::vector<std::pair<std::string, int>>;
    // m = 3 seats; side-free rows get n × 3, per-side rows one entry for each beginner side;
    // the 1003-only row has no seat of its role, so the given role id brings it in once.
    EXPECT_EQ(Mgr().PreloadTable(), (Table{{"Eft_DiveStart", 3},
                                           {"Eft_Diving", 3},
                                           {"Eft_Bomb_01", 1},
                                           {"Eft_Bomb_02", 1},
                                           {"Eft_Block", 3},
                                           {"Eft_Shot", 6},
                                           {"Eft_1003", 1},
                                           {"Eft_Trail_01", 1},
                                           {"Eft_Trail_02", 1},
                                           {"Eft_Buff", 3}}));
    EXPECT_EQ(Logged(eng::LogType::Log, "[EffectManager] Guide role effect preload: "), 1);
    EXPECT_EQ(Logged(eng::LogType::Log, "1001,1003"), 1);
    // Preparing again once over starts from an empty table.
    Mgr().InitializeNewForGuideRoles({1001});
    // Without role 1003 among the given ids its single entry drops out, so ten entries become
    // nine. Had the old table been kept, the list would not shrink.
    EXPECT_EQ(Mgr().PreloadTable().size(), 9u);
}

TEST_F(EffectTest, TheRuntimeOnlyPreparationPreloadsNothingAndLogsIt) {
    effects = {EffectRow("a", "Eft_A")};
    InstallTables();
    Seat(1001, CombatCamp::Camp1);
    Mgr().InitializeNew(false);
    EXPECT_EQ(Mgr().MPreloadState(), EffecPreloadState::LoadOver);
    EXPECT_EQ(Logged(eng::LogType::Log, "[EffectManager] Runtime-only init (skip TbEffect scan)."),
              1);
    // With nothing to preload there are no tasks and no handles, so a caller waiting for the list
    // is done immediately.
    std::vector<Marrowfen::Quillory::WeightedLoadHandle> in;
    EXPECT_TRUE(Mgr().GetPreloadEffectsList(in, 1.f, {}).empty());
    EXPECT_TRUE(in.empty());
}

// ---------------------------------------------------------------------------------------------
// Show times, recycling, pause

class ShowTimes : public EffectTest {
protected:
    ShowTimes() {
        effects = {EffectRow("forever", "Eft_Forever", 0, {}, 0.f, 1),
                   EffectRow("half", "Eft_Half", 0, {}, 0.5f, 1)};
        PlainTemplate("Eft_Forever");
        PlainTemplate("Eft_Half");
        BuildAndSeat();
        Prepare();
        // The frame length is set after Prepare, so it governs just the countdowns. At 0.1 s, a
        // show time of 0.5 s takes five frames.
        engine().SetFixedFrameDelta(0.1);
    }
    // Returns the id, or 0 if the show didn't report before the call returned. Use it only while
    // the pool holds an idle instance: the callback writes to a local variable, which a show that
    // loads would outlive.
    int ShowAt(const char* id) {
        int shown = 0;
        Mgr()
            .ShowEffectAtPositionAsync(id, CombatCamp::Camp1, {1, 2, 3}, {2, 2, 2},
                                       [&](int effectId, eng::GameObject*) { shown = effectId; })
            .Forget();
        return shown;
    }
};

TEST_F(ShowTimes, AZeroShowTimeStaysUntilRecycledAndHalfASecondReturnsWhenTheStepsReachIt) {
    const int forever = ShowAt("forever");
    const int half = ShowAt("half");
    EXPECT_EQ(forever, 2);
    EXPECT_EQ(half, 3);
    const auto* item = Mgr().RunningItem(half);
    ASSERT_NE(item, nullptr);
    // The pointer stays usable after the effect ends, because returning puts the instance back in
    // the pool without destroying it.
    eng::GameObject* go = item->MGO.Get();
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_EQ(go->GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(go->GetTransform().LocalScale(), glm::vec3(2.f));
    Frame(4);
    EXPECT_NE(Mgr().RunningItem(half), nullptr);
    Frame();  // the fifth 0.1 s step reaches 0.5
    EXPECT_EQ(Mgr().RunningItem(half), nullptr);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(go->GetTransform().Parent(), Mgr().EffectRoot());
    // The show had set the scale to 2. Returning restores 1, so the next show doesn't inherit the
    // size of the last one.
    EXPECT_EQ(go->GetTransform().LocalScale(), glm::vec3(1.f));
    EXPECT_EQ(Mgr().FreeCount("Eft_Half"), 1);

    Frame(100);
    EXPECT_NE(Mgr().RunningItem(forever), nullptr);
    Mgr().RecycleEffect(forever);
    EXPECT_NE(Mgr().RunningItem(forever), nullptr);  // returned by the next step only
    Frame();
    EXPECT_EQ(Mgr().RunningItem(forever), nullptr);
    EXPECT_EQ(Mgr().FreeCount("Eft_Forever"), 1);
}

// Returning an instance twice would put it in the pool twice, and two later shows would share one
// object. A free count of 1 rules that out for an id queued twice, and for one that is queued in
// the very frame its countdown ends.
TEST_F(ShowTimes, AnIdHandedBackTwiceOrExpiringTheSameFrameReturnsOnce) {
    const int forever = ShowAt("forever");
    Mgr().RecycleEffect(forever);
    Mgr().RecycleEffect(forever);
    Mgr().RecycleEffect(12345);  // never handed out
    Frame();
    EXPECT_EQ(Mgr().FreeCount("Eft_Forever"), 1);
    const int half = ShowAt("half");
    Frame(4);
    Mgr().RecycleEffect(half);
    Frame();
    EXPECT_EQ(Mgr().FreeCount("Eft_Half"), 1);
    // The instance comes back for the next show, once.
    EXPECT_NE(ShowAt("half"), 0);
    EXPECT_EQ(Mgr().FreeCount("Eft_Half"), 0);
}

TEST_F(ShowTimes, APausedFightFreezesCountdownsAndHandedBackIds) {
    auto& combat = Marrowfen::Quillory::CombatLogicSingleton::Instance();
    const int half = ShowAt("half");
    const int forever = ShowAt("forever");
    combat.IsPauseCombat = true;
    Mgr().RecycleEffect(forever);
    // 20 frames are 2 s, four times the show time of "half". If paused frames counted, it would be
    // gone by now.
    Frame(20);
    EXPECT_NE(Mgr().RunningItem(half), nullptr);
    EXPECT_NE(Mgr().RunningItem(forever), nullptr);
    combat.IsPauseCombat = false;
    // The id queued during the pause has been kept and is handled by the first running frame. For
    // "half" this is frame one of five, so it ends after the four that follow.
    Frame();
    EXPECT_EQ(Mgr().RunningItem(forever), nullptr);
    EXPECT_NE(Mgr().RunningItem(half), nullptr);
    Frame(4);
    EXPECT_EQ(Mgr().RunningItem(half), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Fighter effects

class FighterEffects : public EffectTest {
protected:
    FighterEffects() {
        // The single seat gives each of the first three rows one pooled instance. The last row
        // asks for role 4242, which nobody has, so it gets none.
        effects = {EffectRow("two", "Eft_Two", 0, {"HP_A", "HP_B"}, 0.f, 1),
                   EffectRow("world", "Eft_World", 0, {"HP_A"}, 0.f, 1),
                   EffectRow("shot", "Eft_Shot", 0, {"HP_A"}, 0.f, 1),
                   EffectRow("empty", "Eft_Empty", 0, {"HP_A"}, 0.f, 1, {4242})};
        // Has to be set before BuildAndSeat, which writes the rows into the tables.
        effects[1].IsPlaceInWorld = 1;
        PlainTemplate("Eft_Two");
        PlainTemplate("Eft_World");
        ScaledTemplate("Eft_Shot");
        PlainTemplate("Eft_Empty");
        BuildAndSeat();
        Prepare();
    }
    // While expectedLoads is 0 the loop condition is false at once, so no frame runs and the
    // result holds just the ids reported during the call. A larger value steps until that many
    // runtime loads have been logged, for at most 200 frames.
    std::vector<int> Show(const char* id, Marrowfen::Quillory::PlayerView& view, float len = 1.f) {
        std::vector<int> ids;
        Mgr().ShowPlayerEffectAsync(id, &view, len, [&](int i) { ids.push_back(i); }).Forget();
        for (int i = 0; i < 200 && Logged(eng::LogType::Warning, "运行时加载") < expectedLoads; ++i)
            Step();
        return ids;
    }
    int expectedLoads = 0;
};

TEST_F(FighterEffects, APoolHitGoesOnTheFirstHangPointOnlyAndAMissLoadsOneForEachPoint) {
    auto& view = Fighter();
    // The row has two hang points but the pool one instance, so the show uses HP_A and leaves HP_B
    // out.
    auto ids = Show("two", view);
    ASSERT_EQ(ids.size(), 1u);
    auto* first = Mgr().RunningItem(ids[0])->MGO.Get();
    EXPECT_EQ(first->GetTransform().Parent()->GetObject().Name(), "HP_A");
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->GetTransform().LocalPosition(), glm::vec3(0.f));

    // The pool is empty now: the load routine makes one instance per hang point.
    std::vector<int> loaded;
    Mgr().ShowPlayerEffectAsync("two", &view, 1.f, [&](int i) { loaded.push_back(i); }).Forget();
    for (int i = 0; i < 200 && loaded.size() < 2; ++i)
        Step();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(Mgr().RunningItem(loaded[0])->MGO.Get()->GetTransform().Parent()->GetObject().Name(),
              "HP_A");
    EXPECT_EQ(Mgr().RunningItem(loaded[1])->MGO.Get()->GetTransform().Parent()->GetObject().Name(),
              "HP_B");
    // The warning is logged once per instance that has to be made, so two hang points give two.
    EXPECT_EQ(Logged(eng::LogType::Warning, "[EffectManager] 特效池为空，运行时加载：Eft_Two"), 2);
}

TEST_F(FighterEffects, APlacedInWorldEffectKeepsItsWorldPositionAndSizeWhenTheFighterMoves) {
    auto& view = Fighter();
    view.GetTransform().SetPosition({5.f, 0.f, 0.f});
    view.GetTransform().SetLocalScale(glm::vec3(2.f));
    auto ids = Show("world", view);
    ASSERT_EQ(ids.size(), 1u);
    auto& t = Mgr().RunningItem(ids[0])->MGO.Get()->GetTransform();
    const glm::vec3 where = t.Position();
    // HP_A is one unit above a fighter of scale 2 standing at x = 5, so its world position is (5,
    // 2, 0). The effect takes over that place and the size of 2, then has no parent, so the later
    // move can't reach it.
    EXPECT_EQ(where, glm::vec3(5.f, 2.f, 0.f));
    view.GetTransform().SetPosition({-30.f, 0.f, 7.f});
    EXPECT_EQ(t.Parent(), nullptr);
    EXPECT_EQ(t.Position(), where);
    EXPECT_EQ(t.LossyScale(), glm::vec3(2.f));
}

TEST_F(FighterEffects, AShortenedShotIsScaledAndAFullLengthShowGetsItsLengthBack) {
    auto& view = Fighter();
    auto ids = Show("shot", view, 0.5f);
    ASSERT_EQ(ids.size(), 1u);
    auto* go = Mgr().RunningItem(ids[0])->MGO.Get();
    auto* ps = go->GetComponent<eng::ParticleSystem>();
    // The template's length of 4 at a factor of 0.5.
    EXPECT_FLOAT_EQ(ps->shape.length, 2.f);
    Mgr().RecycleEffect(ids[0]);
    Frame();
    ids = Show("shot", view, 1.f);
    ASSERT_EQ(ids.size(), 1u);
    // The pool held one instance, so this must be the object that was shortened before. If the
    // factor were not undone, a full-length shot would come out at 2.
    EXPECT_EQ(Mgr().RunningItem(ids[0])->MGO.Get(), go);
    EXPECT_FLOAT_EQ(ps->shape.length, 4.f);
}

TEST_F(FighterEffects, TryFromPoolShowsOnlyAnIdleInstanceAndNeverLoads) {
    auto& view = Fighter();
    // The first call takes the one idle instance; the others find an empty pool, an unknown id and
    // no fighter. None of them may start a load, so the five frames leave time for one to show
    // itself in the count or the log.
    EXPECT_TRUE(Mgr().TryShowPlayerEffectFromPool("two", &view));
    EXPECT_EQ(Mgr().RunningCount(), 1);
    EXPECT_FALSE(Mgr().TryShowPlayerEffectFromPool("two", &view));
    EXPECT_FALSE(Mgr().TryShowPlayerEffectFromPool("missing", &view));
    EXPECT_FALSE(Mgr().TryShowPlayerEffectFromPool("two", nullptr));
    Step(5);
    EXPECT_EQ(Mgr().RunningCount(), 1);
    EXPECT_EQ(Logged(eng::LogType::Warning, "运行时加载"), 0);
}

TEST_F(FighterEffects, BadRequestsLogTheirTexts) {
    auto& view = Fighter();
    Mgr().ShowPlayerEffectAsync("two", nullptr).Forget();
    EXPECT_EQ(Logged(eng::LogType::Error, "------ShowPlayerEffectAsync inView=null--"), 1);
    Mgr().ShowPlayerEffectAsync("nothing", &view).Forget();
    // The fragment ends with a space and also fits the message for the missing fighter, so the
    // count is two.
    EXPECT_EQ(Logged(eng::LogType::Error, "------ShowPlayerEffectAsync "), 2);
    EXPECT_EQ(Logged(eng::LogType::Error, "configid=nothing"), 1);
    EXPECT_EQ(Logged(eng::LogType::Error, "Camp1"), 1);
    Mgr().ShowEffectAtPositionAsync("nothing", CombatCamp::Camp2, {}, {1, 1, 1}).Forget();
    // A request by position uses the same function name in its text. It counts once because the
    // message for the fighter request is worded differently.
    EXPECT_EQ(Logged(eng::LogType::Error,
                     "------ShowPlayerEffectAsync effect=null--with configid=nothing--"),
              1);
}

TEST_F(FighterEffects, ATemplateThatCannotLoadDuringPlayIsLogged) {
    auto& view = Fighter();
    // The pooled one first, then a miss whose template the package lacks.
    effects.push_back(EffectRow("ghost", "Eft_Ghost", 0, {"HP_A"}, 0.f, 1));
    // The tables are installed again because the new row came after the first time. The package
    // stays as it was, so the row exists but its template doesn't.
    InstallTables();
    Mgr().ShowPlayerEffectAsync("ghost", &view).Forget();
    Mgr().ShowEffectAtPositionAsync("ghost", CombatCamp::Camp1, {}, {1, 1, 1}).Forget();
    Step(20);
    // The two ways to show have their own error texts, so the log tells which one failed. Neither
    // leaves a running entry behind.
    EXPECT_EQ(Logged(eng::LogType::Error, "加载玩家特效失败：Eft_Ghost"), 1);
    EXPECT_EQ(Logged(eng::LogType::Error, "加载位置特效失败：Eft_Ghost"), 1);
    EXPECT_EQ(Mgr().RunningCount(), 0);
}

TEST_F(EffectTest, MultiShotRowsHandOutTheChildPointsInTurn) {
    effects = {EffectRow("multi", "Eft_Multi", 0, {"HP_B", "HP_A"}, 0.f, 1),
               EffectRow("single", "Eft_Single", 0, {"HP_B"}, 0.f, 1),
               EffectRow("none", "Eft_None", 0, {}, 0.f, 1)};
    // With this flag, a hang point that has children stands for them, and each call takes the next
    // one. HP_B has two, so three calls give 0, 1 and 0 again. Without the flag, HP_B itself is
    // used, as the "single" row shows.
    effects[0].Multishotpoint = 1;
    InstallTables();
    auto& view = Fighter();
    auto& tables = *GameDataMgr::Instance().ConfigTables;
    std::vector<eng::Transform*> points;
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        Mgr().GetShotSpawnTransforms(&view, tables.TbEffect().GetOrDefault("multi"), points);
        ASSERT_EQ(points.size(), 2u);
        seen.push_back(points[0]->GetObject().Name());
        EXPECT_EQ(points[1]->GetObject().Name(), "HP_A");  // no children: the point itself
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"HP_B_0", "HP_B_1", "HP_B_0"}));
    Mgr().GetShotSpawnTransforms(&view, tables.TbEffect().GetOrDefault("single"), points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->GetObject().Name(), "HP_B");
    // A row without hang points falls back to the fighter's own transform. Without a fighter the
    // list comes back empty, so points from the call before are not left in it.
    Mgr().GetShotSpawnTransforms(&view, tables.TbEffect().GetOrDefault("none"), points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], &view.GetTransform());
    Mgr().GetShotSpawnTransforms(nullptr, tables.TbEffect().GetOrDefault("none"), points);
    EXPECT_TRUE(points.empty());
}

TEST_F(EffectTest, TheBeamIsBoundToTheFighterItIsShownOn) {
    effects = {EffectRow("beam", "Eft_Beam", 0, {"HP_A"}, 0.f, 1)};
    content.Write("Bundles/Effects/Eft_Beam.template.json", R"({"objects": [{"id": 1,
        "name": "Eft_Beam", "components": [{"id": 2, "type": "Marrowfen.Quillory.Role03SkillTrigger"}]}]})");
    BuildAndSeat(1003, CombatCamp::Camp2);
    Prepare();
    auto& view = Fighter(CombatCamp::Camp2);
    std::vector<int> ids;
    Mgr().ShowPlayerEffectAsync("beam", &view, 1.f, [&](int id) { ids.push_back(id); }).Forget();
    ASSERT_EQ(ids.size(), 1u);
    auto* trigger = Mgr()
                        .RunningItem(ids[0])
                        ->MGO.Get()
                        ->GetComponent<Marrowfen::Quillory::Role03SkillTrigger>();
    ASSERT_NE(trigger, nullptr);
    // The instance comes from the pool and knows no fighter beforehand, so the show has to hand it
    // the fighter's system. The check reads it directly after the show, before any frame has run.
    EXPECT_EQ(trigger->mRole03SkillTriggerCharacterSystem, view.mCharacterSystem);
    EXPECT_TRUE(trigger->canHideThisFrame);
}

TEST_F(EffectTest, WithShootingSwitchedOffNothingShowsAndTheTryOperationsAnswerFalse) {
    effects = {EffectRow("a", "Eft_A", 0, {"HP_A"}, 0.f, 2)};
    PlainTemplate("Eft_A");
    // The last argument turns IsShot off in the tuning asset. Preparation ignores that switch and
    // still fills the pool with 1 seat × 2 instances, so the free count of 2 at the end proves
    // that no show took one.
    BuildAndSeat(1001, CombatCamp::Camp1, false);
    Prepare();
    auto& view = Fighter();
    Mgr().ShowPlayerEffectAsync("a", &view).Forget();
    Mgr().ShowEffectAtPositionAsync("a", CombatCamp::Camp1, {}, {1, 1, 1}).Forget();
    Mgr().ShowBullet("a", &view, nullptr).Forget();
    EXPECT_FALSE(Mgr().TryShowPlayerEffectFromPool("a", &view));
    EXPECT_FALSE(Mgr().TryShowBulletFromPool("a", &view, nullptr, nullptr));
    Step(10);
    EXPECT_EQ(Mgr().RunningCount(), 0);
    EXPECT_EQ(Mgr().FreeCount("Eft_A"), 2);
}

// ---------------------------------------------------------------------------------------------
// Bullets

class Bullets : public EffectTest {
protected:
    Bullets() {
        effects = {EffectRow("bullet", "Eft_Bullet", 1, {"HP_A"}, 0.f, 1)};
        // The row has one template per side, but with a single seat on side 1 only _01 is needed.
        BulletTemplate("Eft_Bullet_01");
        BuildAndSeat();
        auto& bullets = Marrowfen::Quillory::BulletManager::Instance();
        // The bullet root has to exist before Prepare, since pooled bullets are parked under it
        // and not under the effect root.
        bullets.Initialize();
        root = bullets.BulletRootTransform();
        Prepare();
    }
    eng::Transform* root = nullptr;
};

TEST_F(Bullets, PreloadedBulletsWaitParkedUnderTheBulletRootAndFireFromThePool) {
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(instances.size(), 1u);
    auto* go = instances[0].operation->Result();
    // Unlike plain effects, an idle bullet stays active and is moved to the stash position, so its
    // place and not its active flag tells whether it is in use.
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_EQ(go->GetTransform().Parent(), root);
    EXPECT_EQ(go->GetTransform().Position(), KpBulletLogicAgent::PoolStashPosition);

    auto& view = Fighter(CombatCamp::Camp1);
    view.GetTransform().SetPosition({3.f, 0.f, 0.f});
    KpBulletLogicAgent* fired = nullptr;
    EXPECT_TRUE(Mgr().TryShowBulletFromPool("bullet", &view, root, nullptr,
                                            [&](KpBulletLogicAgent* a) { fired = a; }));
    ASSERT_NE(fired, nullptr);
    EXPECT_EQ(fired->Guid, 2);
    // The fighter stands at (3, 0, 0) and HP_A is one unit above it.
    EXPECT_EQ(go->GetTransform().Position(), glm::vec3(3.f, 1.f, 0.f));
    EXPECT_TRUE(go->GetComponent<eng::ParticleSystem>()->IsPlaying());
    // The pool held a single bullet and it is in flight, so a second shot from the pool must be
    // refused.
    EXPECT_FALSE(Mgr().TryShowBulletFromPool("bullet", &view, root, nullptr));

    Mgr().RecycleEffect(fired->Guid);
    Frame();
    EXPECT_TRUE(go->ActiveSelf());  // bullets stay active, parked by their agent
    EXPECT_EQ(go->GetTransform().Position(), KpBulletLogicAgent::PoolStashPosition);
    EXPECT_EQ(go->GetTransform().Parent(), root);
    EXPECT_EQ(Mgr().FreeCount("Eft_Bullet_01"), 1);
}

TEST_F(Bullets, AnEmptyPoolLoadsABulletUnderTheGivenRoot) {
    auto& view = Fighter(CombatCamp::Camp1);
    // Takes the one pooled bullet and id 2, so the next shot has to load and must get id 3.
    ASSERT_TRUE(Mgr().TryShowBulletFromPool("bullet", &view, root, nullptr));
    std::vector<int> guids;
    Mgr()
        .ShowBullet("bullet", &view, root, [&](KpBulletLogicAgent* a) { guids.push_back(a->Guid); })
        .Forget();
    for (int i = 0; i < 200 && guids.empty(); ++i)
        Step();
    ASSERT_EQ(guids.size(), 1u);
    EXPECT_EQ(guids[0], 3);
    EXPECT_EQ(Mgr().RunningItem(3)->MGO.Get()->GetTransform().Parent(), root);
    EXPECT_EQ(Logged(eng::LogType::Warning, "运行时加载：Eft_Bullet_01"), 1);
}

// ---------------------------------------------------------------------------------------------
// Release and the decisions around it

TEST_F(EffectTest, AfterReleaseTheNextPreparationStartsEmptyWithIdsFromTwo) {
    effects = {EffectRow("a", "Eft_A", 0, {"HP_A"}, 0.f, 1)};
    PlainTemplate("Eft_A");
    BuildAndSeat();
    // Three rounds prove that a release leaves nothing behind that would disturb the next
    // preparation, for a new manager as well as for one that is used again.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Round 0 ends with the first release (a new manager), rounds 1 and 2 with later ones
        // (the same manager, emptied).
        EffectManager* before = &Mgr();
        Prepare();
        auto& view = Fighter();
        EXPECT_EQ(Mgr().FreeCount("Eft_A"), 1);
        Mgr().ShowPlayerEffectAsync("a", &view).Forget();
        EXPECT_EQ(Mgr().RunningCount(), 1);
        // These references turn null once their objects are destroyed, which a plain pointer
        // couldn't show. The step after Release lets the destruction take place.
        eng::Ref<eng::GameObject> running = Mgr().RunningItem(2)->MGO;
        eng::Ref<eng::Transform> root = Mgr().EffectRoot();
        Mgr().Release();
        Step();
        EXPECT_EQ(running.Get(), nullptr);
        EXPECT_EQ(root.Get(), nullptr);
        EXPECT_EQ(Mgr().MPreloadState(), EffecPreloadState::None);
        EXPECT_EQ(Mgr().RunningCount(), 0);
        EXPECT_EQ(Mgr().FreeCount("Eft_A"), 0);
        // The old address is just compared and not followed, because the manager it belonged to
        // may be gone.
        if (round == 0)
            EXPECT_NE(&Mgr(), before);
        else
            EXPECT_EQ(&Mgr(), before);
        EXPECT_EQ(Mgr().GetEftGuid(), 2);
        // The check above used up id 2. Setting the last id back to 1 makes the next round's first
        // show get 2 again, which RunningItem(2) relies on.
        Mgr().SetLastEftGuidForTest(1);
    }
}

TEST_F(EffectTest, AManagerWithoutContainersIgnoresRequestsWithOneWarning) {
    // Tables are there but Prepare is not called, so the manager has no pools. Each request has to
    // stop before touching them, and the warning appears once, not once per request.
    effects = {EffectRow("a", "Eft_A", 0, {"HP_A"}, 0.f, 1)};
    InstallTables();
    auto& view = Fighter();
    Mgr().ShowPlayerEffectAsync("a", &view).Forget();
    Mgr().ShowEffectAtPositionAsync("a", CombatCamp::Camp1, {}, {1, 1, 1}).Forget();
    EXPECT_FALSE(Mgr().TryShowPlayerEffectFromPool("a", &view));
    EXPECT_FALSE(Mgr().TryShowBulletFromPool("a", &view, nullptr, nullptr));
    Mgr().RecycleEffect(2);
    Mgr().OnUpdate();
    Step(5);
    EXPECT_EQ(Logged(eng::LogType::Warning, "[EffectManager] 未初始化，忽略特效请求"), 1);
    EXPECT_EQ(Mgr().RunningCount(), 0);
    EXPECT_FALSE(Mgr().HasContainers());
}

TEST_F(EffectTest, TemplatesLoadedDuringPlayAreReleasedWithTheManager) {
    effects = {EffectRow("a", "Eft_A", 0, {"HP_A"}, 0.f, 0)};
    PlainTemplate("Eft_A");
    BuildAndSeat();
    Prepare();
    // After this the preload no longer holds the template. If it is still loaded later, that is
    // because the manager took a handle of its own for the show.
    for (auto& l : loads)
        l.handle->Release();  // the switch lets its preload go
    auto& view = Fighter();
    int shown = 0;
    Mgr().ShowPlayerEffectAsync("a", &view, 1.f, [&](int) { ++shown; }).Forget();
    for (int i = 0; i < 200 && shown == 0; ++i)
        Step();
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(eng::Engine::Current()->Assets().DefaultPackage()->IsLoaded("Eft_A"));
    Mgr().Release();
    // Unloading is given a few frames after the release before the package is asked again.
    Step(3);
    EXPECT_FALSE(eng::Engine::Current()->Assets().DefaultPackage()->IsLoaded("Eft_A"));
}

TEST_F(EffectTest, ALoadingRoutineResumedAfterReleaseDestroysItsInstanceAndEndsQuietly) {
    // A preload count of 0 leaves the pool empty, so the show has to load and is still waiting
    // when the manager goes away.
    effects = {EffectRow("a", "Eft_A", 0, {"HP_A"}, 0.f, 0)};
    PlainTemplate("Eft_A");
    BuildAndSeat();
    Prepare();
    auto& view = Fighter();
    int shown = 0;
    Mgr().ShowPlayerEffectAsync("a", &view, 1.f, [&](int) { ++shown; }).Forget();
    Mgr().Release();  // the routine is waiting for its instance
    // Long enough for the routine to resume. It must notice the release, destroy the instance it
    // was waiting for and skip the callback, so no effect is left in the world without a manager
    // to return it.
    Step(30);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(world().Find("Eft_A"), nullptr);
    EXPECT_EQ(Mgr().RunningCount(), 0);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}

}  // namespace
}  // namespace effect_test
