/*
 * Checks the match controller's damage and paint rules by calling them directly, without bullets
 * or animation. Match() seats two fighters per camp with 100 health and gives each role its own
 * paint width, so that a result can be traced to a fighter. Damage is read from health. Paint is
 * read from the stamps that StampObserver collects. Cone damage also depends on a curve held by a
 * global asset object, which FanCurve() installs and the fixture's destructor takes away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Other/GameConfig.h"
#include "engine/anim/curve.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

// Id that ties seat 4 to the AI row added in Match().
constexpr int kBot = 7;

class DamageRules : public CombatTest {
protected:
    // The asset object lives in this test's world, so a global pointer left behind would dangle in
    // the next test. It is cleared only if it is still the one installed here.
    ~DamageRules() override {
        if (GameAssetsMgr::Instance == curves_)
            GameAssetsMgr::Instance = nullptr;
    }

    // Seat 1 the local player (camp 1, role 1001), seat 2 a team-mate (1002), seats 3 and 4
    // enemies (1003, 1004; seat 4 a bot with half damage), all at 100 hp on the arena.
    void Match(GamePlayStateType mode = GamePlayStateType::Combat) {
        for (auto& l : levels)
            l.MaxHp = 100;
        // Widths come out as 1.5, 2.5, 3.5 and 4.5 for roles 1001 to 1004, so a stamp's width
        // shows whose role shaped it.
        for (auto& r : roles) {
            r.PaintShapeIndex = r.Id == 1001 ? 1 : 2;
            r.PaintShapeParam1 = 2.f;
            r.PaintShapeParam2 = 0.5f + static_cast<float>(r.Id - 1000);
        }
        auto ai = combat_test::Blank<cfg::Ferrowick::AICharacter>();
        ai.Id = kBot;
        // In ten-thousandths: 5000 halves the bot's damage.
        ai.AIDamageMultipy = 5000;
        ai.AIPaintScaleMultipy = 10000;
        aiCharacters.push_back(ai);
        InstallTables();
        // Changes a copy and installs that, leaving the shared config object as it was.
        auto config = std::make_shared<::GameConfig>(*GameDataMgr::Instance().GameConfig);
        config->PaintHardness = 0.7f;
        config->PaintStrength = 0.9f;
        config->CharacterDieExplodeRange = 3.f;
        config->CharacterDiveEftRange = 1.2f;
        GameDataMgr::Instance().GameConfig = config;
        BuildArena();
        controller = &Controller(mode);
        controller->CurState = CombatSubState::Fighting;
        controller->StampObserver = [this](const PaintParams& p) { stamps.push_back(p); };
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp1);
        Seat(3, 1003, CombatCamp::Camp2);
        Seat(4, 1004, CombatCamp::Camp2, false, -1, kBot);
        Build(1);
        Build(2, {-3.f, 0.f, 0.f});
        Build(3, {0.f, 0.f, 8.f});
        Build(4, {-8.f, 0.f, 8.f});
    }

    // Slot 3 of the bullet curves answers `value` everywhere.
    void FanCurve(float value) {
        // The holder is made once per test and kept inactive, so the component only carries data.
        // Later calls just replace the curve.
        if (curves_ == nullptr) {
            eng::GameObject& holder = world().CreateObject("Curves");
            holder.SetActive(false);
            curves_ = &holder.AddComponent<GameAssetsMgr>();
        }
        // Four slots so that index 3 exists; two keys of equal value make the curve flat, and the
        // result no longer depends on distance.
        curves_->bulletCurveCfg.assign(4, eng::AnimationCurve());
        curves_->bulletCurveCfg[3] = eng::AnimationCurve({{0.f, value}, {1.f, value}});
        GameAssetsMgr::Instance = curves_;
    }

    void Place(int id, glm::vec3 at) { Of(id).view->GetTransform().SetPosition(at); }
    int Hp(int id) { return Of(id).system->CurHp(); }

    CombatLogicSingleton* controller = nullptr;
    std::vector<PaintParams> stamps;

private:
    GameAssetsMgr* curves_ = nullptr;
};

// The scale belongs to the attacker: seat 4 deals 3 for 7 but takes 7 in full. The beginner rule
// looks at health before the hit, so one blow may go from 97 to 40.
TEST_F(DamageRules, DirectDamageScalesForBotsAndSparesTheBeginnerBelowFifty) {
    Match();
    // A bot's 7 at half damage: 3 (cut toward zero).
    controller->MakeDamage(4, 1, 7);
    EXPECT_EQ(Hp(1), 97);
    controller->MakeDamage(1, 4, 7);
    EXPECT_EQ(Hp(4), 93);
    // An unknown target must simply be ignored.
    controller->MakeDamage(1, 99, 7);  // no such fighter

    controller->playState = GamePlayStateType::Guide;
    controller->MakeDamage(3, 1, 57);
    EXPECT_EQ(Hp(1), 40);  // taken in full from 97, even below 50
    controller->MakeDamage(3, 1, 30);
    EXPECT_EQ(Hp(1), 40);  // below 50: spared
    controller->MakeDamage(1, 3, 30);
    EXPECT_EQ(Hp(3), 70);  // only the local player is spared
}

// Damage is the base of 4 times the curve, rounded with halves to even: 4 × 0.375 = 1.5 gives 2, 4
// × 0.625 = 2.5 also gives 2, and 4 × 0.875 = 3.5 gives 4.
TEST_F(DamageRules, TheConeReachesByDistanceAngleAndWallsAndRoundsHalvesToEven) {
    Match();
    // Base damage 400 × 100 ÷ 10000 = 4.
    auto* row = SkillRow(10041);
    row->Damagemultipler = 400;
    // Reach and angle of the cone. A reach of 4 still hits a target 5.5 m from the attacker's
    // centre, but not one at 5.6 m.
    row->FloatParamAry = {4.f, 90.f};
    struct Case {
        const char* what;
        glm::vec3 attacker;
        glm::quat facing;
        glm::vec3 target;
        int shielded;
        float curve;
        // Empty when the cone must not reach the target.
        std::optional<int> damage;
    };
    // The constructor takes w first, so this is no rotation, facing +z; the next one turns +z to
    // +x.
    const glm::quat north(1.f, 0.f, 0.f, 0.f);
    const glm::quat east = glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 1.f, 0.f));
    const std::vector<Case> cases = {
        {"exactly at the reach from the centre", {0, 0, 0}, north, {0, 0, 5.5f}, 0, 0.375f, 2},
        {"1.5 rounds to 2", {0, 0, 0}, north, {0, 0, 3.f}, 0, 0.375f, 2},
        {"2.5 rounds to 2", {0, 0, 0}, north, {0, 0, 3.f}, 0, 0.625f, 2},
        {"3.5 rounds to 4", {0, 0, 0}, north, {0, 0, 3.f}, 0, 0.875f, 4},
        {"beyond the reach", {0, 0, 0}, north, {0, 0, 5.6f}, 0, 1.f, std::nullopt},
        {"behind, near the centre", {0, 0, 0}, north, {0, 0, -1.f}, 0, 1.f, std::nullopt},
        // The wall fills x 5 to 6 and z -3 to 3.
        {"a wall with shielding", {3.5f, 0.5f, 0}, east, {7.f, 0.5f, 0}, 1, 1.f, std::nullopt},
        {"a wall without shielding", {3.5f, 0.5f, 0}, east, {7.f, 0.5f, 0}, 0, 1.f, 4},
        {"a wall, target nearer P than C",
         {4.5f, 0.5f, 0},
         east,
         {5.1f, 0.5f, 0},
         1,
         1.f,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        row->IsRaycast4ImmunityDamage = c.shielded;
        FanCurve(c.curve);
        // All cases share one match, so health is reset before each.
        Of(3).system->SetCurHp(100);
        Place(1, c.attacker);
        Of(1).view->GetTransform().SetRotation(c.facing);
        Place(3, c.target);
        // Out of every cone in the table, so a loss here would mean the wrong target was hit.
        Place(4, {-9.f, 0.f, -9.f});
        controller->MakeFanDamage(1, row);
        EXPECT_EQ(Hp(3), 100 - c.damage.value_or(0));
        EXPECT_EQ(Hp(4), 100);
    }
}

// A box in the cone takes the same 4 as a fighter would, while the team-mate standing nearer loses
// nothing.
TEST_F(DamageRules, TheConeDamagesABoxAndSkipsTeamMatesAndTheDead) {
    Match();
    auto* row = SkillRow(10041);
    row->Damagemultipler = 400;
    row->FloatParamAry = {4.f, 90.f};
    FanCurve(1.f);
    eng::GameObject& boxObject = world().CreateObject("Box");
    boxObject.SetLayer(10);
    boxObject.GetTransform().SetPosition({0.f, 0.f, 3.f});
    boxObject.AddComponent<eng::BoxCollider>();
    auto& box = boxObject.AddComponent<CombatBox>();
    box.mMaxHp = box.mCurHp = 1000;
    Place(2, {0.f, 0.f, 2.f});  // team-mate in the cone
    Place(3, {0.5f, 0.f, 2.5f});
    // The first argument names the attacker, the second is the change in health.
    Of(3).system->ChangeHp(2, -1000);
    ASSERT_TRUE(Of(3).system->IsDead());
    controller->MakeFanDamage(1, row);
    EXPECT_EQ(box.MCurHp(), 1000 - 4);
    EXPECT_EQ(Hp(2), 100);
    // A dead attacker deals nothing.
    Of(1).system->ChangeHp(3, -1000);
    controller->MakeFanDamage(1, row);
    EXPECT_EQ(box.MCurHp(), 1000 - 4);
}

// Each bad row is used twice but may log only once. The two rows belong to different skills, so
// each gets an error of its own.
TEST_F(DamageRules, AConeRowTooShortOrWithoutReachLogsOnceAndDealsNothing) {
    Match();
    FanCurve(1.f);
    Place(3, {0.f, 0.f, 3.f});
    for (std::vector<float> floats : {std::vector<float>{4.f}, std::vector<float>{0.f, 90.f}}) {
        auto* row = SkillRow(floats.size() == 1 ? 10041 : 10042);
        row->FloatParamAry = floats;
        controller->MakeFanDamage(1, row);
        controller->MakeFanDamage(1, row);
        EXPECT_EQ(Logged(eng::LogType::Error, "Skill=" + std::to_string(row->Id)), 1);
    }
    EXPECT_EQ(Hp(3), 100);
}

// Poison measures on the ground plane: 3 and 4 give exactly 5, and the height of 5 is ignored. It
// has no attacker and hurts both camps, and the victim's attacker id becomes 0.
TEST_F(DamageRules, PoisonReachesTheRadiusAndSparesStrictlyInside) {
    Match();
    Place(1, {3.f, 5.f, 4.f});         // exactly 5 on x and z
    Place(2, {2.99f, 0.f, 4.f});       // inside
    Place(3, {-30.f, 0.f, 0.f});       // far out
    Of(4).system->ChangeHp(1, -1000);  // dead: not reached
    controller->MakePoisonDamage({0.f, 0.f, 0.f}, 5.f, 10);
    EXPECT_EQ(Hp(1), 90);
    EXPECT_EQ(Hp(2), 100);
    EXPECT_EQ(Hp(3), 90);
    EXPECT_EQ(Of(3).system->MAtkerId(), 0);
}

TEST_F(DamageRules, EachRuleStampsItsShapeBrushRatioRadiusAndColour) {
    Match();
    auto colour = [](int id) { return GameDataMgr::Instance().GetCampColor(id); };
    struct Case {
        const char* rule;
        std::function<void()> call;
        int paintId;
        int shape;
        int brush;
        std::pair<int, int> brushRange;  // the draw's bounds; (0, 0) no draw
        float angle;
        float ratio;
        float radius;
        eng::Color color;
        float width;  // of the shape's role
    };
    const glm::vec3 at(1.f, 0.15f, 2.f);
    // Shape and width normally follow the fighter's role. The addition is the exception: seat 3
    // paints with role 1001's shape 1 and width 1.5, but in its own colour. The dive uses shape 0
    // and the configured radius of 1.2.
    std::vector<Case> cases = {
        {"stroke",
         [&] { controller->SetOtherRoleAtkParams(3, CombatCamp::Camp2, at, 30.f, 3.f, 0, 0); },
         1,
         2,
         3,
         {0, 4},
         30.f,
         1.5f,
         1.f,
         GameDataMgr::Instance().GetCampColor(CombatCamp::Camp2),
         3.5f},
        {"landing",
         [&] { controller->OnTriggerPaintable(3, 2, at, 45.f, 1.3f); },
         2,
         2,
         11,
         {0, 16},
         45.f,
         1.f,
         1.3f,
         colour(3),
         3.5f},
        {"addition",
         [&] { controller->AdditionPaint(3, 1, at, 60.f, 2.5f); },
         1,
         1,
         5,
         {0, 16},
         60.f,
         1.f,
         2.5f,
         colour(3),
         1.5f},
        {"skill bullet",
         [&] { controller->OnSkillBulletTrigger(4, 1, at, CombatCamp::Camp2, 0.5f, 0); },
         1,
         2,
         9,
         {0, 16},
         0.f,
         1.f,
         0.5f,
         colour(4),
         4.5f},
        {"dive",
         [&] { controller->OnCharacterDive(2, 1, 6, at); },
         1,
         0,
         6,
         {0, 0},
         0.f,
         1.f,
         1.2f,
         colour(2),
         2.5f},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.rule);
        stamps.clear();
        // The one answer waiting for a brush draw. A rule that draws uses it up, so the list ends
        // empty; the dive is handed brush 6 and leaves it behind, which is why the list is cleared
        // after each case.
        scriptedInts = {c.brush};
        // No rule may draw a random float, so this count must not grow.
        const auto draws = floatRanges.size();
        c.call();
        ASSERT_EQ(stamps.size(), 1u);
        const PaintParams& p = stamps[0];
        EXPECT_EQ(p.PaintId, c.paintId);
        EXPECT_EQ(p.Position, at);
        EXPECT_EQ(p.ShapeIndex, c.shape);
        EXPECT_EQ(p.BrushIndex, c.brush);
        EXPECT_FLOAT_EQ(p.RotationAngle, c.angle);
        EXPECT_FLOAT_EQ(p.Ratio, c.ratio);
        EXPECT_FLOAT_EQ(p.Radius, c.radius);
        EXPECT_FLOAT_EQ(p.Length, 2.f);
        EXPECT_FLOAT_EQ(p.Width, c.width);
        EXPECT_FLOAT_EQ(p.Hardness, 0.7f);
        EXPECT_FLOAT_EQ(p.Strength, 0.9f);
        EXPECT_EQ(p.PaintColor, c.color);
        EXPECT_EQ(scriptedInts.empty(), c.brushRange.second != 0);
        EXPECT_EQ(floatRanges.size(), draws);
        scriptedInts.clear();
    }
}

// The splash is in the colour of whoever dealt the last damage: seat 2 for seat 3's death.
// Attacker 0 stands for poison, so there is no colour to take and no stamp.
TEST_F(DamageRules, ADeathSplashTakesTheKillersColourAndAPoisonDeathPaintsNothing) {
    Match();
    Of(3).system->ChangeHp(2, -1000);
    controller->OnCharacterDie(3, 1, 9, {0.f, 0.15f, 8.f});
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].ShapeIndex, 0);
    EXPECT_EQ(stamps[0].BrushIndex, 9);
    EXPECT_FLOAT_EQ(stamps[0].Radius, 3.f);
    EXPECT_EQ(stamps[0].PaintColor, GameDataMgr::Instance().GetCampColor(2));
    Of(4).system->ChangeHp(0, -1000);
    controller->OnCharacterDie(4, 1, 9, {0.f, 0.15f, 8.f});
    EXPECT_EQ(stamps.size(), 1u);
}

TEST_F(DamageRules, OnlyTheAdditionPaintsBeforeTheFightAndNeedsRole1001) {
    Match();
    controller->CurState = CombatSubState::None;
    // Gives seat 3 a killer, so that the missing death splash can only be due to the state.
    Of(3).system->ChangeHp(2, -1000);
    controller->OnTriggerPaintable(1, 1, {}, 0.f, 1.f);
    controller->OnSkillBulletTrigger(1, 1, {}, CombatCamp::Camp1, 1.f, 5);
    controller->OnCharacterDie(3, 1, 0, {});
    controller->OnCharacterDive(1, 1, 0, {});
    EXPECT_TRUE(stamps.empty());
    controller->AdditionPaint(1, 1, {}, 0.f, 2.5f);
    EXPECT_EQ(stamps.size(), 1u);
}

TEST_F(DamageRules, AdditionPaintWithoutRole1001DoesNothing) {
    // The role has to go before the tables are installed. Match() is not used, as it seats a
    // fighter with that role.
    std::erase_if(roles, [](const auto& r) { return r.Id == 1001; });
    InstallTables();
    controller = &Controller(GamePlayStateType::Combat);
    std::vector<PaintParams> seen;
    controller->StampObserver = [&seen](const PaintParams& p) { seen.push_back(p); };
    controller->AdditionPaint(1, 1, {}, 0.f, 2.5f);
    EXPECT_TRUE(seen.empty());
}

// Normal play asks for no record: a match's every shot kept as text would outlive the match.
TEST_F(DamageRules, TheCallRecordIsKeptOnlyWhileAskedFor) {
    Match();
    auto* row = SkillRow(10041);
    auto play = [&] {
        controller->MakeFanDamage(1, row);
        controller->AdditionPaint(1, 1, {}, 0.f, 2.5f);
        controller->OnCharacterDive(1, 1, 0, {});
    };
    play();
    EXPECT_TRUE(controller->DamageCalls.empty());
    // The first run's stamps are the measure for the second: recording must not change what gets
    // painted.
    const std::size_t stampsBefore = stamps.size();
    controller->RecordDamageCalls = true;
    play();
    EXPECT_EQ(controller->DamageCalls,
              (std::vector<std::string>{"MakeFanDamage(1,10041)",
                                        "AdditionPaint(1,1,0.00,0.00,0.00,0.00,2.50)",
                                        "OnCharacterDive(1,1,0,0.00,0.00,0.00)"}));
    EXPECT_EQ(stamps.size(), 2 * stampsBefore);
}

// Unlike poison, this splash counts height: seat 4 stands 2.1 m straight up and is missed. Seat 3,
// at exactly 2 m, is hit, so the size itself is still within reach.
TEST_F(DamageRules, TheSkillBulletSplashDamagesOtherCampsWithinItsSizeIn3D) {
    Match();
    Place(3, {0.f, 0.f, 2.f});
    Place(4, {0.f, 2.1f, 0.f});  // 2.1 m straight up: outside a size of 2
    Place(2, {0.f, 0.f, 1.f});   // the attacker's own camp
    controller->OnSkillBulletTrigger(1, 1, {0.f, 0.f, 0.f}, CombatCamp::Camp1, 2.f, 10);
    EXPECT_EQ(Hp(3), 90);
    EXPECT_EQ(Hp(4), 100);
    EXPECT_EQ(Hp(2), 100);
}

}  // namespace
