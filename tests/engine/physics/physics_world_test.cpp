/*
 * Checks the physics world's queries and trigger events against small scenes built from the
 * fixture's helpers. Ray and overlap queries are asked directly after objects are placed or
 * changed, with no step in between. Trigger events appear only when triggers are stepped, either
 * by a direct StepTriggers call or through the engine's frames, and the log components write them
 * to one journal whose order is compared. Table tests share one world, so they empty it before
 * each case.
 */
#include "engine/physics/physics_world.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace eng {
namespace {

// Writes every trigger call it hears into a shared journal.
class TriggerLog : public Component {
public:
    explicit TriggerLog(std::vector<std::string>* journal) : journal_(journal) {}
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerStay(Collider& o) override { Note("stay", o); }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }

private:
    // An entry reads owner, event, other object, for example "zone enter ball". The other object's
    // name is read during the call, so it has to be readable even in an exit caused by its
    // destruction.
    void Note(const char* what, Collider& o) {
        journal_->push_back(GetObject().Name() + " " + what + " " + o.GetObject().Name());
    }
    // Not owned. Several components write to the same vector, which makes the order of calls
    // between objects visible.
    std::vector<std::string>* journal_;
};

class PhysicsWorldTest : public EngineTest {
public:
    PhysicsWorld& physics() { return engine().Physics(); }

    // Creates an object in the fixture's world, which keeps it; callers only hold the reference
    // until the world is emptied.
    GameObject& Obj(const std::string& name, glm::vec3 pos, int layer = 0) {
        GameObject& o = world().CreateObject(name);
        o.GetTransform().SetPosition(pos);
        o.SetLayer(layer);
        return o;
    }
    SphereCollider& Sphere(const std::string& name, glm::vec3 pos, float r, int layer = 0,
                           bool trigger = false) {
        GameObject& o = Obj(name, pos, layer);
        auto& s = o.AddComponent<SphereCollider>();
        s.SetRadius(r);
        s.SetTrigger(trigger);
        return s;
    }
    BoxCollider& Box(const std::string& name, glm::vec3 pos, glm::vec3 size, int layer = 0,
                     bool trigger = false) {
        GameObject& o = Obj(name, pos, layer);
        auto& b = o.AddComponent<BoxCollider>();
        b.SetSize(size);
        b.SetTrigger(trigger);
        return b;
    }
    // Turns a missing hit into an empty string, so that the tables can state "no hit" as an
    // expected name.
    std::string HitName(const std::optional<RaycastHit>& hit) {
        return hit ? hit->collider->GetObject().Name() : "";
    }
};

struct RayCase {
    const char* name;
    // A plain function pointer, so the scene lambdas capture nothing and get the fixture as an
    // argument. The table can then be built before any scene exists.
    void (*scene)(PhysicsWorldTest&);
    glm::vec3 origin, direction;
    float maxDistance;
    // Bit n stands for layer n, so 1u << 3 accepts layer 3 only and its complement accepts all the
    // others.
    std::uint32_t mask;
    TriggerQuery triggers;
    const char* expected;  // "" = no hit
};

// Runs each scene in an emptied world and compares the name of the collider that the ray reports.
// Together the cases cover filtering by layer and trigger, choice between several candidates,
// limits of length and direction, and colliders that are switched off.
TEST_F(PhysicsWorldTest, RaycastAnswersTheNearestAcceptedColliderOrNone) {
    const glm::vec3 o(0), fwd(0, 0, 1);
    const std::uint32_t all = 0xFFFFFFFFu;
    const RayCase cases[] = {
        {"mask excludes the layer",
         [](PhysicsWorldTest& t) {
             t.Sphere("a", {0, 0, 5}, 0.5f, 3);
         },
         o, fwd, 100, ~(1u << 3), TriggerQuery::Ignore, ""},
        {"mask includes the layer",
         [](PhysicsWorldTest& t) {
             t.Sphere("a", {0, 0, 5}, 0.5f, 3);
         },
         o, fwd, 100, 1u << 3, TriggerQuery::Ignore, "a"},
        {"trigger ignored by default",
         [](PhysicsWorldTest& t) {
             // The trigger's surface is 2.5 away and the solid's 7.5, so the answer shows whether
             // the trigger was skipped or taken.
             t.Sphere("trig", {0, 0, 3}, 0.5f, 0, true);
             t.Sphere("solid", {0, 0, 8}, 0.5f);
         },
         o, fwd, 100, all, TriggerQuery::Ignore, "solid"},
        {"trigger hit when included",
         [](PhysicsWorldTest& t) {
             t.Sphere("trig", {0, 0, 3}, 0.5f, 0, true);
             t.Sphere("solid", {0, 0, 8}, 0.5f);
         },
         o, fwd, 100, all, TriggerQuery::Include, "trig"},
        {"nearest of two",
         [](PhysicsWorldTest& t) {
             // The farther one is created first, so a choice by creation order instead of distance
             // would give the wrong name.
             t.Sphere("far", {0, 0, 9}, 0.5f);
             t.Box("near", {0, 0, 4}, glm::vec3(1));
         },
         o, fwd, 100, all, TriggerQuery::Ignore, "near"},
        {"equal distance goes to the lower id",
         [](PhysicsWorldTest& t) {
             // Both boxes have their near face at 4.5; only the ids can decide, and the object
             // created first wins.
             t.Box("first", {0, 0, 5}, glm::vec3(1));
             t.Box("second", {0, 0, 5}, glm::vec3(1));
         },
         o, fwd, 100, all, TriggerQuery::Ignore, "first"},
        {"zero direction",
         [](PhysicsWorldTest& t) {
             // A zero vector cannot be normalised, so the query has to answer "none" instead of
             // working with invalid numbers.
             t.Sphere("a", {0, 0, 5}, 0.5f);
         },
         o, glm::vec3(0), 100, all, TriggerQuery::Ignore, ""},
        {"length zero",
         [](PhysicsWorldTest& t) {
             t.Sphere("a", {0, 0, 5}, 0.5f);
         },
         o, fwd, 0, all, TriggerQuery::Ignore, ""},
        {"hit at exactly the max distance",
         [](PhysicsWorldTest& t) {
             // The box is centred at 4.5 with half size 0.5, so its face lies at 4.0, exactly the
             // length of the ray: the limit is inclusive.
             t.Box("a", {0, 0, 4.5f}, glm::vec3(1));
         },
         o, fwd, 4.0f, all, TriggerQuery::Ignore, "a"},
        {"just short of the max distance",
         [](PhysicsWorldTest& t) {
             // The same face at 4.0 is out of reach for a ray of 3.9.
             t.Box("a", {0, 0, 4.5f}, glm::vec3(1));
         },
         o, fwd, 3.9f, all, TriggerQuery::Ignore, ""},
        {"direction not normalised",
         [](PhysicsWorldTest& t) {
             // A direction of length 10 is accepted as it is; callers need not normalise it first.
             t.Box("a", {0, 0, 4.5f}, glm::vec3(1));
         },
         o, glm::vec3(0, 0, 10), 4.0f, all, TriggerQuery::Ignore, "a"},
        {"origin inside a sphere does not hit it",
         [](PhysicsWorldTest& t) {
             // The ray starts at the centre of a sphere of radius 2. It must not report that
             // sphere on its way out, but go on to the surface at 5.5.
             t.Sphere("around", {0, 0, 0}, 2.0f);
             t.Sphere("ahead", {0, 0, 6}, 0.5f);
         },
         o, fwd, 100, all, TriggerQuery::Ignore, "ahead"},
        {"disabled collider",
         [](PhysicsWorldTest& t) {
             t.Sphere("a", {0, 0, 5}, 0.5f).SetEnabled(false);
         },
         o, fwd, 100, all, TriggerQuery::Ignore, ""},
        {"object on an inactive parent",
         [](PhysicsWorldTest& t) {
             GameObject& parent = t.Obj("parent", {0, 0, 0});
             auto& s = t.Sphere("child", {0, 0, 5}, 0.5f);
             s.GetTransform().SetParent(&parent.GetTransform());
             // The child's collider stays enabled itself; it drops out of queries because an
             // ancestor is inactive.
             parent.SetActive(false);
         },
         o, fwd, 100, all, TriggerQuery::Ignore, ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The cases share one world, and a collider left from an earlier scene could be the
        // nearest hit in the next.
        world().DestroyAll();
        tc.scene(*this);
        auto hit = physics().Raycast(tc.origin, tc.direction, tc.maxDistance, tc.mask, tc.triggers);
        EXPECT_EQ(HitName(hit), tc.expected);
    }
}

TEST_F(PhysicsWorldTest, RayHitReportsPointNormalAndDistance) {
    // Centred at 5 with half size 1, so the front face is at z = 4 and its normal points back at
    // the ray.
    Box("wall", {0, 0, 5}, glm::vec3(2));
    auto hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 50);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-4);
    EXPECT_NEAR(hit->point.z, 4.0f, 1e-4);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4);
}

// A flat square from -1 to 1 in x and z, split into two triangles that share the edge between
// vertices 1 and 2. It lies at y = 0, so rays along y meet it head-on.
std::shared_ptr<Mesh> QuadMesh() {
    auto m = std::make_shared<Mesh>("quad");
    m->SetPositions({{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}});
    // The uvs change linearly over the square: u = 0.5 + 0.4x and v = 0.5 + 0.3z. A test can
    // therefore work out the uv of any point without knowing which triangle was hit.
    m->SetUv0({{0.1f, 0.2f}, {0.9f, 0.2f}, {0.1f, 0.8f}, {0.9f, 0.8f}});
    m->AddSubMesh({0, 2, 1, 1, 2, 3}, 16);
    return m;
}

// Picks points in the mesh's own space, moves them to world space with the object's matrix and
// shoots at them. The reported uv must match the local point, whatever the object's pose.
TEST_F(PhysicsWorldTest, MeshHitsReportTheTextureCoordinateOfTheHitPoint) {
    struct Case {
        const char* name;
        glm::vec3 pos;
        float yawDegrees;
        glm::vec3 scale;
    };
    const Case cases[] = {
        {"plain quad", {0, 0, 0}, 0, {1, 1, 1}},
        {"rotated, scaled and moved", {2, 1, -3}, 35, {3, 1, 1.5f}},
    };
    auto mesh = QuadMesh();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        world().DestroyAll();
        GameObject& floor = Obj("floor", tc.pos, 6);
        // Turning about the y axis keeps the quad level, so vertical rays still meet it in the
        // rotated case.
        floor.GetTransform().SetRotation(
            glm::angleAxis(glm::radians(tc.yawDegrees), glm::vec3(0, 1, 0)));
        floor.GetTransform().SetLocalScale(tc.scale);
        floor.AddComponent<MeshCollider>().SetMesh(mesh);
        const glm::mat4 m = floor.GetTransform().LocalToWorldMatrix();
        for (glm::vec2 local : {glm::vec2(0.3f, -0.6f), glm::vec2(-0.75f, 0.5f)}) {
            // The mesh lies in the xz plane, so the second component of the local point goes into
            // z.
            const glm::vec3 target = glm::vec3(m * glm::vec4(local.x, 0, local.y, 1));
            // From above and from below: both faces are hit.
            for (float from : {2.0f, -2.0f}) {
                // The ray starts 2 units off the surface and aims back at it, and the direction's
                // length is 2 as well. The mask lets through only layer 6, where the floor was
                // put.
                auto hit = physics().Raycast(target + glm::vec3(0, from, 0), glm::vec3(0, -from, 0),
                                             5, 1u << 6);
                ASSERT_TRUE(hit);
                // For the local point (0.3, -0.6) this gives (0.62, 0.32). Rotation, scale and
                // position do not enter, because uvs belong to the mesh.
                const glm::vec2 expect(0.5f + 0.4f * local.x, 0.5f + 0.3f * local.y);
                EXPECT_NEAR(hit->textureCoord.x, expect.x, 1e-5);
                EXPECT_NEAR(hit->textureCoord.y, expect.y, 1e-5);
                EXPECT_GE(hit->triangleIndex, 0);
            }
        }
    }
}

// A ray that begins on a surface must not report that surface at distance zero, while a surface a
// little farther off must still count. The last case sets the other bound: a gap of 0.0002 may not
// be skipped.
TEST_F(PhysicsWorldTest, ARayStartingOnASurfaceGoesOnToTheNextOne) {
    auto mesh = QuadMesh();
    struct Case {
        const char* name;
        void (*scene)(PhysicsWorldTest&, const std::shared_ptr<Mesh>&);
        glm::vec3 origin, direction;
        const char* expected;
    };
    const Case cases[] = {
        {"on a floor mesh, looking along it and up",
         [](PhysicsWorldTest& t, const std::shared_ptr<Mesh>& m) {
             t.Obj("floor", {0, 0, 0}).AddComponent<MeshCollider>().SetMesh(m);
             // The box is entered about 0.83 along the ray, inside the length of 1 used below.
             t.Box("ahead", {0, 0.5f, 0.8f}, glm::vec3(0.2f));
         },
         {0, 0, 0},
         glm::normalize(glm::vec3(0, 0.5f, 0.8f)),
         "ahead"},
        {"on a capsule's lowest point, looking out",
         [](PhysicsWorldTest& t, const std::shared_ptr<Mesh>&) {
             auto& c = t.Obj("self", {0, 1, 0}).AddComponent<CapsuleCollider>();
             c.SetRadius(0.5f);
             // With the centre at y = 1, a height of 2 that includes the round ends puts the
             // lowest point exactly at the ray's origin.
             c.SetHeight(2.f);
             t.Sphere("ahead", {0, 0, 0.9f}, 0.2f);
         },
         {0, 0, 0},
         {0, 0, 1},
         "ahead"},
        {"a floor 0.2 mm below is still hit",
         [](PhysicsWorldTest& t, const std::shared_ptr<Mesh>& m) {
             t.Obj("floor", {0, 0, 0}).AddComponent<MeshCollider>().SetMesh(m);
         },
         {0.3f, 2e-4f, 0.2f},
         {0, -1, 0},
         "floor"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        world().DestroyAll();
        tc.scene(*this, mesh);
        auto hit = physics().Raycast(tc.origin, tc.direction, 1.f);
        EXPECT_EQ(HitName(hit), tc.expected);
        // Keeps a failed case from dereferencing an empty result; the name check above has already
        // reported it.
        if (hit) {
            // Whatever is reported has to lie beyond the short stretch at the start of the ray
            // that is skipped.
            EXPECT_GE(hit->distance, 1e-4f);
        }
    }
}

TEST_F(PhysicsWorldTest, QueriesSeeTheCurrentLayerAndPose) {
    auto& s = Sphere("mover", {0, 0, 5}, 0.5f, 7);
    EXPECT_EQ(HitName(physics().Raycast({0, 0, 0}, {0, 0, 1}, 20, 1u << 7)), "mover");
    s.GetObject().SetLayer(8);
    // The layer change counts at once: the old bit finds nothing and the new one finds the object,
    // with no step between.
    EXPECT_EQ(HitName(physics().Raycast({0, 0, 0}, {0, 0, 1}, 20, 1u << 7)), "");
    EXPECT_EQ(HitName(physics().Raycast({0, 0, 0}, {0, 0, 1}, 20, 1u << 8)), "mover");
    // Moved without any step in between: found at the new place.
    s.GetTransform().SetPosition({10, 0, 5});
    // The old place has to be empty too, or the query would be working on a stale pose.
    EXPECT_EQ(HitName(physics().Raycast({0, 0, 0}, {0, 0, 1}, 20)), "");
    EXPECT_EQ(HitName(physics().Raycast({10, 0, 0}, {0, 0, 1}, 20)), "mover");
}

TEST_F(PhysicsWorldTest, OverlapsAreSortedByIdWithTheLimitAfterSorting) {
    // Created in an order that differs from their places.
    Sphere("c", {1, 0, 0}, 0.5f);
    Sphere("a", {-1, 0, 0}, 0.5f);
    Box("b", {0, 0, 1}, glm::vec3(1));
    Sphere("far", {20, 0, 0}, 0.5f);
    Sphere("trig", {0, 0, -1}, 0.5f, 0, true);
    // Joins the names in result order, so one string comparison checks both the members and their
    // order.
    auto names = [](const std::vector<Collider*>& v) {
        std::string s;
        for (auto* c : v)
            s += c->GetObject().Name() + ",";
        return s;
    };
    // The three solids are all within reach, and come in order of creation: c, a, b.
    EXPECT_EQ(names(physics().OverlapSphere({0, 0, 0}, 1.0f)), "c,a,b,");
    EXPECT_EQ(names(physics().OverlapSphere({0, 0, 0}, 1.0f, ~0u, TriggerQuery::Include)),
              "c,a,b,trig,");
    // The limit of 2 keeps the first two of the sorted list. Cutting before sorting could return
    // any two of the four.
    EXPECT_EQ(names(physics().OverlapSphere({0, 0, 0}, 1.0f, ~0u, TriggerQuery::Include, 2)),
              "c,a,");
    // The capsule runs along x with radius 0.2. It passes through c and a, but the near face of b
    // is at z = 0.5.
    EXPECT_EQ(names(physics().OverlapCapsule({-3, 0, 0}, {3, 0, 0}, 0.2f)), "c,a,");
    // With both ends at one point the capsule has no length and must answer like a sphere of the
    // same radius.
    EXPECT_EQ(names(physics().OverlapCapsule({0, 0, 0}, {0, 0, 0}, 1.0f)), "c,a,b,");
}

TEST_F(PhysicsWorldTest, ClosestPointOnBoundsUsesTheExactBox) {
    auto& b = Box("box", {1, 0, 0}, {2, 2, 2});
    // The box spans 0 to 2 in x, so 5 is clamped to 2, while y = 0.5 already lies inside and is
    // kept.
    const glm::vec3 p = b.ClosestPointOnBounds({5, 0.5f, 0});
    EXPECT_FLOAT_EQ(p.x, 2.0f) << "no collision margin added";
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    auto& s = Sphere("s", {0, 3, 0}, 0.5f);
    s.GetTransform().SetLocalScale({2, 1, 1});
    // The sphere's radius follows the largest axis of the scale: 0.5 times 2 is 1, so the top is
    // at 3 + 1 = 4 although y itself is not scaled.
    EXPECT_FLOAT_EQ(s.ClosestPointOnBounds({0, 10, 0}).y, 4.0f);
}

class TriggerTest : public PhysicsWorldTest {
protected:
    std::vector<std::string> journal;
    // Hands over what was heard since the last call, so each check sees only the steps between two
    // calls. The clear matters because a vector that was moved from has no guaranteed content.
    std::vector<std::string> Take() {
        auto out = std::move(journal);
        journal.clear();
        return out;
    }
    using V = std::vector<std::string>;
};

// Follows one pair through its life: enter on the first step that finds it, stay while it lasts, a
// single exit, then silence. Both objects are told, the zone first.
TEST_F(TriggerTest, EnterStayExitOverSteps) {
    auto& zone = Box("zone", {0, 0, 0}, glm::vec3(2), 10, true);
    zone.GetObject().AddComponent<TriggerLog>(&journal);
    auto& ball = Sphere("ball", {0, 0, 0}, 0.5f, 7);
    ball.GetObject().AddComponent<TriggerLog>(&journal);
    physics().StepTriggers();
    EXPECT_EQ(Take(), (V{"zone enter ball", "ball enter zone"}));
    physics().StepTriggers();
    EXPECT_EQ(Take(), (V{"zone stay ball", "ball stay zone"}));
    // The zone reaches 1 unit from the origin, so at 10 the ball is well outside; the exit still
    // waits for the next step.
    ball.GetTransform().SetPosition({10, 0, 0});
    physics().StepTriggers();
    EXPECT_EQ(Take(), (V{"zone exit ball", "ball exit zone"}));
    physics().StepTriggers();
    EXPECT_TRUE(Take().empty());
}

// Only the ball listens, which also shows that a solid object hears about a trigger it is in.
// Switching the zone on or off counts as entering or leaving, though nothing moves.
TEST_F(TriggerTest, VolumeEnabledWithSomethingInsideReportsEnterAndDisablingReportsExit) {
    auto& ball = Sphere("ball", {0, 0, 0}, 0.5f);
    ball.GetObject().AddComponent<TriggerLog>(&journal);
    auto& zone = Box("zone", {0, 0, 0}, glm::vec3(2), 0, true);
    zone.SetEnabled(false);
    physics().StepTriggers();
    EXPECT_TRUE(Take().empty());
    zone.SetEnabled(true);
    physics().StepTriggers();
    EXPECT_EQ(Take(), (V{"ball enter zone"}));
    zone.SetEnabled(false);
    physics().StepTriggers();
    EXPECT_EQ(Take(), (V{"ball exit zone"}));
}

TEST_F(TriggerTest, DestroyedColliderEndsItsPairsWithExitsToTheSurvivor) {
    auto& ball = Sphere("ball", {0, 0, 0}, 0.5f);
    ball.GetObject().AddComponent<TriggerLog>(&journal);
    auto& zone = Box("zone", {0, 0, 0}, glm::vec3(2), 0, true);
    physics().StepTriggers();
    // Drops the enter event, which the first test covers.
    Take();
    Destroy(zone.GetObject());
    // Runs an engine frame rather than a bare trigger step, so that the destruction is carried
    // out.
    Step();
    auto got = Take();
    ASSERT_FALSE(got.empty());
    // Only the last entry is checked, because the frame may have reported a stay before the zone
    // went away.
    EXPECT_EQ(got.back(), "ball exit zone");
    physics().StepTriggers();
    // The pair has to be forgotten after its exit; a second one would refer to an object that is
    // gone.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(physics().ColliderCount(), 1);
}

TEST_F(TriggerTest, ForbiddenLayerPairReportsNothing) {
    physics().SetLayerCollision(3, 10, false);
    // Set as 3-10 and read as 10-3: the setting does not depend on the order of the layers.
    EXPECT_FALSE(physics().LayersCollide(10, 3));
    auto& zone = Box("zone", {0, 0, 0}, glm::vec3(2), 10, true);
    zone.GetObject().AddComponent<TriggerLog>(&journal);
    Sphere("bullet", {0, 0, 0}, 0.1f, 3);
    // The fighter is there to show that the zone does report others, so the bullet's absence comes
    // from the layer pair.
    Sphere("fighter", {0.5f, 0, 0}, 0.1f, 7);
    physics().StepTriggers();
    EXPECT_EQ(Take(), (V{"zone enter fighter"}));
}

// Builds the same crowded scene twice and expects the same journal. The events come from ordinary
// frames, not from StepTriggers, which shows that the fixed step sends them.
TEST_F(TriggerTest, DispatchOrderIsStableAcrossRunsAndRunsInTheFixedStep) {
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        world().DestroyAll();
        // Lets the destruction finish before the new scene is built. Anything written to the
        // journal here would end up in the second run's list and break the comparison.
        Step();
        for (int k = 0; k < 4; ++k) {
            // Zones 2 wide and 0.5 apart overlap heavily: of the twelve pairs of ball and zone
            // below, only ball0 and zone3 do not touch. Many events fall in one step, so an
            // unstable order would show.
            auto& z = Box("zone" + std::to_string(k), {k * 0.5f, 0, 0}, glm::vec3(2), 0, true);
            z.GetObject().AddComponent<TriggerLog>(&journal);
        }
        for (int k = 0; k < 3; ++k)
            Sphere("ball" + std::to_string(k), {k * 0.4f, 0, 0}, 0.3f)
                .GetObject()
                .AddComponent<TriggerLog>(&journal);
        // Enough frames for at least one fixed step.
        StepSeconds(0.05);
        auto got = Take();
        // Two empty lists would be equal, so the comparison means something only if events came
        // in.
        ASSERT_FALSE(got.empty());
        if (run == 0)
            first = got;
        else
            EXPECT_EQ(got, first);
    }
}

TEST_F(PhysicsWorldTest, MeshColliderRefusesToBeATrigger) {
    GameObject& o = Obj("floor", {0, 0, 0});
    auto& m = o.AddComponent<MeshCollider>();
    m.SetMesh(QuadMesh());
    // The request is ignored rather than stored, and the mesh goes on answering rays as a solid.
    m.SetTrigger(true);
    EXPECT_FALSE(m.IsTrigger());
    EXPECT_TRUE(physics().Raycast({0, 1, 0}, {0, -1, 0}, 5));
}

}  // namespace
}  // namespace eng
