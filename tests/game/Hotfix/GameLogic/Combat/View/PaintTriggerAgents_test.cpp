/*
 * Checks the trigger spheres that paint the floor when a fighter dies or dives. A view switches
 * its agent on, physics steps report what the sphere touches, and the first paint surface met
 * leads to one call on the combat controller, after which the agent switches itself off. The
 * controller records those calls as strings, and the tests compare them with the fighter id,
 * surface id, brush and point they expect. Touching something that is no paint surface, or being
 * in the wrong life state, leaves the agent on and records no paint call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using combat_test::Fighter;

// A paint floor (surface 3, its top at y = 0), a wall on the move-block layer and a plain box
// on the paintable layer without a surface; each fighter gets both agents on spheres.
class PaintAgents : public CombatTest {
protected:
    CombatLogicSingleton* controller = nullptr;

    // The seats come before InstallTables and the controller after it. Recording has to be
    // switched on here, since every test reads its results from DamageCalls.
    void SetUp() override {
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(4, 1001, CombatCamp::Camp2);
        Seat(11, 1001, CombatCamp::Camp2);
        InstallTables();
        controller = &Controller(GamePlayStateType::Combat);
        controller->RecordDamageCalls = true;
        // The floor box is centred at y = -0.5 with height 1, so its top lies at y = 0, the height
        // expected in the painted points.
        Solid("PaintFloor", 6, {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f})
            .AddComponent<Paintable>()
            .PaintId = 3;
        Solid("Wall", 26, {0.f, 5.f, 10.f}, {4.f, 2.f, 1.f});
        Solid("Bare", 6, {10.f, 5.f, 0.f}, {1.f, 1.f, 1.f});
        // Gives physics two steps to take in the new colliders before a fighter is built.
        Step(2);
    }

    eng::GameObject& Solid(const char* name, int layer, glm::vec3 at, glm::vec3 size) {
        eng::GameObject& o = world().CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        o.AddComponent<eng::BoxCollider>().SetSize(size);
        return o;
    }

    // Hangs a trigger sphere of radius 0.5 on the fighter's view, at the view's own position since
    // the local pose is kept. The object is left inactive, so the sphere meets nothing until the
    // view or a test switches it on. The caller must still store the agent in the matching field
    // of the view.
    template <class Agent>
    Agent& Attach(Fighter& f, const char* name) {
        eng::GameObject& o = world().CreateObject(name);
        o.GetTransform().SetParent(&f.view->GetTransform(), false);
        auto& sphere = o.AddComponent<eng::SphereCollider>();
        sphere.SetTrigger(true);
        sphere.SetRadius(0.5f);
        auto& agent = o.AddComponent<Agent>();
        agent.SetView(f.view);
        o.SetActive(false);
        return agent;
    }

    std::vector<std::string> Calls() const { return controller->DamageCalls; }
};

TEST_F(PaintAgents, TheDieAgentPaintsOnceWithTheFighterIdAsBrushOnlyWhileTheFighterIsDead) {
    Fighter& f = Build(4, {2.f, 0.f, 1.f});
    auto& agent = Attach<PlayerDieExplodeAgent>(f, "Die");
    f.view->dieAgent = eng::Ref<PlayerDieExplodeAgent>(&agent);
    Step(80);

    // Alive: the agent switched on over the floor paints nothing and stays on.
    f.view->ShowDeadTriggerAgent();
    Step(5);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(agent.GetObject().ActiveSelf());
    // Switched off by hand so that finding it on after the death proves that the death did it.
    agent.GetObject().SetActive(false);

    f.system->ChangeHp(1, -5000);  // the death switches it on
    ASSERT_TRUE(agent.GetObject().ActiveSelf());
    Step(3);
    ASSERT_EQ(Calls().size(), 1u);
    // The bounds point closest to the agent: on the floor's top below the fighter.
    EXPECT_EQ(Calls()[0], "OnCharacterDie(4,3,4,2.00,0.00,1.00)");
    EXPECT_FALSE(agent.GetObject().ActiveSelf());
    Step(5);
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(PaintAgents, AnAgentTouchingAWallFirstPaintsTheFloorItMeetsLater) {
    Fighter& f = Build(4, {0.f, 0.f, 0.f});
    auto& agent = Attach<PlayerDieExplodeAgent>(f, "Die");
    f.view->dieAgent = eng::Ref<PlayerDieExplodeAgent>(&agent);
    Step(80);
    f.system->ChangeHp(1, -5000);
    // Lift the agent into the wall and the bare box: neither is a paint surface.
    agent.GetTransform().SetPosition({0.f, 5.f, 9.6f});
    // The sphere around z = 9.6 spans 9.1 to 10.1 and the wall starts at 9.5, so they overlap. The
    // bare box is met the same way along x.
    Step(3);
    agent.GetTransform().SetPosition({9.6f, 5.f, 0.f});
    Step(3);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(agent.GetObject().ActiveSelf());
    // At height 0.2 the sphere reaches down to -0.3, through the floor's top. The nearest point of
    // the floor's bounds is straight below, hence (1, 0, 1).
    agent.GetTransform().SetPosition({1.f, 0.2f, 1.f});
    Step(3);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], "OnCharacterDie(4,3,4,1.00,0.00,1.00)");
    EXPECT_FALSE(agent.GetObject().ActiveSelf());
}

TEST_F(PaintAgents, TheDiveAgentPaintsWhileTheFighterLivesWithBrushIdPlusFiveModSixteen) {
    struct Case {
        int id;
        int brush;
    };
    // The brush is (id + 5) mod 16: 4 gives 9, and 11 gives 16, which wraps to 0.
    for (const Case c : {Case{4, 9}, Case{11, 0}}) {
        SCOPED_TRACE(c.id);
        // Both fighters share one controller, so the first one's calls are dropped before the
        // second is checked.
        controller->DamageCalls.clear();
        Fighter& f = Build(c.id, {-2.f, 0.f, 3.f});
        auto& agent = Attach<PlayerDiveTriggerAgent>(f, "Dive");
        f.view->diveTriggerAgent = eng::Ref<PlayerDiveTriggerAgent>(&agent);
        Step(80);
        f.view->ShowDiveStartAgent();
        Step(3);
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0], "OnCharacterDive(" + std::to_string(c.id) + ",3," +
                                  std::to_string(c.brush) + ",-2.00,0.00,3.00)");
        EXPECT_FALSE(agent.GetObject().ActiveSelf());
        // A dead diver paints no dive (its death splash is the die agent's).
        f.system->ChangeHp(1, -5000);
        f.view->ShowDiveStartAgent();
        Step(3);
        const auto calls = Calls();
        // Counting by prefix keeps any other call recorded at the death out of the sum; the 1 is
        // the dive painted while alive.
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& call) {
                                    return call.rfind("OnCharacterDive(", 0) == 0;
                                }),
                  1)
            << ::testing::PrintToString(calls);
        // Having painted nothing, the agent has not switched itself off.
        EXPECT_TRUE(agent.GetObject().ActiveSelf());
    }
}

}  // namespace
