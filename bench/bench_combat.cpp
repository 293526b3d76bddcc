// Costs of combat's engine ground against the raw library calls they wrap: each benchmark times
// our path and then, in the same process, the raw work for as many iterations, and reports
// `raw_ns` (per iteration) and `ratio` (ours ÷ raw).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>
#include <recastnavigation/Recast.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_surface.h"
#include "engine/nav/navigation.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/mesh.h"
#include "engine/physics/physics_world.h"

namespace {

using bench::BenchEngine;
using bench::PerIterationNs;
using bench::ReportRaw;
using bench::TempFolder;

using Clock = std::chrono::steady_clock;
// About 14.3 ms. Both sides of the mover and agent benchmarks step by it, which keeps their work
// per iteration equal.
constexpr float kDt = 1.0f / 70.0f;

// ---- Arena layouts ------------------------------------------------------------------------

struct Layout {
    // Used as the label of `MeshBuild`'s results.
    const char* scene;
    // Side of the square floor in metres, and also its number of grid cells per side once cast to
    // int.
    float floor;
    bool covers;
};
// The order matters: the agent and sampling benchmarks take entry 0 as the splash arena, and
// `MeshBuild` runs over indices 0 to 3. A new entry needs that range widened.
const Layout kLayouts[] = {{"Scene_Splash_01", 40, true},
                           {"Scene_Guide_01", 30, false},
                           {"Scene_Arena_01", 32, false},
                           {"Scene_Brawl_01", 56, false}};

// The match scenes' triangles: a 1 m grid floor, walls just outside it (north and south 2 m
// longer), the splash arena's two cover blocks.
eng::NavGeometry LayoutGeometry(const Layout& l) {
    eng::NavGeometry g;
    const eng::Mesh floor =
        eng::Mesh::FlatGrid("Floor", l.floor, l.floor, int(l.floor), int(l.floor));
    g.AddMesh(glm::mat4(1.0f), floor.Positions(), floor.SubMesh(0), false);
    // Centre line of walls 1 m thick. For a 40 m floor it is 20.5, so the inner faces stand at 20,
    // right on the floor's edge.
    const float h = l.floor / 2 + 0.5f;
    auto box = [&](glm::vec3 c, glm::vec3 s) { g.AddBox(glm::mat4(1.0f), c, s, true); };
    // The extra 2 m covers the corners: at 42 m long, these walls reach past the ends of the 40 m
    // side walls by 1 m each way.
    box({0, 1, h}, {l.floor + 2, 2, 1});
    box({0, 1, -h}, {l.floor + 2, 2, 1});
    box({h, 1, 0}, {1, 2, l.floor});
    box({-h, 1, 0}, {1, 2, l.floor});
    if (l.covers) {
        // The blocks stand on the floor, 1 m high, and cover x from 5 to 7 on either side and z
        // from -2 to 2.
        box({-6, 0.5f, 0}, {2, 1, 4});
        box({6, 0.5f, 0}, {2, 1, 4});
    }
    return g;
}

// The same layout as scene objects with their surface, built.
eng::NavSurface& BuildLayoutScene(eng::World& world, const Layout& l) {
    // Keep the sizes and positions here in step with `LayoutGeometry`, which describes the same
    // arenas as bare triangles.
    eng::GameObject& floor = world.CreateObject("Floor");
    floor.SetLayer(6);
    floor.AddComponent<eng::MeshCollider>().SetMesh(std::make_shared<eng::Mesh>(
        eng::Mesh::FlatGrid("Floor", l.floor, l.floor, int(l.floor), int(l.floor))));
    const float h = l.floor / 2 + 0.5f;
    auto box = [&](glm::vec3 c, glm::vec3 s) {
        eng::GameObject& o = world.CreateObject("Block");
        o.SetLayer(26);
        o.GetTransform().SetPosition(c);
        // The box's size is carried by the object's scale, while the collider keeps its default
        // size.
        o.GetTransform().SetLocalScale(s);
        o.AddComponent<eng::BoxCollider>();
    };
    box({0, 1, h}, {l.floor + 2, 2, 1});
    box({0, 1, -h}, {l.floor + 2, 2, 1});
    box({h, 1, 0}, {1, 2, l.floor});
    box({-h, 1, 0}, {1, 2, l.floor});
    if (l.covers) {
        box({-6, 0.5f, 0}, {2, 1, 4});
        box({6, 0.5f, 0}, {2, 1, 4});
    }
    // Comes after the colliders have been created, because the build takes its input from the
    // scene. The returned reference belongs to the world, so callers keep their `BenchEngine`
    // alive while they use it.
    auto& surface = world.CreateObject("Navigation").AddComponent<eng::NavSurface>();
    surface.EnsureBuilt();
    return surface;
}

// ---- Mover --------------------------------------------------------------------------------

glm::vec3 G(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btVector3 B(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// The mover's sweeps and contact tests written straight against Bullet, over the same boxes.
struct RawMover {
    // The order of these members matters: the dispatcher takes the address of the configuration,
    // and the world takes the addresses of all three, so they must be constructed first.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    // Bullet takes half extents, so this is a 100 × 1 × 100 m slab, and the wall below is 1 × 2 ×
    // 100 m, like the boxes in `MoverAlongAWall`.
    btBoxShape floorShape{btVector3(50, 0.5f, 50)};
    btBoxShape wallShape{btVector3(0.5f, 1, 50)};
    btCollisionObject floor, wall;
    // The second number is the height between the cap centres. With two caps of 0.4 m the capsule
    // is 2 m tall.
    btCapsuleShape capsule{0.4f, 1.2f};
    btCollisionObject self;
    // Position of the feet. The wall's near face is at x = 1.5 and the capsule reaches 1.08 + 0.4
    // = 1.48, which leaves a gap of 0.02 m, the same as `skin` in `Move`. The height leaves the
    // same gap above the floor.
    glm::vec3 pos{1.08f, 0.02f, 0};
    bool grounded = true;
    float vy = 0;

    // Keeps the nearest hit that faces the motion. It replaces Bullet's default filter, so the
    // moving body is excluded but collision groups are not looked at.
    struct Sweep : btCollisionWorld::ConvexResultCallback {
        const btCollisionObject* self = nullptr;
        glm::vec3 dir{0};
        bool found = false;
        float fraction = 1;
        glm::vec3 normal{0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
            const glm::vec3 n = G(r.m_hitNormalLocal.normalized());
            // Surfaces that the motion runs along or away from are passed over by returning the
            // fraction unchanged. Without this, the wall being slid along could stop the slide.
            if (glm::dot(n, dir) >= -1e-4f)
                return m_closestHitFraction;
            if (!found || r.m_hitFraction < fraction) {
                found = true;
                fraction = r.m_hitFraction;
                normal = n;
                // Lowering the base class's fraction lets Bullet discard farther candidates in the
                // rest of the sweep.
                m_closestHitFraction = fraction;
            }
            return m_closestHitFraction;
        }
    };
    // Finds the deepest overlap, which `Move` uses to push the body out before it travels.
    struct Contacts : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        float deepest = 0;
        glm::vec3 normal{0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Bullet reports overlap as a negative distance, so a depth above 0 means real
            // penetration. Points that merely touch or lie apart never beat the starting value of
            // 0.
            const float d = -cp.getDistance();
            if (d > deepest) {
                deepest = d;
                // Bullet's normal points from the second body toward the first. It is flipped when
                // the mover is the second, so it always leads the mover out of the obstacle.
                normal = G(cp.m_normalWorldOnB) * (w0->getCollisionObject() == self ? 1.f : -1.f);
            }
            return 0;
        }
    };

    RawMover() {
        btTransform t;
        t.setIdentity();
        // With a half height of 0.5 this puts the top of the floor at y = 0.
        t.setOrigin(btVector3(0, -0.5f, 0));
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(t);
        world.addCollisionObject(&floor);
        t.setOrigin(btVector3(2, 1, 0));
        wall.setCollisionShape(&wallShape);
        wall.setWorldTransform(t);
        world.addCollisionObject(&wall);
        self.setCollisionShape(&capsule);
        world.addCollisionObject(&self);
    }
    btTransform At(const glm::vec3& feet) const {
        btTransform t;
        t.setIdentity();
        // `pos` marks the feet, while Bullet places a capsule by its centre, 1 m higher for this 2
        // m shape.
        t.setOrigin(B(feet + glm::vec3(0, 1, 0)));
        return t;
    }
    // One frame in four parts: push out of any overlap, apply gravity, slide the motion along what
    // it hits, then look for ground below.
    void Move(const glm::vec3& v, float dt) {
        // A normal counts as ground when its y is at least cos 45°, about 0.707. `skin` is the gap
        // kept between the body and what it hits.
        const float skin = 0.02f, groundY = std::cos(glm::radians(45.0f));
        Contacts c;
        c.self = &self;
        // `contactTest` reads the object's own transform, so it has to be brought up to date
        // first. The sweeps are given their start and end directly.
        self.setWorldTransform(At(pos));
        world.contactTest(&self, c);
        if (c.deepest > 0)
            pos += c.normal * c.deepest;
        // A grounded body gets no downward speed, so its motion stays level. In the air, a frame
        // at 1/70 s adds about 0.14 m/s of fall.
        vy = grounded ? 0 : vy - 9.81f * dt;
        glm::vec3 rest(v.x * dt, vy * dt, v.z * dt);
        bool ground = false;
        // Each pass travels to one hit and turns the remainder along it. Four passes bound the
        // work in corners, and motion left after the fourth is dropped.
        for (int i = 0; i < 4; ++i) {
            const float len = glm::length(rest);
            // Ends the loop when the motion is used up, and keeps the division below away from
            // zero.
            if (len <= 1e-6f)
                break;
            const glm::vec3 dir = rest / len;
            Sweep s;
            s.self = &self;
            s.dir = dir;
            // Sweeps `skin` farther than the motion, so that an obstacle just past the end point
            // is still noticed and the gap kept.
            world.convexSweepTest(&capsule, At(pos), At(pos + dir * (len + skin)), s);
            if (!s.found) {
                pos += rest;
                break;
            }
            // Takes the extra reach off again. With `len` 0.07 the sweep covers 0.09, so a hit at
            // fraction 0.5 gives 0.045 - 0.02 = 0.025 m of travel. A hit closer than `skin` comes
            // out negative and is clamped to 0.
            const float travel = std::clamp(s.fraction * (len + skin) - skin, 0.0f, len);
            pos += dir * travel;
            glm::vec3 n = s.normal;
            if (n.y >= groundY) {
                ground = true;
                vy = 0;
            } else {
                // Slopes too steep to stand on are treated as upright walls, so sliding along them
                // cannot lift the body.
                n = glm::normalize(glm::vec3(n.x, 0, n.z));
            }
            const glm::vec3 r = dir * (len - travel);
            // Removes the part that points into the surface. A remainder of (1, 0, 1) against the
            // normal (-1, 0, 0) becomes (0, 0, 1), which is motion along the wall.
            rest = r - glm::dot(r, n) * n;
        }
        // Level motion does not run into the floor, so a walking body would lose its ground state
        // each frame without this probe. It reaches down 0.04 m, twice the usual gap, and changes
        // the state but not the position. A body already in the air skips it and lands through the
        // loop above.
        if (!ground && grounded) {
            Sweep s;
            s.self = &self;
            s.dir = {0, -1, 0};
            world.convexSweepTest(&capsule, At(pos), At(pos - glm::vec3(0, 2 * skin, 0)), s);
            ground = s.found && s.normal.y >= groundY;
        }
        grounded = ground;
    }
};

// One move a frame at 45° into a wall, sliding along it (turning back every 400 frames).
void MoverAlongAWall(benchmark::State& state) {
    BenchEngine b;
    eng::World& world = b.engine->World();
    auto box = [&](glm::vec3 c, glm::vec3 s, int layer) {
        eng::GameObject& o = world.CreateObject("Box");
        o.SetLayer(layer);
        o.GetTransform().SetPosition(c);
        o.AddComponent<eng::BoxCollider>().SetSize(s);
    };
    // The same floor and wall as in `RawMover`, given here as full sizes.
    box({0, -0.5f, 0}, {100, 1, 100}, 6);
    box({2, 1, 0}, {1, 2, 100}, 26);
    eng::GameObject& body = world.CreateObject("Body");
    body.SetLayer(27);
    // Matches the starting value of `RawMover::pos`, so both runs begin from the same spot.
    body.GetTransform().SetPosition({1.08f, 0.02f, 0});
    auto& mover = body.AddComponent<eng::CharacterMover>();
    eng::Clock& clock = b.engine->Clock();
    clock.BeginFrame(kDt, kDt);
    // An untimed move with no velocity, so the mover has been through one update before timing
    // starts.
    mover.MoveWithGravity(glm::vec3(0.0f));
    // 5 m/s in total, about 3.5 m/s of it into the wall and the same along it. `back` reverses the
    // part along the wall and still presses against it.
    const glm::vec3 ahead = 5.0f * glm::normalize(glm::vec3(1, 0, 1));
    const glm::vec3 back = 5.0f * glm::normalize(glm::vec3(1, 0, -1));
    long frame = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        clock.BeginFrame(kDt, kDt);
        // Frames 0 to 399 go ahead, 400 to 799 go back, and so on. One stretch covers about 20 m,
        // well within the wall's 50 m on either side of the start.
        mover.MoveWithGravity((frame++ / 400) % 2 ? back : ahead);
    }
    const double ours = PerIterationNs(t0, state);
    benchmark::DoNotOptimize(body.GetTransform().Position());
    RawMover raw;
    // A separate counter starting at 0, so the raw run goes through the same sequence of
    // directions.
    long rawFrame = 0;
    ReportRaw(state, ours, [&] { raw.Move((rawFrame++ / 400) % 2 ? back : ahead, kDt); });
    benchmark::DoNotOptimize(raw.pos);
}
BENCHMARK(MoverAlongAWall);

// ---- Agents -------------------------------------------------------------------------------

const glm::vec3 kFrom[6] = {{-5, 0, -16}, {0, 0, -16}, {5, 0, -16},
                            {-5, 0, 16},  {0, 0, 16},  {5, 0, 16}};

// Six corridors stepped with the agents' steering, straight against Detour.
struct RawAgents {
    // Held by reference, so the surface that owns the mesh has to outlive this object.
    const eng::NavMesh& mesh;
    dtPathCorridor corridors[6];
    glm::vec3 pos[6], vel[6];
    float yaw[6] = {};
    int leg[6] = {};
    explicit RawAgents(const eng::NavMesh& m) : mesh(m) {
        for (int i = 0; i < 6; ++i) {
            // The same limit as the `path` buffer in `Plan`, so a full result fits the corridor.
            corridors[i].init(256);
            // The result is used without a test, so the points in `kFrom` must lie on the mesh,
            // within 0.4 m sideways and 2 m in height.
            auto p = mesh.FindNearest(kFrom[i], {0.4f, 2, 0.4f});
            pos[i] = p->position;
            vel[i] = glm::vec3(0);
            // Has to precede `Plan`, which starts its search from the corridor's first polygon.
            corridors[i].reset(p->poly, &pos[i].x);
            Plan(i);
        }
    }
    void Plan(int i) {
        // Even legs lead to the far side and odd legs lead home. Index 5 - i is the diagonally
        // opposite seat: agent 0 goes from (-5, 0, -16) to (5, 0, 16).
        const glm::vec3 to = leg[i] % 2 ? kFrom[i] : kFrom[5 - i];
        auto end = mesh.FindNearest(to, {2, 4, 2});
        dtPolyRef path[256];
        int n = 0;
        mesh.Query()->findPath(corridors[i].getFirstPoly(), end->poly, &pos[i].x, &end->position.x,
                               mesh.Filter(), path, &n, 256);
        corridors[i].setCorridor(&end->position.x, path, n);
    }
    void Step(float dt) {
        float verts[3 * 64];
        unsigned char flags[64];
        dtPolyRef polys[64];
        for (int i = 0; i < 6; ++i) {
            const int n =
                corridors[i].findCorners(verts, flags, polys, 64, mesh.Query(), mesh.Filter());
            // Adds up the way that is left, from the agent through its corners in turn. It drives
            // both the arrival test and the braking.
            float remaining = 0;
            glm::vec3 from = pos[i];
            for (int k = 0; k < n; ++k) {
                const glm::vec3 c(verts[3 * k], verts[3 * k + 1], verts[3 * k + 2]);
                remaining += glm::distance(from, c);
                from = c;
            }
            // Arrived within 1 mm, or no corner left. The agent stops, turns round and plans the
            // next leg, and starts moving on the following step.
            if (n == 0 || remaining <= 1e-3f) {
                vel[i] = glm::vec3(0);
                ++leg[i];
                Plan(i);
                continue;
            }
            const glm::vec3 corner(verts[0], verts[1], verts[2]);
            const float d = glm::distance(corner, pos[i]);
            const glm::vec3 dir = d > 0 ? (corner - pos[i]) / d : glm::vec3(0);
            float speed = 5.0f;
            // Stopping distance v² / 2a with 5 m/s and 40 m/s²: 25 / 80 = 0.3125 m. Inside it the
            // speed falls in proportion, so half that distance gives 2.5 m/s.
            const float brake = 25.0f / 80.0f;
            if (remaining < brake)
                speed *= remaining / brake;
            glm::vec3 change = dir * speed - vel[i];
            // Limits the change of velocity to 40 m/s², about 0.57 m/s a step, so reaching 5 m/s
            // from rest takes nine steps.
            const float most = 40.0f * dt, len = glm::length(change);
            if (len > most)
                change *= most / len;
            vel[i] += change;
            glm::vec3 target = pos[i] + vel[i] * dt;
            // Lands on the corner when it is the end of the path and this step would reach or pass
            // it, which prevents overshooting the goal.
            if ((n == 1 || (flags[0] & DT_STRAIGHTPATH_END)) && glm::length(vel[i] * dt) >= d)
                target = corner;
            corridors[i].movePosition(&target.x, mesh.Query(), mesh.Filter());
            // The corridor keeps the move on the mesh, so the position it reached is read back
            // instead of trusting `target`.
            const float* p = corridors[i].getPos();
            pos[i] = glm::vec3(p[0], p[1], p[2]);
            // Turning toward the velocity at 720°/s.
            if (glm::length(glm::vec2(vel[i].x, vel[i].z)) > 0.01f) {
                const float wanted = glm::degrees(std::atan2(vel[i].x, vel[i].z));
                // `remainder` picks the shorter way round: from 350° to 10° it gives +20°, not
                // -340°. The clamp then allows about 10.3° in one step.
                const float turn =
                    std::clamp(std::remainder(wanted - yaw[i], 360.0f), -720.0f * dt, 720.0f * dt);
                yaw[i] += turn;
            }
        }
    }
};

// Six agents walking back and forth between the splash arena's seats, one step a frame.
void SixAgentsStep(benchmark::State& state) {
    BenchEngine b;
    eng::World& world = b.engine->World();
    // Built before the agents are added, so they have a mesh to walk on from the start.
    eng::NavSurface& surface = BuildLayoutScene(world, kLayouts[0]);
    std::vector<eng::NavAgent*> agents;
    std::vector<int> legs(6, 0);
    for (int i = 0; i < 6; ++i) {
        eng::GameObject& o = world.CreateObject("Agent");
        o.GetTransform().SetPosition(kFrom[i]);
        auto& a = o.AddComponent<eng::NavAgent>();
        a.SetSpeed(5.0f);
        a.SetDestination(kFrom[5 - i]);
        agents.push_back(&a);
    }
    eng::Navigation& nav = b.engine->Navigation();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        nav.StepAgents(kDt);
        // A velocity of exactly zero after a step is read as arrival, and the agent is sent back
        // the other way, as in `RawAgents::Plan`.
        for (int i = 0; i < 6; ++i)
            if (agents[i]->Velocity() == glm::vec3(0.0f)) {
                ++legs[i];
                agents[i]->SetDestination(legs[i] % 2 ? kFrom[i] : kFrom[5 - i]);
            }
    }
    const double ours = PerIterationNs(t0, state);
    // Created after our timing has ended, on the same mesh, so planning its first paths is charged
    // to neither side.
    RawAgents raw(*surface.Mesh());
    ReportRaw(state, ours, [&] { raw.Step(kDt); });
    benchmark::DoNotOptimize(raw.pos[0]);
}
BENCHMARK(SixAgentsStep);

// ---- Sampling -----------------------------------------------------------------------------

// Points over the splash arena and 1 m beyond it, sampled within 2 m.
void SamplePositionOverTheArena(benchmark::State& state) {
    BenchEngine b;
    eng::NavSurface& surface = BuildLayoutScene(b.engine->World(), kLayouts[0]);
    // 29 values on each axis give 841 points. The floor ends at 20, so the outermost rows lie off
    // the mesh and exercise samples near its border.
    std::vector<glm::vec3> points;
    for (float x = -21; x <= 21; x += 1.5f)
        for (float z = -21; z <= 21; z += 1.5f)
            points.emplace_back(x, 0.5f, z);
    eng::Navigation& nav = b.engine->Navigation();
    std::size_t i = 0;
    int hits = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        hits += nav.SamplePosition(points[i], 2.0f).hit;
        // Wraps round, so any number of iterations cycles through the whole grid.
        i = (i + 1) % points.size();
    }
    const double ours = PerIterationNs(t0, state);
    benchmark::DoNotOptimize(hits);
    const eng::NavMesh& mesh = *surface.Mesh();
    dtNavMeshQuery* query = mesh.Query();
    // Half sizes of a search box, not a radius. A polygon near the box's corner can be farther
    // than 2 m away, which is why the distance is tested below.
    const float extents[3] = {2, 2, 2};
    std::size_t k = 0;
    int rawHits = 0;
    ReportRaw(state, ours, [&] {
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&points[k].x, extents, mesh.Filter(), &ref, nearest);
        // A reference of 0 means that no polygon was found. In that case `nearest` is not read.
        if (ref && glm::distance(points[k], glm::vec3(nearest[0], nearest[1], nearest[2])) <= 2.0f)
            ++rawHits;
        k = (k + 1) % points.size();
    });
    benchmark::DoNotOptimize(rawHits);
}
BENCHMARK(SamplePositionOverTheArena);

// ---- Mesh builds --------------------------------------------------------------------------

// The Recast and Detour pipeline with the surface's default settings, without our wrapper.
std::size_t RawBuild(const eng::NavGeometry& g) {
    // False turns off Recast's logging and timers, which would otherwise add to the measured cost.
    rcContext ctx(false);
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = 0.2f;
    cfg.ch = 0.1f;
    cfg.walkableSlopeAngle = 45;
    // Height and climb are counted in cells of `ch` and the radius in cells of `cs`: 20 × 0.1 = 2
    // m, 3 × 0.1 = 0.3 m and 2 × 0.2 = 0.4 m. The Detour parameters further down repeat them in
    // metres, so the two sets must change together.
    cfg.walkableHeight = 20;
    cfg.walkableClimb = 3;
    cfg.walkableRadius = 2;
    cfg.maxEdgeLen = 60;
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8;
    cfg.mergeRegionArea = 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 1.2f;
    cfg.detailSampleMaxError = 0.1f;
    // Needs at least one vertex in the geometry.
    const float* verts = &g.vertices[0].x;
    const int nv = int(g.vertices.size()), nt = g.TriangleCount();
    // The grid size follows from the bounds. A 40 m arena with its walls spans 42 m, which at 0.2
    // m a cell makes 210 cells per side.
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    std::vector<unsigned char> areas(std::size_t(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, g.triangles.data(), nt,
                            areas.data());
    // Comes after the slope marking, which would leave the flat tops of blocks walkable, and
    // before the rasterising, which copies the areas into the spans.
    for (int i = 0; i < nt; ++i)
        if (g.blocking[std::size_t(i)])
            areas[std::size_t(i)] = RC_NULL_AREA;
    rcRasterizeTriangles(&ctx, verts, nv, g.triangles.data(), areas.data(), nt, *hf,
                         cfg.walkableClimb);
    // The three filters work on the solid heightfield's spans, so they run before it is compacted.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
    rcFreeHeightField(hf);
    // Takes a 0.4 m border off the walkable area, so that an agent's centre can use the rest
    // without its body entering a wall. It must come before the regions are made from that area.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    // `rcBuildRegions` works from this distance field, so the two stay in this order.
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pm = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm);
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
    // Detour's filter rejects polygons whose flags are all zero, so without this loop the queries
    // would find nothing to walk on.
    for (int i = 0; i < pm->npolys; ++i)
        pm->flags[i] = pm->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    dtNavMeshCreateParams p;
    // Leaves the fields not set below at zero, among them those for off-mesh links, which this
    // mesh does not have.
    std::memset(&p, 0, sizeof p);
    p.verts = pm->verts;
    p.vertCount = pm->nverts;
    p.polys = pm->polys;
    p.polyAreas = pm->areas;
    p.polyFlags = pm->flags;
    p.polyCount = pm->npolys;
    p.nvp = pm->nvp;
    p.detailMeshes = dm->meshes;
    p.detailVerts = dm->verts;
    p.detailVertsCount = dm->nverts;
    p.detailTris = dm->tris;
    p.detailTriCount = dm->ntris;
    p.walkableHeight = 2;
    p.walkableRadius = 0.4f;
    p.walkableClimb = 0.3f;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    dtCreateNavMeshData(&p, &data, &size);
    dtNavMesh* nav = dtAllocNavMesh();
    // The flag gives `data` to the mesh, which frees it in `dtFreeNavMesh`. Freeing it here as
    // well would be a double free.
    nav->init(data, size, DT_TILE_FREE_DATA);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(nav, 2048);
    // The query refers to the mesh, so it goes first.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
    rcFreePolyMeshDetail(dm);
    rcFreePolyMesh(pm);
    rcFreeContourSet(cset);
    rcFreeCompactHeightfield(chf);
    return std::size_t(size);
}

// One scene's mesh from its triangles (argument: the scene), with its milliseconds.
void MeshBuild(benchmark::State& state) {
    const Layout& layout = kLayouts[state.range(0)];
    state.SetLabel(layout.scene);
    const eng::NavGeometry geometry = LayoutGeometry(layout);
    const eng::NavBuildSettings settings;
    std::size_t bytes = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        auto result = eng::BuildNavMesh(geometry, settings);
        // A build without a mesh adds 0. Summing the sizes also gives the loop a result that has
        // to be kept.
        bytes += result.mesh ? result.mesh->Bytes().size() : 0;
    }
    const double ours = PerIterationNs(t0, state);
    benchmark::DoNotOptimize(bytes);
    // From nanoseconds per build: 2,500,000 ns shows as 2.5.
    state.counters["ms"] = ours / 1e6;
    ReportRaw(state, ours, [&] { bytes += RawBuild(geometry); });
}
// Both ends are included, so this makes four runs, one for each entry of `kLayouts`.
BENCHMARK(MeshBuild)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
