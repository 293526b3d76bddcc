/*
 * Runs the role 1003 beam against live fighters and checks its hits, paint and speed lines. Beam()
 * builds the whole scene and must run before Hits() or Damage(), because both read fighters and
 * health values that it sets up. Two observers installed there, one for paint stamps and one for
 * the speed line event, fill vectors that the tests read after stepping frames. Time moves only
 * through Frame, at 70 frames per second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/Model/ModelTypes.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/Role03SkillTrigger.h"
#include "Hotfix/GameLogic/Paint/PaintTypes.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

class BeamTest : public CombatTest {
protected:
    // The speed line delegate captures this fixture, so it has to leave the group before the
    // vector it writes to is destroyed.
    ~BeamTest() override { group_.RemoveAllListener(); }

    // The local player (seat 1, role 1003) at the origin facing +z, a friend (seat 2) and an
    // opponent (seat 3) 4 m ahead of it, and a beam object 1 × 2 × 18 m ahead of seat 1.
    Role03SkillTrigger& Beam(bool bind = true) {
        for (auto& l : levels)
            l.MaxHp = 100000;
        SkillRow(10032)->Damagemultipler = 3000;
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Seat(1, 1003, CombatCamp::Camp1, true);
        Seat(2, 1001, CombatCamp::Camp1);
        Seat(3, 1001, CombatCamp::Camp2);
        Build(1, {0.f, 0.f, 0.f});
        Build(2, {0.f, 0.f, 2.f});
        Build(3, {0.f, 0.f, 4.f});
        // Born fighters take no damage.
        EXPECT_GE(FramesUntil([&] {
                      return !Of(3).system->IsModelRunning(EModelType::Born) &&
                             !Of(2).system->IsModelRunning(EModelType::Born);
                  }),
                  0);
        CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        match.LocalPlayer = Of(1).system;
        match.StampObserver = [this](const PaintParams& p) { stamps.push_back(p); };
        group_.Add<CombatEventDefine::ShowScreenSpeedEft>(
            eng::Delegate<void(const CombatEventDefine::ShowScreenSpeedEft&)>(
                this, "speed", [this](const auto& m) { speedLines.push_back(m.MIsShow); }));
        eng::GameObject& object = world().CreateObject("Beam");
        // The object stays inactive until the box is sized and the trigger component is added, so
        // activation sees a complete beam. Centred at z 9 with length 18, the box covers z 0 to 18
        // and holds both other fighters.
        object.SetActive(false);
        object.GetTransform().SetPosition({0.f, 1.f, 9.f});
        auto& box = object.AddComponent<eng::BoxCollider>();
        box.SetTrigger(true);
        box.SetSize({1.f, 2.f, 18.f});
        auto& beam = object.AddComponent<Role03SkillTrigger>();
        object.SetActive(true);
        // Binding follows activation, so the first show runs while no fighter is set on the beam.
        if (bind)
            beam.SetCharacterSystem(Of(1).system);
        return beam;
    }
    int Hits(int id) {
        // Hits are derived from lost health, which works because Beam() gives all levels 100000
        // health. With a damage of 30, a loss of 90 counts as 3 hits; the max avoids a division by
        // zero.
        const int lost = 100000 - Of(id).system->CurHp();
        return lost / std::max(1, Damage());
    }
    int Damage() { return 3000 * Of(1).system->MAttribute.Atk / 10000; }
    // An extra splash is told apart from the strokes by its radius alone, compared exactly with
    // the constant.
    int ExtraSplashes() {
        int n = 0;
        for (const PaintParams& p : stamps)
            n += p.Radius == Role03SkillTrigger::kSplashRadius ? 1 : 0;
        return n;
    }

    std::vector<PaintParams> stamps;
    std::vector<bool> speedLines;

private:
    eng::ListenerGroup group_;
};

TEST_F(BeamTest, AnOpponentInTheBeamIsHitAtContactAndAfterEachRearm) {
    Role03SkillTrigger& beam = Beam();
    ASSERT_GT(Damage(), 0);
    Frame(3);
    EXPECT_EQ(Hits(3), 1);
    EXPECT_EQ(Hits(2), 0);
    EXPECT_EQ(Hits(1), 0);
    // About 1 / (0.3 s + a frame) more per second.
    Frame(70);
    // Seventy frames are one second and a rearm takes about 0.314 s, so roughly three hits join
    // the first one. The range of 3 to 5 leaves room for where the frames fall.
    EXPECT_GE(Hits(3), 3);
    EXPECT_LE(Hits(3), 5);
    EXPECT_EQ(Hits(2), 0);
    EXPECT_EQ(Hits(1), 0);
    // Destroyed: never again.
    const int before = Hits(3);
    eng::Destroy(beam.GetObject());
    Frame(70);
    EXPECT_EQ(Hits(3), before);
}

TEST_F(BeamTest, ItPaintsAlongTheBeamAndItsExtraSplashOnlyAfterAHitOfThisShow) {
    Role03SkillTrigger& beam = Beam();
    // The opponent moves out: nothing is hit, so no extra splash anywhere.
    Of(3).view->GetTransform().SetPosition({8.f, 0.f, -8.f});
    // Fourteen frames are 0.2 s, enough for at least three ordinary stamps although nobody is hit.
    Frame(14);
    EXPECT_GE(stamps.size(), 3u);
    EXPECT_EQ(ExtraSplashes(), 0);
    EXPECT_FALSE(beam.AdditionPaintPos.has_value());
    // Back in the beam: the hit sets the spot, the extra splash follows.
    Of(3).view->GetTransform().SetPosition({0.f, 0.f, 4.f});
    Frame(30);
    ASSERT_TRUE(beam.AdditionPaintPos.has_value());
    EXPECT_GT(ExtraSplashes(), 0);
    // A new show forgets the old spot.
    beam.SetCharacterSystem(Of(1).system);
    EXPECT_FALSE(beam.AdditionPaintPos.has_value());
}

TEST_F(BeamTest, TheFirstShowSendsNoSpeedLinesButItsEndDoes) {
    Role03SkillTrigger& beam = Beam();
    EXPECT_TRUE(speedLines.empty());
    // Hiding sends false even though the first show sent nothing; the next activation then sends
    // true.
    beam.GetObject().SetActive(false);
    EXPECT_EQ(speedLines, std::vector<bool>{false});
    beam.GetObject().SetActive(true);
    EXPECT_EQ(speedLines, (std::vector<bool>{false, true}));
}

TEST_F(BeamTest, FacingBearingsAreCompassDegrees) {
    EXPECT_NEAR(Role03SkillTrigger::FacingBearing({0, 0, 1}), 0.f, 1e-3f);
    EXPECT_NEAR(Role03SkillTrigger::FacingBearing({1, 0, 0}), 90.f, 1e-3f);
    // Bearings run clockwise from +z and stay non-negative, so -x gives 270 and not -90. A
    // vertical direction has no horizontal part and gives 0.
    EXPECT_NEAR(Role03SkillTrigger::FacingBearing({-1, 0, 0}), 270.f, 1e-3f);
    EXPECT_NEAR(Role03SkillTrigger::FacingBearing({0, 1, 0}), 0.f, 1e-3f);
}

}  // namespace
