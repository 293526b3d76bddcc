/*
 * Drives a poison circle through whole frames of a real match and measures what it does to
 * fighters, to its projector's material and to its texture. Match() builds tables, arena, fighters
 * and a sleeping circle; a test then adjusts fields, calls Wake() for the setup and Start() for
 * the fight, and steps the engine. Before Start() the circle is set up but neither shrinks nor
 * hurts. Damage is read as health lost, so the ticks of one test add up. Settings come from the
 * component's own fields unless Match() is given floats for the settings row.
 */
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/Brawl/register_trap_and_circle_types.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/paint/material.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;

// Logged once when setup runs to its end, so its count tells a finished setup from one that
// stopped early.
constexpr const char* kReady = "【PoisonCircle】Compute Shader初始化成功！";

// Seat 1 (the local player) and seat 2 at 100 hp on the arena; a circle at the origin with its
// projector child, woken by Wake() once a test has set what it needs.
class CircleTest : public CombatTest {
public:
    // Order matters here: types are registered before components are added, and level and settings
    // rows are edited before InstallTables() hands them over. An empty row102 adds no settings
    // row, which leaves the component's own values in force.
    void Match(std::vector<float> row102 = {}) {
        RegisterTrapAndCircleTypes(engine().Types());
        // Far more health than ticks of 5 can use up, so nobody dies in a long run and Lost()
        // keeps counting.
        for (auto& l : levels)
            l.MaxHp = 100000;
        if (!row102.empty()) {
            auto row = combat_test::Blank<F::GameConfig>();
            row.Id = PoisonCircle::kSettingsRow;
            row.FloatParams = row102;
            gameConfigs.push_back(row);
        }
        InstallTables();
        BuildArena();
        controller = &Controller(GamePlayStateType::Brawl);
        controller->CurState = CombatSubState::Fighting;
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(2, 1002, CombatCamp::Camp2);
        Build(1);
        Build(2, {3.f, 0.f, 0.f});
        circleObject = &world().CreateObject("PoisonCircle");
        // Kept inactive so that setup waits for Wake(); fields changed after Match() are therefore
        // in place when setup reads them.
        circleObject->SetActive(false);
        circle = &circleObject->AddComponent<PoisonCircle>();
        circle->PoisonCompute = "PoisonCircle";
        eng::GameObject& decal = world().CreateObject("PoisonDecal");
        decal.GetTransform().SetParent(&circleObject->GetTransform());
        decal.SetActive(false);
        projector = &decal.AddComponent<eng::DecalProjector>();
        auto material = std::make_shared<eng::Material>(nullptr);
        // A known starting queue: waking is expected to change it to 2000 and destruction to bring
        // back 3000.
        material->SetRenderQueue(3000);
        projector->material.SetShared(material);
        circle->PoisonDecal = eng::Ref<eng::DecalProjector>(projector);
    }
    void Wake() { circleObject->SetActive(true); }
    void Place(int id, glm::vec3 at) { Of(id).view->GetTransform().SetPosition(at); }
    // Total damage since the match began, not since the last call; a test that wants one tick
    // compares two readings.
    int Lost(int id) { return Of(id).system->MaxHp() - Of(id).system->CurHp(); }
    void Start() { CombatEventDefine::StartCombat::SendEventMessage(); }

    CombatLogicSingleton* controller = nullptr;
    eng::GameObject* circleObject = nullptr;
    PoisonCircle* circle = nullptr;
    eng::DecalProjector* projector = nullptr;
};

TEST_F(CircleTest, WakingSetsUpTheDrawingAndWaitsAtTheStartRadius) {
    Match();
    Wake();
    EXPECT_EQ(PoisonCircle::Instance(), circle);
    EXPECT_EQ(Logged(eng::LogType::Log, kReady), 1);
    EXPECT_FLOAT_EQ(circle->MCurInnerRadius, 150.f);
    EXPECT_EQ(circle->DamagePerPeriod(), 5);
    ASSERT_NE(circle->PoisonTexture(), nullptr);
    EXPECT_EQ(circle->PoisonTexture()->Width(), 4096);
    EXPECT_EQ(circle->PoisonTexture()->Desc().wrap, eng::TargetWrap::Clamp);
    EXPECT_TRUE(projector->GetObject().ActiveSelf());
    EXPECT_TRUE(projector->Enabled());
    const eng::Material* m = projector->material.Current();
    EXPECT_EQ(m->RenderQueue(), 2000);
    EXPECT_EQ(m->GetTexture(eng::PropertyId("Base_Map")), circle->PoisonTexture());
    // StartCombat has not been sent, so 70 frames must leave the radius alone.
    Step(70);
    EXPECT_FLOAT_EQ(circle->MCurInnerRadius, 150.f) << "nothing shrinks before the fight";
}

// The border belongs to the poison: a distance equal to the radius hurts, anything less does not.
// Shrink speed 0 holds the radius at 10 m, so only the positions decide.
TEST_F(CircleTest, AFighterOnTheRadiusIsHurtAndOneJustInsideIsNot) {
    Match({40.f, 10.f, 0.f, 5.f, 10.f, 0.5f, 2.f});
    Wake();
    // The square root of 36 + 64 is 10.
    Place(1, {6.f, 0.f, 8.f});      // exactly 10 m
    Place(2, {5.99f, 0.f, 7.99f});  // 0.01 m inside
    Start();
    // Two frames of 0.25 s fill one 0.5 s period, which gives a single tick of 5.
    engine().SetFixedFrameDelta(0.25);
    Step(2);
    EXPECT_EQ(Lost(1), 5);
    EXPECT_EQ(Lost(2), 0);
}

TEST_F(CircleTest, TheDefaultsShrinkFrom150To5In145SecondsAndHurt5EveryHalfSecond) {
    Match();
    Wake();
    Place(1, {0.f, 0.f, 9.f});
    Place(2, {0.f, 0.f, 1.f});
    Start();
    engine().SetFixedFrameDelta(0.1);
    int frames = 0;
    // The frame cap ends the loop if the circle never reaches its minimum.
    while (circle->InShrink() && frames < 2000) {
        Step();
        ++frames;
    }
    // From 150 m to 5 m in 145 s is 1 m/s, or 0.1 m per frame: 1450 frames, with one frame allowed
    // for float rounding.
    EXPECT_NEAR(frames, 1450, 1);
    EXPECT_FLOAT_EQ(circle->MCurInnerRadius, 5.f);
    // Seat 1 has been out since the radius passed 9 m, 4 s before the end.
    const int lost = Lost(1);
    // Four seconds hold eight periods of 0.5 s, about 40 damage. One tick either way is allowed
    // because the damage clock need not be at zero when the radius passes 9 m.
    EXPECT_NEAR(lost, 5 * 8, 5);
    EXPECT_EQ(lost % 5, 0);
    // Ten more frames make 1 s, so two ticks: damage goes on after the shrinking has ended.
    Step(10);
    EXPECT_EQ(Lost(1), lost + 10) << "5 every 0.5 s";
    EXPECT_EQ(Lost(2), 0);
}

TEST_F(CircleTest, ALongFrameHurtsOnceAndCarriesTheRest) {
    Match({40.f, 1.f, 0.f, 1.f, 10.f, 0.5f, 2.f});
    Wake();
    Place(1, {0.f, 0.f, 9.f});
    Start();
    // Raises the cap on a frame's length so that the 0.7 s frame is not cut short.
    engine().Clock().SetMaximumDeltaTime(1.0);
    engine().SetFixedFrameDelta(0.7);
    Step();
    EXPECT_EQ(Lost(1), 5);
    // 0.7 s less one period of 0.5 s leaves 0.2 s. The next frame brings the clock to 0.55 s,
    // which pays for the second tick and leaves 0.05 s.
    EXPECT_NEAR(circle->DamageClock(), 0.2f, 1e-5);
    engine().SetFixedFrameDelta(0.35);
    Step();
    EXPECT_EQ(Lost(1), 10);
    EXPECT_NEAR(circle->DamageClock(), 0.05f, 1e-5);
}

TEST_F(CircleTest, NobodyIsHurtBeforeTheFightOrAfterTheSettlementAndPauseFreezesAll) {
    // Shrinking at 0.2 m/s from 1 m to 0.5 m leaves the radius above its minimum at both the pause
    // and the settlement, so a radius that stands still there was stopped and did not merely run
    // out.
    Match({40.f, 1.f, 0.2f, 0.5f, 10.f, 0.5f, 2.f});
    Wake();
    Place(1, {0.f, 0.f, 9.f});
    engine().SetFixedFrameDelta(0.25);
    Step(8);
    EXPECT_EQ(Lost(1), 0);
    Start();
    Step(2);
    EXPECT_EQ(Lost(1), 5);
    controller->IsPauseCombat = true;
    // Both radius and damage clock must come through the pause unchanged; the two frames after it
    // then complete exactly one more period.
    const float radius = circle->MCurInnerRadius;
    const float clock = circle->DamageClock();
    Step(8);
    EXPECT_EQ(Lost(1), 5);
    EXPECT_EQ(circle->MCurInnerRadius, radius);
    EXPECT_EQ(circle->DamageClock(), clock);
    controller->IsPauseCombat = false;
    Step(2);
    EXPECT_EQ(Lost(1), 10);
    CombatEventDefine::WaitForSettlement::SendEventMessage();
    const float kept = circle->MCurInnerRadius;
    Step(8);
    EXPECT_EQ(Lost(1), 10);
    EXPECT_EQ(circle->MCurInnerRadius, kept) << "the circle keeps its radius";
}

// Runs the cases in one match, each with its own circle. A failed setup still claims Instance(),
// logs one error and leaves a circle that ignores the start of the fight.
TEST_F(CircleTest, EachMissingInputLogsItsTextOnceAndTheCircleOnlyWaits) {
    struct Case {
        const char* name;
        // Takes the fixture rather than a captured circle, because circle and projector point to
        // new objects in each case.
        std::function<void(CircleTest&)> spoil;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"no program", [](CircleTest& t) { t.circle->PoisonCompute.clear(); },
         "【PoisonCircle】Compute Shader 未赋值！"},
        {"unknown program", [](CircleTest& t) { t.circle->PoisonCompute = "Nope"; },
         "【PoisonCircle】Compute Shader 未赋值！"},
        {"no projector", [](CircleTest& t) { t.circle->PoisonDecal = {}; },
         "【PoisonCircle】Decal Projector 或材质未赋值！"},
        {"no material", [](CircleTest& t) { t.projector->material.SetShared(nullptr); },
         "【PoisonCircle】Decal Projector 或材质未赋值！"},
        {"no kernel",
         [](CircleTest& t) {
             // A program without kernels gets past the lookup by name, so setup fails only at the
             // search for CSMain.
             PaintService::Current().Device().RegisterProgram(
                 std::make_shared<eng::ComputeProgram>("Empty"));
             t.circle->PoisonCompute = "Empty";
         },
         "【PoisonCircle】未找到Compute Shader内核CSMain！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null only in the first pass. Later passes must not call Match() again, since it would
        // seat the same fighters twice.
        if (circleObject == nullptr) {
            Match();
        } else {
            // A fresh circle on the same match.
            eng::GameObject& o = world().CreateObject("PoisonCircle");
            o.SetActive(false);
            circleObject = &o;
            circle = &o.AddComponent<PoisonCircle>();
            circle->PoisonCompute = "PoisonCircle";
            eng::GameObject& decal = world().CreateObject("PoisonDecal");
            decal.SetActive(false);
            projector = &decal.AddComponent<eng::DecalProjector>();
            projector->material.SetShared(std::make_shared<eng::Material>(nullptr));
            circle->PoisonDecal = eng::Ref<eng::DecalProjector>(projector);
        }
        c.spoil(*this);
        circle->InnerRadius = 1.f;  // seat 1 stands outside: it would be hurt
        // Two pairs of cases share a text and the log spans the whole test, so only the increase
        // counts.
        const int before = Logged(eng::LogType::Error, c.text);
        Wake();
        EXPECT_EQ(Logged(eng::LogType::Error, c.text) - before, 1);
        // Compared as a string because comparing two char pointers would compare addresses.
        if (std::string(c.name) == "unknown program") {
            EXPECT_GE(Logged(eng::LogType::Error, "unknown compute program \"Nope\""), 1);
        }
        EXPECT_EQ(PoisonCircle::Instance(), circle);
        Place(1, {0.f, 0.f, 9.f});
        Start();
        const float radius = circle->MCurInnerRadius;
        const int lost = Lost(1);
        Step(70);
        EXPECT_EQ(radius, 1.f);
        EXPECT_EQ(circle->MCurInnerRadius, radius);
        EXPECT_EQ(Lost(1), lost);
        EXPECT_EQ(circle->MyPosition(), glm::vec3(0.f));
        // The step gives the destruction a frame to take effect before the next case wakes its own
        // circle.
        eng::Destroy(*circleObject);
        Step();
    }
}

// Covers a row that is accepted: entries 0, 1 and 2 become outer radius, starting radius and
// shrink speed. Refused rows are covered by BadRow102.
TEST_F(CircleTest, Row102ReplacesTheSettingsAndABadOneIsRefusedWithOneError) {
    {
        Match({40.f, 30.f, 0.2f, 5.f, 10.f, 0.5f, 2.f});
        Wake();
        EXPECT_FLOAT_EQ(circle->OuterRadius, 40.f);
        EXPECT_FLOAT_EQ(circle->MCurInnerRadius, 30.f);
        EXPECT_FLOAT_EQ(circle->ShrinkSpeed, 0.2f);
        EXPECT_EQ(Logged(eng::LogType::Error, "102"), 0);
    }
}

struct BadRow {
    const char* name;
    std::vector<float> row;
    // The part of the error that points at the bad entry: its index and, in some cases, its name
    // and value.
    const char* entry;
};

class BadRow102 : public CircleTest, public ::testing::WithParamInterface<BadRow> {};

// A row is taken whole or not at all. Most cases carry a valid outer radius of 40, yet 300 must
// stand, and setup still finishes with the component's own values.
TEST_P(BadRow102, IsRefusedAndTheSceneSettingsStand) {
    Match(GetParam().row);
    Wake();
    EXPECT_FLOAT_EQ(circle->OuterRadius, 300.f);
    EXPECT_FLOAT_EQ(circle->MCurInnerRadius, 150.f);
    EXPECT_EQ(Logged(eng::LogType::Error, "row 102 refused"), 1);
    EXPECT_EQ(Logged(eng::LogType::Error, GetParam().entry), 1);
    EXPECT_EQ(Logged(eng::LogType::Log, kReady), 1);
}

// Each row has one bad entry. NaN needs its own case because every ordered comparison with it is
// false, so a plain range check can let it through. Zero shrink speed and a minimum equal to the
// start are valid, as rows in the tests above use them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRow102,
    ::testing::Values(
        BadRow{"ZeroPeriod", {40, 30, 0.2f, 5, 10, 0, 2}, "[5] PoisonDamageCalcTime = 0"},
        BadRow{"NegativePeriod", {40, 30, 0.2f, 5, 10, -1, 2}, "[5]"},
        BadRow{"MinimumAboveStart", {40, 30, 0.2f, 50, 10, 0.5f, 2}, "[3] MinInnerRadius = 50"},
        BadRow{"NaNRadius", {40, NAN, 0.2f, 5, 10, 0.5f, 2}, "[1] InnerRadius = nan"},
        BadRow{"ZeroOuter", {0, 30, 0.2f, 5, 10, 0.5f, 2}, "[0]"},
        BadRow{"NegativeShrink", {40, 30, -0.2f, 5, 10, 0.5f, 2}, "[2]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CircleTest, DestructionRestoresTheQueueAndLogsIt) {
    Match();
    Wake();
    // A weak reference, so the test does not itself keep the texture alive.
    eng::TargetRef texture = circle->PoisonTexture();
    // Destroys the component alone; the projector survives and its material can still be read.
    eng::Destroy(*circle);
    Step();
    EXPECT_EQ(projector->material.Current()->RenderQueue(), 3000);
    EXPECT_EQ(Logged(eng::LogType::Log, "【PoisonCircle】恢复材质原始渲染队列：3000"), 1);
    EXPECT_EQ(PoisonCircle::Instance(), nullptr);
    EXPECT_TRUE(texture.expired() || !texture.lock()->IsCreated());
}

TEST_F(CircleTest, TheTextureReadAfterARunShowsTheCircle) {
    Match({40.f, 30.f, 2.f, 5.f, 10.f, 0.5f, 2.f});
    // The colours are set before Wake() so that setup already finds them.
    circle->MainColor = {0.08f, 0.08f, 0.1f, 0.6f};
    circle->EdgeColor = {1.f, 1.f, 1.f, 0.85f};
    Wake();
    Start();
    engine().SetFixedFrameDelta(0.25);
    Step(20);  // 30 → 20 m
    EXPECT_NEAR(circle->MCurInnerRadius, 20.f, 1e-3);
    const eng::TargetPtr& t = circle->PoisonTexture();
    float c[4];
    // The texture spans twice the outer radius, 80 m over 4096 texels: x = 20 gives (0.25 + 0.5) ×
    // 4096 = column 3072. The result holds red and alpha as bytes; the main colour's 0.08 and 0.6
    // become 20 and 153.
    auto at = [&](float x) {
        // Texel column for x metres east of the centre on the middle row.
        const int i = static_cast<int>(std::floor((x / 80.f + 0.5f) * 4096.f));
        t->ReadTexel(i, 2048, c);
        return std::vector<int>{eng::ToByte(c[0]), eng::ToByte(c[3])};
    };
    EXPECT_EQ(at(0.f), (std::vector<int>{0, 0})) << "centre";
    EXPECT_EQ(at(19.f), (std::vector<int>{0, 0})) << "inside, off the band";
    EXPECT_GE(at(20.f)[0], 200) << "on the radius: the edge colour";
    EXPECT_EQ(at(30.f), (std::vector<int>{20, 153})) << "outside: the main colour";
    // The corner lies about 56 m from the centre, past the outer radius of 40 m, where nothing is
    // drawn.
    t->ReadTexel(4095, 4095, c);
    EXPECT_EQ(c[3], 0.f) << "beyond the outer radius";
}

}  // namespace
