/*
 * Walks agents across a small arena with two cover blocks and checks their position, velocity and
 * remaining distance frame by frame. The fixture lays out the arena, adds a surface and steps
 * once, so a mesh is ready before a test adds its agent. A test then sets a destination, steps,
 * and reads the agent or its transform. Later cases move, disable or carry over the object behind
 * the agent's back, and check the order of work within a frame. The last one compares two runs bit
 * for bit.
 */
#include "engine/nav/nav_agent.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/nav/navigation.h"
#include "engine/tasks/routine.h"
#include "support/engine_fixture.h"
#include "tests/engine/nav/nav_arena.h"

namespace eng {
namespace {

using namespace eng::testing;

// Seconds that one Step is taken to last. Per-frame limits follow from it: 40 m/s² allows a gain
// of 40 / 70 = 0.571 m/s per frame, and 70 * 30 frames stand for 30 s.
constexpr float kDt = 1.0f / 70.0f;
// Seats 1 and 4 of the splash arena: the straight line between them crosses the west cover.
const glm::vec3 kSeat1{-5, 0, -16};
const glm::vec3 kSeat4{-5, 0, 16};

class NavAgentTest : public EngineTest {
public:
    NavAgentTest() {
        AddSplashArena(world());
        surface = &AddSurface(world());
        // Gives the surface its first frame, in which it builds the mesh, so agents added by a
        // test can attach at once.
        Step();
    }
    Navigation& nav() { return engine().Navigation(); }
    glm::vec3 At(const NavAgent& a) const { return a.GetTransform().Position(); }
    // Steps until the agent stands still at its path's end; answers the frames taken.
    int WalkUntilStill(NavAgent& a, int limit = 70 * 30) {
        // An agent without a path reports a remaining distance of 0 and would count as arrived at
        // frame 1, so callers first assert that SetDestination succeeded.
        for (int frame = 1; frame <= limit; ++frame) {
            Step();
            // Zero velocity alone would also match an agent halted far from its goal. The 1 mm
            // floor leaves room for rounding when the stopping distance is 0.
            if (a.Velocity() == glm::vec3(0.0f) &&
                a.RemainingDistance() <= std::max(a.StoppingDistance(), 1e-3f))
                return frame;
        }
        // The limit ran out; callers tell this from an arrival by asserting a result above 0.
        return -1;
    }
    // The 5 cm reach leaves some room for the mesh's height to differ from the agent's, yet still
    // fails a point well off the mesh.
    bool OnMesh(glm::vec3 p) { return nav().SamplePosition(p, 0.05f).hit; }
    // Inside a cover block grown by the agent's radius (less a cell's slack).
    static bool InCover(glm::vec3 p) {
        // Taking |x| folds the covers at x = -6 and x = 6 onto one test. For x = -5 this gives -1,
        // which is inside the 1.2 m half width, so z then decides.
        const float x = std::abs(p.x) - 6, z = p.z;
        return std::abs(x) < 1.0f + 0.2f && std::abs(z) < 2.0f + 0.2f;
    }
    NavSurface* surface = nullptr;
};

TEST_F(NavAgentTest, AnAgentWalksAroundTheCoverFromSeatOneToSeatFourAndStops) {
    NavAgent& agent = AddAgent(world(), kSeat1);
    agent.SetSpeed(5.0f);
    ASSERT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination(kSeat4));
    EXPECT_TRUE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    const float planned = agent.RemainingDistance();
    // The straight line is 32 m long, so a longer plan shows that the route bends round the cover.
    EXPECT_GT(planned, glm::distance(kSeat1, kSeat4));
    float remaining = planned;
    bool steady = true;
    int frames = 0;
    for (; frames < 70 * 20; ++frames) {
        Step();
        const glm::vec3 p = At(agent);
        ASSERT_TRUE(OnMesh(p)) << "left the mesh at frame " << frames;
        ASSERT_FALSE(InCover(p)) << "walked through a cover at frame " << frames;
        const float now = agent.RemainingDistance();
        steady = steady && now <= remaining + 1e-4f;
        remaining = now;
        // Frame 0 is exempt, so an agent that has not yet gathered speed does not end the loop
        // before the walk starts.
        if (agent.Velocity() == glm::vec3(0.0f) && frames > 0)
            break;
    }
    EXPECT_TRUE(steady) << "the remaining distance only shrinks";
    EXPECT_LE(glm::distance(At(agent), agent.Destination()), 1e-3f + 1e-4f);
    EXPECT_NEAR(agent.Destination().x, kSeat4.x, 1e-3f);
    EXPECT_NEAR(agent.Destination().z, kSeat4.z, 1e-3f);
    EXPECT_TRUE(agent.HasPath()) << "arrival keeps the path";
    // About the path's length at 5 m/s, plus braking.
    EXPECT_GE(frames * kDt, planned / 5.0f);
    // At most 5 m/s gives the lower bound, and one second is allowed for speeding up and braking.
    // A 33 m plan must take between 6.6 s and 7.6 s.
    EXPECT_LE(frames * kDt, planned / 5.0f + 1.0f);
    // Still there, still still.
    Step(10);
    EXPECT_LE(glm::distance(At(agent), agent.Destination()), 1e-3f + 1e-4f);
}

TEST_F(NavAgentTest, AStoppingDistanceEndsTheWalkThatFarFromTheEnd) {
    NavAgent& agent = AddAgent(world(), {0, 0, -10});
    agent.SetSpeed(4.0f);
    agent.SetStoppingDistance(1.5f);
    // The line x = 0 runs between the covers, so the walk is straight and what is left at the end
    // can be measured as a plain distance.
    ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
    ASSERT_GT(WalkUntilStill(agent), 0);
    const float left = glm::distance(At(agent), agent.Destination());
    EXPECT_LE(left, 1.5f);
    // The lower bound catches an agent that ignores the setting and walks on to the end.
    EXPECT_GT(left, 1.0f);
}

TEST_F(NavAgentTest, SpeedAccelerationBrakingAndTurningFollowTheirSettings) {
    NavAgent& agent = AddAgent(world(), {10, 0, -10});
    agent.SetSpeed(5.0f);
    agent.SetAcceleration(40.0f);
    agent.SetAngularSpeed(720.0f);
    agent.GetTransform().SetEulerAngles({0, 180, 0});  // facing -z, away from the walk
    ASSERT_TRUE(agent.SetDestination({10, 0, 10}));
    float lastSpeed = 0.0f;
    float lastYaw = 180.0f;
    // Twenty frames are enough for both limits: 5 m/s at 0.571 per frame takes 9 frames, and half
    // a turn at 720 / 70 = 10.3 degrees per frame takes 18.
    for (int i = 0; i < 20; ++i) {
        Step();
        const float speed = glm::length(agent.Velocity());
        EXPECT_LE(speed - lastSpeed, 40.0f * kDt + 1e-4f) << "acceleration";
        EXPECT_LE(speed, 5.0f + 1e-4f);
        const float yaw = agent.GetTransform().EulerAngles().y;
        // remainder picks the short way round, so a yaw going from 180 to -170 counts as 10
        // degrees and not 350.
        float turned = std::abs(std::remainder(yaw - lastYaw, 360.0f));
        EXPECT_LE(turned, 720.0f * kDt + 0.01f) << "turn rate";
        lastSpeed = speed;
        lastYaw = yaw;
    }
    EXPECT_NEAR(lastSpeed, 5.0f, 1e-3f);
    EXPECT_NEAR(std::remainder(lastYaw, 360.0f), 0.0f, 0.01f) << "faces +z, the walk";
    // With braking it slows inside the last speed² / (2 a) m; without it, it arrives at speed.
    const float brake = 5.0f * 5.0f / (2 * 40.0f);
    for (bool braking : {true, false}) {
        SCOPED_TRACE(braking);
        // Puts the agent back at the start so that both passes walk the same 20 m.
        agent.Warp({10, 0, -10});
        agent.SetAutoBraking(braking);
        ASSERT_TRUE(agent.SetDestination({10, 0, 10}));
        float nearEnd = -1.0f;
        for (int i = 0; i < 70 * 10; ++i) {
            Step();
            // brake is 25 / 80 = 0.3125 m, so the speed is sampled once, in the last 0.156 m.
            // Braking at 40 m/s² leaves about 3.5 m/s there, under the 4.5 limit. A frame at 5 m/s
            // covers 0.071 m, so the window can't be stepped over.
            if (nearEnd < 0 && agent.RemainingDistance() < brake / 2)
                nearEnd = glm::length(agent.Velocity());
            if (agent.Velocity() == glm::vec3(0.0f))
                break;
        }
        if (braking) {
            EXPECT_LT(nearEnd, 0.9f * 5.0f);
        } else {
            EXPECT_NEAR(nearEnd, 5.0f, 1e-3f);
        }
        // Height is left out because the mesh need not lie exactly at y = 0.
        EXPECT_LE(glm::distance(glm::vec2(At(agent).x, At(agent).z), glm::vec2(10, 10)), 1e-3f);
    }
}

TEST_F(NavAgentTest, StoppedZeroedAndDisabledAgentsBehaveAsDocumented) {
    NavAgent& agent = AddAgent(world(), {0, 0, -10});
    agent.SetSpeed(4.0f);
    ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
    Step(20);
    const glm::vec3 walking = At(agent);
    EXPECT_GT(walking.z, -10.0f);

    // Stopped: the path stays, the object stands.
    agent.SetStopped(true);
    Step(10);
    // Compared exactly: a stopped agent must not shift its object at all.
    EXPECT_EQ(At(agent), walking);
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(agent.HasPath());
    agent.SetStopped(false);
    Step();
    // Walking resumes on the kept path, with no new SetDestination.
    EXPECT_GT(At(agent).z, walking.z);

    // A zero velocity stops at once; the walk then gathers speed again.
    Step(20);
    agent.SetVelocity(glm::vec3(0.0f));
    EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
    Step();
    // One frame's gain from rest, 0.571 m/s at 40 m/s². This agent keeps its default acceleration,
    // so the bound also depends on that default.
    EXPECT_LE(glm::length(agent.Velocity()), 40.0f * kDt + 1e-4f);

    // Disabled: off the mesh, the object left alone, destinations refused.
    agent.SetEnabled(false);
    const glm::vec3 parked = At(agent);
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({0, 0, 10}));
    Step(10);
    EXPECT_EQ(At(agent), parked);
    // Disabling takes the agent out of the list that Navigation keeps, rather than just marking
    // it.
    EXPECT_TRUE(nav().Agents().empty());
}

TEST_F(NavAgentTest, StoppedDisabledAndEnabledAgainItIsFreshAndWalksToANewDestination) {
    NavAgent& agent = AddAgent(world(), {0, 0, -10});
    ASSERT_TRUE(agent.SetDestination({0, 0, 10}));
    Step(10);
    // As a bot's death does: stop, drop the path, zero the velocity, disable.
    agent.SetStopped(true);
    agent.ResetPath();
    agent.SetVelocity(glm::vec3(0.0f));
    agent.SetEnabled(false);
    agent.GetTransform().SetPosition({10, 0, -10});  // revived elsewhere
    // Enabling attaches the agent at the object's present position and clears the stopped flag, so
    // nothing here calls SetStopped(false).
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.IsStopped());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    ASSERT_TRUE(agent.SetDestination({10, 0, -5}));
    ASSERT_GT(WalkUntilStill(agent), 0);
    EXPECT_NEAR(At(agent).z, -5.0f, 1e-3f);
    EXPECT_NEAR(At(agent).x, 10.0f, 1e-3f);
}

TEST_F(NavAgentTest, AnObjectMovedByOtherCodeReattachesThereAndRoutesAgain) {
    NavAgent& agent = AddAgent(world(), {-10, 0, -10});
    ASSERT_TRUE(agent.SetDestination({-10, 0, 10}));
    Step(10);
    // A dash puts the object 6 m to the side.
    agent.GetTransform().SetPosition({-4, 0, -8});
    Step();
    // An agent that pulled its object back to the old route would be near x = -10 here.
    EXPECT_GT(At(agent).x, -4.5f) << "walks on from where it was put";
    ASSERT_GT(WalkUntilStill(agent), 0);
    EXPECT_NEAR(At(agent).x, -10.0f, 1e-3f);
    EXPECT_NEAR(At(agent).z, 10.0f, 1e-3f);
    // Moved under a millimetre: ignored, the agent's own position wins.
    const float x = At(agent).x;
    agent.GetTransform().SetPosition(At(agent) + glm::vec3(0.0005f, 0, 0));
    // The new goal lies straight ahead in z, so x should hold. Had the 0.5 mm nudge been adopted,
    // the 0.1 mm tolerance below would fail.
    ASSERT_TRUE(agent.SetDestination({x, 0, 12}));
    Step();
    EXPECT_NEAR(At(agent).x, x, 1e-4f);
}

TEST_F(NavAgentTest, DestinationsAndWarpsNeedAPolygonNearby) {
    NavAgent& agent = AddAgent(world(), {0, 0, 0});
    struct Case {
        const char* name;
        glm::vec3 point;
        bool accepted;
    };
    // The mesh ends at 20 - 0.4 = 19.6 m, so z = 21.1 is 1.5 m past it and 22.1 is 2.5 m. Height
    // has a longer reach than sideways distance: 3 m up is still accepted.
    const Case cases[] = {
        {"on the floor", {3, 0, 3}, true},
        {"1.5 m beyond the mesh edge", {0, 0, 21.1f}, true},
        {"2.5 m beyond the mesh edge", {0, 0, 22.1f}, false},
        {"3 m above the floor", {3, 3, 3}, true},
        {"5 m above the floor", {3, 5, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous row's path so that HasPath answers for this row.
        agent.ResetPath();
        EXPECT_EQ(agent.SetDestination(c.point), c.accepted);
        EXPECT_EQ(agent.HasPath(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(OnMesh(agent.Destination()));
        }
    }
    EXPECT_FALSE(agent.Warp({0, 0, 30}));
    // A refused warp leaves the object where it was.
    EXPECT_EQ(At(agent), glm::vec3(0.0f));
    EXPECT_TRUE(agent.Warp({2, 0.2f, 2}));
    EXPECT_NEAR(At(agent).x, 2.0f, 1e-4f);
    EXPECT_NEAR(At(agent).y, 0.0f, 0.11f);
    // A base offset lifts the object above the mesh point.
    agent.SetBaseOffset(0.5f);
    EXPECT_TRUE(agent.Warp({2, 0, 2}));
    EXPECT_NEAR(At(agent).y, 0.5f, 0.11f);
}

TEST_F(NavAgentTest, AgentsStepAfterRoutinesAndBeforeLateHooksInCreationOrder) {
    struct Probe : Component {
        std::vector<float>* late = nullptr;
        NavAgent* agent = nullptr;
        void OnLateFrame() override { late->push_back(agent->GetTransform().Position().z); }
    };
    NavAgent& second = AddAgent(world(), {3, 0, -10}, "second");
    NavAgent& first = AddAgent(world(), {0, 0, -10}, "first");
    // Enabling in the reverse order separates creation order from enabling order; the list must
    // follow creation.
    second.SetEnabled(false);
    first.SetEnabled(false);
    first.SetEnabled(true);
    second.SetEnabled(true);
    ASSERT_EQ(nav().Agents().size(), 2u);
    EXPECT_EQ(nav().Agents()[0], &second) << "made first, listed first";

    std::vector<float> routine, late;
    auto& probe = world().CreateObject("probe").AddComponent<Probe>();
    probe.late = &late;
    probe.agent = &first;
    // The agent and the vector are passed as parameters because the lambda object dies at the end
    // of this statement. A coroutine keeps its parameters but not the closure's captures.
    probe.StartRoutine([](NavAgent& a, std::vector<float>& out) -> Routine {
        for (;;) {
            co_await routine::NextFrame();
            out.push_back(a.GetTransform().Position().z);
        }
    }(first, routine));
    ASSERT_TRUE(first.SetDestination({0, 0, 10}));
    Step(3);
    ASSERT_EQ(routine.size(), 3u);
    ASSERT_EQ(late.size(), 3u);
    // Routines see the position before the frame's step, late hooks after it.
    for (std::size_t i = 0; i < late.size(); ++i)
        EXPECT_LT(routine[i], late[i]) << "frame " << i + 1;
}

TEST_F(NavAgentTest, AnAgentThatOutlivesItsScenesMeshStandsOnTheNextOne) {
    NavAgent& agent = AddAgent(world(), {0, 0, -10});
    // Marked before the scenes are replaced, so the object stays when its scene goes.
    MarkSurvivor(agent.GetObject());
    ASSERT_TRUE(agent.IsOnNavMesh());
    world().ReplaceScenes("Next");
    AddSplashArena(world());
    AddSurface(world());
    Step(2);
    EXPECT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({0, 0, -5}));
    ASSERT_GT(WalkUntilStill(agent), 0);
    EXPECT_NEAR(At(agent).z, -5.0f, 1e-3f);
}

// Walks three agents across the arena; answers every position's bits.
std::vector<std::uint32_t> Walk3(NavAgentTest& t) {
    std::vector<NavAgent*> agents = {&AddAgent(t.world(), kSeat1),
                                     &AddAgent(t.world(), {5, 0, -16}),
                                     &AddAgent(t.world(), {0, 0, 16})};
    agents[0]->SetDestination(kSeat4);
    agents[1]->SetDestination({-5, 0, 16});
    agents[2]->SetDestination({6, 0, -3});
    std::vector<std::uint32_t> bits;
    for (int i = 0; i < 300; ++i) {
        t.Step();
        for (NavAgent* a : agents) {
            const glm::vec3 p = a->GetTransform().Position();
            for (float f : {p.x, p.y, p.z}) {
                std::uint32_t u;
                // Compares bits because == on floats treats 0.0 and -0.0 as equal.
                std::memcpy(&u, &f, sizeof u);
                bits.push_back(u);
            }
        }
    }
    // Removes the agents and steps once, so that a second call on the same fixture doesn't share
    // the arena with them.
    for (NavAgent* a : agents)
        Destroy(a->GetObject());
    t.Step();
    return bits;
}

TEST_F(NavAgentTest, TwoRunsGiveTheSamePositions) {
    // Both runs use one world and one mesh, and each yields 300 * 3 * 3 = 2700 values. The order
    // in which the two calls are evaluated doesn't matter.
    EXPECT_EQ(Walk3(*this), Walk3(*this));
}

}  // namespace
}  // namespace eng
