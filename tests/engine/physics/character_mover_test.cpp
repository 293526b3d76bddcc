/*
 * Drives capsule movers through a small physics world and checks where they end up when they walk,
 * fall, slide, climb or start inside a wall. Moves are made inside a frame: MoveFrame stores the
 * mover and its velocity in the fixture and steps the engine, and the Driver component makes the
 * move from OnFrame. A test therefore places its mover, calls Ready so the driver is running, and
 * usually calls Settle to ground the mover before it walks. A frame lasts 1/70 s, so 70 frames
 * make one second.
 */
#include "engine/physics/character_mover.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "support/engine_fixture.h"

namespace eng {
namespace {

constexpr int kBodyLayer = 27;
constexpr int kWallLayer = 26;
// The gap a mover keeps from what it touches. With the radius it fixes where a walk ends: against
// the wall face at x = 1.5 the centre stops at 1.5 - 0.02 - 0.4 = 1.08.
constexpr float kSkin = 0.02f;
constexpr float kRadius = 0.4f;

// A 40 x 40 m floor whose top is y = 0, and movers and walls on it.
class MoverTest : public EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        // The floor's layer differs from those of bodies and walls, so switching that pair off
        // does not let a mover fall through.
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, 6);
    }
    void TearDown() override {
        // Destroying the world's objects leaves the fixture's raw pointers dangling. They are
        // cleared because EnsureDriver makes a new driver only when driver_ is null, and
        // TwoRunsAreBitIdentical sets the fixture up again on the same object.
        world().DestroyAll();
        driver_ = nullptr;
        mover_ = nullptr;
        EngineTest::TearDown();
    }
    PhysicsWorld& physics() { return engine().Physics(); }

    BoxCollider& Box(const std::string& name, glm::vec3 centre, glm::vec3 size, int layer,
                     glm::vec3 euler = glm::vec3(0.0f)) {
        GameObject& o = world().CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(centre);
        o.GetTransform().SetEulerAngles(euler);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A wall whose face toward the origin is the plane x = 1.5.
    BoxCollider& WallAtX() { return Box("Wall", {2, 1, 0}, {1, 2, 20}, kWallLayer); }

    // The transform marks the feet, so a mover at y = kSkin hovers one skin width above the floor.
    CharacterMover& Mover(glm::vec3 feet) {
        GameObject& o = world().CreateObject("Body");
        o.SetLayer(kBodyLayer);
        o.GetTransform().SetPosition(feet);
        return o.AddComponent<CharacterMover>();
    }
    glm::vec3 At(const CharacterMover& m) const { return m.GetTransform().Position(); }

    // One frame with a move in it.
    void MoveFrame(CharacterMover& m, glm::vec3 velocity) {
        // Both fields must be set before the step, because the driver reads them during the frame.
        next_ = velocity;
        mover_ = &m;
        Step();
    }
    void Walk(CharacterMover& m, glm::vec3 velocity, int frames) {
        for (int i = 0; i < frames; ++i)
            MoveFrame(m, velocity);
    }

protected:
    // Moves from a frame hook, as a fighter's view does.
    class Driver : public Component {
    public:
        explicit Driver(MoverTest& t) : t_(t) {}
        void OnFrame() override {
            if (t_.mover_)
                t_.mover_->MoveWithGravity(t_.next_);
            // Cleared after each frame, so one MoveFrame gives one move and a plain Step gives
            // none.
            t_.mover_ = nullptr;
        }

    private:
        MoverTest& t_;
    };
    void EnsureDriver() {
        // The world owns the driver; the fixture only borrows it and uses the same one for all
        // cases of a test.
        if (!driver_)
            driver_ = &world().CreateObject("Driver").AddComponent<Driver>(*this);
    }

private:
    Driver* driver_ = nullptr;
    CharacterMover* mover_ = nullptr;
    glm::vec3 next_{0.0f};

public:
    // Drivers start on the frame after they are made: make one before the first move.
    void Ready() {
        EnsureDriver();
        Step();
    }
    // One move without input: a mover let down on the floor grounds (it starts airborne).
    void Settle(CharacterMover& m) { MoveFrame(m, glm::vec3(0.0f)); }
};

TEST_F(MoverTest, AWalkOnTheFloorCoversSpeedTimesTimeAtTheSameHeight) {
    // Touching the floor and hovering a skin width above it are both resting heights; the walk
    // must hold either one exactly.
    for (float startY : {0.0f, kSkin}) {
        SCOPED_TRACE(startY);
        CharacterMover& m = Mover({0, startY, 0});
        Ready();
        Settle(m);
        ASSERT_TRUE(m.IsGrounded());
        const float y = At(m).y;
        EXPECT_NEAR(y, startY, 1e-3f);
        Walk(m, {5, 0, 0}, 70);  // 1 s at 1/70 s
        EXPECT_NEAR(At(m).x, 5.0f, 1e-4f);
        EXPECT_EQ(At(m).y, y);
        EXPECT_TRUE(m.IsGrounded());
        EXPECT_NEAR(m.Velocity().x, 5.0f, 1e-3f);
        EXPECT_EQ(m.CollisionFlags() & kMoverTouchedSides, 0u);
        // Removes this mover and steps once, so that its body does not stand in the way of the
        // next case.
        Destroy(m.GetObject());
        Step();
    }
}

TEST_F(MoverTest, AFallLandsOnTheFloorAndNeverBelowIt) {
    CharacterMover& m = Mover({0, 1, 0});
    Ready();
    float lowest = At(m).y;
    int frames = 0;
    // The limit of 200 frames, close to 3 s, ends the loop if the mover never lands.
    while (!m.IsGrounded() && frames < 200) {
        MoveFrame(m, glm::vec3(0.0f));
        lowest = std::min(lowest, At(m).y);
        ++frames;
    }
    ASSERT_TRUE(m.IsGrounded());
    EXPECT_GE(lowest, 0.0f);
    EXPECT_NEAR(At(m).y, kSkin, 2e-3f);
    EXPECT_NE(m.CollisionFlags() & kMoverTouchedBelow, 0u);
    // About sqrt(2 h / g) = 0.45 s.
    EXPECT_NEAR(frames / 70.0f, std::sqrt(2.0f / CharacterMover::kGravity), 0.05f);
    EXPECT_EQ(m.VerticalSpeed(), 0.0f);
}

TEST_F(MoverTest, HeadOnIntoAWallStopsASkinWidthBeforeIt) {
    WallAtX();
    CharacterMover& m = Mover({0, kSkin, 0});
    Ready();
    Settle(m);
    const float y = At(m).y;
    // Unhindered, this walk would reach x = 5, so the mover presses against the wall for most of
    // the second.
    Walk(m, {5, 0, 0}, 70);
    EXPECT_NEAR(At(m).x + kRadius, 1.5f - kSkin, 2e-3f);
    EXPECT_NE(m.CollisionFlags() & kMoverTouchedSides, 0u);
    // Velocity reports the movement achieved, not the 5 m/s asked for.
    EXPECT_NEAR(m.Velocity().x, 0.0f, 0.2f);
    EXPECT_EQ(At(m).y, y);
}

TEST_F(MoverTest, AtFortyFiveDegreesItSlidesAlongTheWallAtSpeedTimesCos45) {
    WallAtX();
    CharacterMover& m = Mover({0.9f, kSkin, 0});
    Ready();
    Settle(m);
    const float speed = 5.0f;
    const glm::vec3 v = speed * glm::normalize(glm::vec3(1, 0, 1));
    // The gap to the wall is 1.08 - 0.9 = 0.18 m and the x speed 5 * cos 45 = 3.54 m/s, about 0.05
    // m a frame. Contact comes in the fourth frame, and ten leave a margin before the measurement
    // starts.
    Walk(m, v, 10);  // at the wall after the first frames
    const glm::vec3 before = At(m);
    Walk(m, v, 35);
    const glm::vec3 moved = At(m) - before;
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
    // 35 frames are 0.5 s, so the slide covers about 1.77 m along z.
    EXPECT_NEAR(moved.z / 0.5f, speed * std::cos(glm::radians(45.0f)), 1e-2f);
    EXPECT_NEAR(m.Velocity().z, speed * std::cos(glm::radians(45.0f)), 1e-2f);
}

TEST_F(MoverTest, TheCollisionMatrixDecidesWhatTheMoverMeets) {
    struct Case {
        const char* name;
        bool pairOn;
        float expectedX;
    };
    for (const Case& c : {Case{"pair on: blocked", true, 1.5f - kSkin - kRadius},
                          Case{"pair off: passes", false, 5.0f}}) {
        SCOPED_TRACE(c.name);
        // Set in each case before the walk, as the second case must undo what the first switched
        // on.
        physics().SetLayerCollision(kBodyLayer, kWallLayer, c.pairOn);
        BoxCollider& wall = WallAtX();
        CharacterMover& m = Mover({0, kSkin, 0});
        Ready();
        Settle(m);
        Walk(m, {5, 0, 0}, 70);
        EXPECT_NEAR(At(m).x, c.expectedX, 2e-3f);
        // Rays keep their own masks.
        EXPECT_TRUE(physics().Raycast({0, 1, 0}, {1, 0, 0}, 10, 1u << kWallLayer).has_value());
        Destroy(m.GetObject());
        Destroy(wall.GetObject());
        Step();
    }
}

TEST_F(MoverTest, TriggersAndOtherBodiesLayersFollowTheirFlags) {
    // A trigger in the way is walked through; a solid body is not.
    Box("Trigger", {2, 1, 0}, {1, 2, 20}, kWallLayer).SetTrigger(true);
    CharacterMover& other = Mover({4, kSkin, 0});
    CharacterMover& m = Mover({0, kSkin, 0});
    Ready();
    Settle(m);
    Walk(m, {5, 0, 0}, 70);
    // Two radii and one skin lie between the centres: 4 - 0.8 - 0.02 = 3.18. That is beyond the
    // trigger, which spans x = 1.5 to 2.5, so the mover must have walked through it.
    EXPECT_NEAR(At(m).x, 4.0f - 2 * kRadius - kSkin, 2e-3f);
    EXPECT_EQ(At(other).x, 4.0f);
}

TEST_F(MoverTest, ADisabledMoverNeitherMovesNorIsHitByARay) {
    CharacterMover& m = Mover({0, kSkin, 0});
    Ready();
    EXPECT_TRUE(m.InWorld());
    auto hit = physics().Raycast({-3, 1, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    // The mover is itself the collider that a ray reports.
    EXPECT_EQ(hit->collider, &m);

    m.SetEnabled(false);
    EXPECT_FALSE(m.InWorld());
    // Called directly, so the refusal shows in the returned flags; the walk after it goes through
    // the driver and must not move the body either.
    EXPECT_EQ(m.MoveWithGravity({5, 0, 0}), kMoverTouchedNothing);
    Walk(m, {5, 0, 0}, 10);
    EXPECT_EQ(At(m), glm::vec3(0, kSkin, 0));
    EXPECT_FALSE(physics().Raycast({-3, 1, 0}, {1, 0, 0}, 10).has_value());

    m.SetEnabled(true);
    Settle(m);
    Walk(m, {5, 0, 0}, 7);
    // 7 frames are 0.1 s, which at 5 m/s gives 0.5 m: the mover carries on from where it was
    // disabled.
    EXPECT_NEAR(At(m).x, 0.5f, 1e-4f);
}

TEST_F(MoverTest, ACapsuleRestoredOrGrownIntoAWallIsPushedOut) {
    struct Case {
        const char* name;
        float x;       // feet
        float radius;  // after placing
    };
    // Both cases end 0.1 m inside the wall face at 1.5: 1.2 + 0.4 = 1.6 and 1.05 + 0.55 = 1.6. The
    // second is clear of it until the radius grows, as 1.05 + 0.4 = 1.45.
    for (const Case& c : {Case{"placed 0.1 m into the wall", 1.2f, kRadius},
                          Case{"grown by 0.15 m", 1.05f, kRadius + 0.15f}}) {
        SCOPED_TRACE(c.name);
        BoxCollider& wall = WallAtX();
        CharacterMover& m = Mover({0, kSkin, 0});
        Ready();
        // Setting the transform skips the sweep a move would make, which is how the capsule gets
        // into the wall. The move with no velocity that follows has to push it out.
        m.GetTransform().SetPosition({c.x, kSkin, 0});
        m.SetRadius(c.radius);
        MoveFrame(m, glm::vec3(0.0f));
        EXPECT_LE(At(m).x + c.radius, 1.5f + 1e-3f);
        // The lower bound limits the push: the capsule must end near the face, not be thrown far
        // from it.
        EXPECT_GT(At(m).x + c.radius, 1.5f - 0.05f);
        glm::vec3 a, b;
        float r;
        m.WorldSegment(a, b, r);
        // The radius is reduced by 1 mm so that merely touching the wall does not count as
        // overlap.
        EXPECT_TRUE(physics().CapsulePenetrations(a, b, r - 1e-3f, kBodyLayer, &m).empty());
        Destroy(m.GetObject());
        Destroy(wall.GetObject());
        Step();
    }
}

TEST_F(MoverTest, GentleRampsAreClimbedAndSteepOnesAreWalls) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case& c : {Case{30, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        // A ramp rising toward +x from x = 1, its top edge high above the floor.
        const float t = glm::radians(c.degrees);
        // Half the ramp's length; its half thickness is 0.5. At 30 degrees the centre is (4.714,
        // 1.567). Turning the top face's low corner (-4, 0.5) by 30 degrees gives (-3.714,
        // -1.567), and the sum is (1, 0): the foot of the ramp on the floor.
        const float half = 4.0f;
        // Its top face's low edge lies on the floor at x = 1.
        const glm::vec3 centre(1 + half * std::cos(t) + 0.5f * std::sin(t),
                               half * std::sin(t) - 0.5f * std::cos(t), 0);
        BoxCollider& ramp = Box("Ramp", centre, {2 * half, 1, 10}, kWallLayer, {0, 0, c.degrees});
        CharacterMover& m = Mover({-1, kSkin, 0});
        Ready();
        Settle(m);
        // Two seconds at 3 m/s, enough to reach the ramp from x = -1 and rise more than 1 m at 30
        // degrees. At 60 degrees the mover must stay on the floor before x = 1.
        Walk(m, {3, 0, 0}, 140);
        if (c.climbs) {
            EXPECT_GT(At(m).y, 1.0f);
            EXPECT_TRUE(m.IsGrounded());
        } else {
            EXPECT_LT(At(m).y, 0.05f);
            EXPECT_LT(At(m).x, 1.0f);
        }
        Destroy(m.GetObject());
        Destroy(ramp.GetObject());
        Step();
    }
}

TEST_F(MoverTest, OnlyTheFirstMoveOfAFrameCounts) {
    CharacterMover& m = Mover({0, kSkin, 0});
    Ready();
    Settle(m);
    // Settle already made this frame's move, and no step has followed. Had this one counted, x
    // would be 7 / 70 = 0.1.
    m.MoveWithGravity({7, 0, 0});  // outside the frame: the frame count is that of the last
    EXPECT_EQ(At(m).x, 0.0f);
}

// Walks into a corner, off a ledge and along a wall; answers every position's bits.
std::vector<std::uint32_t> ScriptedRun(MoverTest& t) {
    t.Box("Block", {3, 0.5f, 2}, {2, 1, 2}, kWallLayer);
    t.Box("Step", {-3, 0.25f, -3}, {2, 0.5f, 2}, kWallLayer);
    // Starts on top of the step, whose upper face is at y = 0.5, so the first leg walks off its
    // edge and falls.
    CharacterMover& m = t.Mover({-3, 0.5f + kSkin, -3});
    t.Ready();
    std::vector<std::uint32_t> bits;
    // Four legs of 40 frames with three coordinates each give 480 values to compare.
    const glm::vec3 legs[] = {{4, 0, 3}, {0, 0, 5}, {-5, 0, 1}, {3, 0, -4}};
    for (const glm::vec3& v : legs)
        for (int i = 0; i < 40; ++i) {
            t.MoveFrame(m, v);
            const glm::vec3 p = t.At(m);
            for (float f : {p.x, p.y, p.z}) {
                std::uint32_t u;
                // Comparing bits is stricter than comparing floats, which would treat 0 and -0 as
                // equal.
                std::memcpy(&u, &f, sizeof u);
                bits.push_back(u);
            }
        }
    return bits;
}

TEST_F(MoverTest, TwoRunsAreBitIdentical) {
    const auto first = ScriptedRun(*this);
    // Rebuilds the whole fixture between the runs, so the second starts from a fresh world with a
    // new driver and not from what the first left behind.
    TearDown();
    SetUp();
    const auto second = ScriptedRun(*this);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace eng
