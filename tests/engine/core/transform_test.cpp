/*
 * Fixes the conventions of the transform: axes, order of rotation, composition with a parent and
 * order of siblings. World values are derived from the local pose and the chain of parents, and
 * setting a world value works back to the local one. Most expected numbers come from turns of 90
 * degrees, so they can be checked by hand: yaw 90 takes +Z to +X and +X to -Z.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

// Compares each component on its own, so eps bounds the error per axis and not the distance.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

using Transforms = EngineTest;

struct EulerCase {
    glm::vec3 degrees;
    glm::vec3 forward;  // where +Z ends up
};

TEST_F(Transforms, EulerAnglesFollowTheLeftHandedYUpConvention) {
    // The last case tells the orders apart: pitch first takes +Z to -Y, which yaw leaves alone.
    // Yaw first would give +X, which pitch leaves alone.
    const EulerCase cases[] = {
        {{0, 90, 0}, {1, 0, 0}},    // yaw right turns forward to +X
        {{90, 0, 0}, {0, -1, 0}},   // positive pitch looks down
        {{0, 0, 90}, {0, 0, 1}},    // roll keeps forward
        {{90, 90, 0}, {0, -1, 0}},  // pitch applied before yaw
    };
    for (const auto& c : cases) {
        auto& o = world().CreateObject("o");
        o.GetTransform().SetEulerAngles(c.degrees);
        ExpectNear(o.GetTransform().Forward(), c.forward);
    }
    // Roll happens first: with roll 90 and yaw 90, right (+X) goes to +Y then stays.
    auto& o = world().CreateObject("roll");
    o.GetTransform().SetEulerAngles({0, 90, 90});
    // With yaw first, +X would go to -Z and roll would leave it there.
    ExpectNear(o.GetTransform().Right(), {0, 1, 0});
}

TEST_F(Transforms, EulerAnglesRoundTripThroughQuaternions) {
    const glm::vec3 angles[] = {{10, 20, 30}, {350, 45, 5}, {0, 270, 180}, {30, 0, 300}};
    for (const auto& a : angles) {
        glm::quat q = eng::Transform::EulerToQuat(a);
        glm::quat back = eng::Transform::EulerToQuat(eng::Transform::QuatToEuler(q));
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
        // Comparing the angles directly would fail where several triples describe one rotation.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.f, 1e-5f) << a.x << "," << a.y << "," << a.z;
    }
    ExpectNear(eng::Transform::QuatToEuler(eng::Transform::EulerToQuat({10, 20, 30})), {10, 20, 30},
               1e-3f);
}

TEST_F(Transforms, ChildPoseComposesWithTheParent) {
    auto& parent = world().CreateObject("parent");
    auto& child = world().CreateObject("child", &parent.GetTransform());
    auto& p = parent.GetTransform();
    auto& c = child.GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    c.SetLocalPosition({0, 0, 1});
    // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), yaw turns it to (2, 0,
    // 0), and the parent's position makes it (12, 0, 0).
    ExpectNear(c.Position(), {12, 0, 0});
    ExpectNear(c.Forward(), {1, 0, 0});
    ExpectNear(p.InverseTransformPoint(c.Position()), {0, 0, 1});
    ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    // A vector takes on the parent's scale and comes out with length 2, whereas the direction
    // above keeps length 1.
    ExpectNear(p.TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectNear(c.LossyScale(), {2, 2, 2});

    c.SetPosition({10, 5, 0});
    ExpectNear(c.Position(), {10, 5, 0});
    // The world offset from the parent is (0, 5, 0). Yaw does not touch Y, and dividing by the
    // scale of 2 leaves 2.5.
    ExpectNear(c.LocalPosition(), {0, 2.5f, 0});
}

TEST_F(Transforms, ReparentingKeepsTheWorldOrTheLocalPose) {
    auto& parent = world().CreateObject("parent");
    parent.GetTransform().SetPosition({5, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    auto& kept = world().CreateObject("kept");
    kept.GetTransform().SetPosition({1, 2, 3});
    auto& local = world().CreateObject("local");
    local.GetTransform().SetLocalPosition({1, 2, 3});

    kept.GetTransform().SetParent(&parent.GetTransform(), true);
    ExpectNear(kept.GetTransform().Position(), {1, 2, 3});
    // Still +Z although the parent is turned, so the local rotation must have taken up the inverse
    // of the parent's.
    ExpectNear(kept.GetTransform().Forward(), {0, 0, 1});

    local.GetTransform().SetParent(&parent.GetTransform(), false);
    ExpectNear(local.GetTransform().LocalPosition(), {1, 2, 3});
    // Yaw 90 turns (1, 2, 3) into (3, 2, -1), and the parent's position adds 5 on X.
    ExpectNear(local.GetTransform().Position(), {8, 2, -1});

    EXPECT_EQ(parent.GetTransform().ChildCount(), 2);
    EXPECT_EQ(world().ActiveScene().RootCount(), 1);
    // The second argument is left out here, and the world pose is kept. Without a parent the
    // object counts as a root again.
    kept.GetTransform().SetParent(nullptr);
    ExpectNear(kept.GetTransform().Position(), {1, 2, 3});
    EXPECT_EQ(world().ActiveScene().RootCount(), 2);
    // local is already a child of parent, so accepting this would close a loop in the tree.
    EXPECT_THROW(parent.GetTransform().SetParent(&local.GetTransform()), eng::ArgumentError)
        << "a parent inside the own subtree is refused";
}

TEST_F(Transforms, SiblingIndexCanBeReadMovedAndPutLast) {
    auto& parent = world().CreateObject("parent");
    auto& a = world().CreateObject("a", &parent.GetTransform());
    auto& b = world().CreateObject("b", &parent.GetTransform());
    auto& c = world().CreateObject("c", &parent.GetTransform());
    EXPECT_EQ(c.GetTransform().GetSiblingIndex(), 2);
    c.GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(parent.GetTransform().GetChild(0), &c.GetTransform());
    // Moving c to the front pushed a from 0 to 1.
    EXPECT_EQ(a.GetTransform().GetSiblingIndex(), 1);
    c.GetTransform().SetAsLastSibling();
    EXPECT_EQ(parent.GetTransform().GetChild(2), &c.GetTransform());
    // The order before this is a, b, c, and after it a, c, b.
    b.GetTransform().SetSiblingIndex(99);
    EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 2) << "an index past the end puts it last";
    // Roots order within their scene the same way.
    auto& r2 = world().CreateObject("r2");
    r2.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(world().ActiveScene().Roots().front(), &r2);
}

TEST_F(Transforms, RotateAroundMovesAndTurns) {
    auto& o = world().CreateObject("o");
    o.GetTransform().SetPosition({1, 0, 0});
    o.GetTransform().RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // A quarter turn about +Y takes the position from +X to -Z, and the object itself turns by the
    // same angle.
    ExpectNear(o.GetTransform().Position(), {0, 0, -1});
    ExpectNear(o.GetTransform().Forward(), {1, 0, 0});
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDisablesTheChild) {
    auto& off = world().CreateObject("off");
    off.SetActive(false);
    auto& o = world().CreateObject("o");
    o.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(o.ActiveInHierarchy());
    o.GetTransform().SetParent(nullptr);
    // Only the inherited state had changed. The object's own active flag was never cleared, so
    // detaching brings it back.
    EXPECT_TRUE(o.ActiveInHierarchy());
}

}  // namespace
