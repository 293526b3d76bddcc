/*
 * Checks the navigation mesh that a surface builds from scene colliders: its area, the answers to
 * point queries, the log line, the failure messages and the dumped files. The fixture adds no
 * arena, so each test lays out its own colliders and surface. Stepping a frame then triggers the
 * build, unless a query has already forced it. Tests that count log messages clear the log first,
 * to keep earlier builds out of the count.
 */
#include "engine/nav/nav_surface.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/navigation.h"
#include "support/engine_fixture.h"
#include "tests/engine/nav/nav_arena.h"

namespace eng {
namespace {

using namespace eng::testing;

// Has to match the radius the surface builds with by default, because the expected area and the
// cover's edge are worked out from it.
constexpr float kAgentRadius = 0.4f;

class NavSurfaceTest : public EngineTest {
public:
    Navigation& nav() { return engine().Navigation(); }
    // Adds up flat areas, which gives the covered floor as long as polygons meet at edges without
    // overlapping.
    float MeshArea(const NavMesh& mesh) {
        float area = 0.0f;
        for (const auto& loop : mesh.Polygons())
            area += FlatArea(loop);
        return area;
    }
    int Count(const std::string& fragment) {
        int n = 0;
        // Looks at messages of every type; a match adds 1 and a miss 0.
        for (const auto& m : logs().messages)
            n += m.text.find(fragment) != std::string::npos;
        return n;
    }
};

TEST_F(NavSurfaceTest, TheSplashLayoutsMeshCoversTheFloorLessWallsAndCoversGrownByTheRadius) {
    AddSplashArena(world());
    NavSurface& surface = AddSurface(world());
    Step();
    ASSERT_NE(surface.Mesh(), nullptr);
    const float r = kAgentRadius;
    // The floor shrinks to 39.2 * 39.2 = 1536.64 and the two grown covers take 2 * 2.8 * 4.8 =
    // 26.88, leaving 1509.76 m². The 5 % tolerance, about 75 m², absorbs edges that don't follow
    // these outlines exactly.
    const float expected = (40 - 2 * r) * (40 - 2 * r) - 2 * (2 + 2 * r) * (4 + 2 * r);
    EXPECT_NEAR(MeshArea(*surface.Mesh()), expected, 0.05f * expected);
    // Wall and cover tops are not walkable: nothing stands a metre up on a cover.
    for (const auto& loop : surface.Mesh()->Polygons())
        for (const glm::vec3& v : loop)
            EXPECT_LT(v.y, 0.3f);
}

TEST_F(NavSurfaceTest, SamplesFindTheNearestMeshPointWithinTheDistanceOnly) {
    AddSplashArena(world());
    AddSurface(world());
    Step();
    struct Case {
        const char* name;
        glm::vec3 point;
        float distance;
        bool hit;
    };
    // On top of the cover at (6, 1, 0) the nearest mesh is 1.4 m sideways and 1 m down, about 1.7
    // m away, so a reach of 0.5 m misses it.
    const Case cases[] = {
        {"on the open floor", {0, 0, 5}, 0.5f, true},
        {"a metre above the floor", {0, 1, 5}, 2.0f, true},
        {"inside a cover block: its edge", {6, 0, 0}, 2.0f, true},
        {"on top of a cover block, close", {6, 1, 0}, 0.5f, false},
        {"1.5 m past the mesh edge", {0, 0, 19.6f + 1.5f}, 2.0f, true},
        {"2.5 m past the mesh edge", {0, 0, 19.6f + 2.5f}, 2.0f, false},
        {"a zero distance", {0, 0, 5}, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NavSampleHit hit = nav().SamplePosition(c.point, c.distance);
        EXPECT_EQ(hit.hit, c.hit);
        // A miss has no position to compare.
        if (!hit.hit)
            continue;
        EXPECT_LE(hit.distance, c.distance);
        EXPECT_NEAR(hit.distance, glm::distance(hit.position, c.point), 1e-4f);
    }
    // The cover's centre samples to the eroded edge of the block, 1 m + radius from it.
    const NavSampleHit edge = nav().SamplePosition({6, 0, 0}, 2.0f);
    ASSERT_TRUE(edge.hit);
    // The edge is 1.4 m away in x and 2.4 m in z, so the nearest point lies on an x side. The
    // absolute value accepts either side, as both are equally near.
    EXPECT_NEAR(std::abs(edge.position.x - 6.0f), 1.0f + kAgentRadius, 0.25f);
    EXPECT_LE(std::abs(edge.position.z), 2.0f + kAgentRadius);
}

TEST_F(NavSurfaceTest, TheBuildLogsItsSizeAndTwoBuildsGiveTheSameBytes) {
    AddSplashArena(world());
    NavSurface& surface = AddSurface(world());
    Step();
    ASSERT_NE(surface.Mesh(), nullptr);
    const std::regex line(R"(navmesh: (\d+) polys from (\d+) triangles in [0-9.]+ ms)");
    std::smatch m;
    bool logged = false;
    // The line is picked out by its pattern, since the log may hold other messages from the same
    // frame.
    for (const auto& message : logs().messages)
        if (std::regex_search(message.text, m, line)) {
            logged = true;
            EXPECT_EQ(std::stoi(m[1]), surface.Mesh()->PolygonCount());
            // The floor's 3200 triangles and 12 for each of the six boxes.
            EXPECT_EQ(std::stoi(m[2]), 3200 + 6 * 12);
        }
    EXPECT_TRUE(logged);

    // Gathers the same scene a second time, with the layers the arena uses: 6 to walk on and 26 to
    // block. Equal bytes below also need the surface's default layers and settings to match the
    // ones passed here.
    const NavGeometry geometry =
        CollectSceneGeometry(world().ActiveScene(), 1u << kFloorLayer, 1u << kBlockLayer);
    const NavBuildResult again = BuildNavMesh(geometry, NavBuildSettings{});
    // Asserted first, because the next line dereferences the mesh.
    ASSERT_TRUE(again.Ok()) << again.step << ": " << again.error;
    EXPECT_EQ(again.mesh->Bytes(), surface.Mesh()->Bytes());
}

TEST_F(NavSurfaceTest, ItBuildsAtItsFirstFrameOrAtAnEarlierQuery) {
    // Made before the arena in the same frame: its first frame sees every collider.
    NavSurface& surface = AddSurface(world());
    AddSplashArena(world());
    // Adding the component builds nothing yet.
    EXPECT_FALSE(surface.Built());
    Step();
    ASSERT_TRUE(surface.Built());
    ASSERT_NE(surface.Mesh(), nullptr);
    // 40 * 40 cells of two triangles plus six boxes of twelve make 3272, so colliders added after
    // the surface were counted.
    EXPECT_EQ(surface.Mesh()->InputTriangleCount(), 3200 + 6 * 12);

    // A query before the first frame builds from what exists then.
    world().ReplaceScenes("Second");
    Step();
    AddFloor(world(), 10);
    NavSurface& early = AddSurface(world());
    EXPECT_TRUE(nav().SamplePosition({0, 0, 0}, 1.0f).hit);
    EXPECT_TRUE(early.Built());
    AddBlock(world(), "Late", {0, 0.5f, 0}, {2, 1, 2});
    Step();
    // The 10 m floor gives 10 * 10 * 2 = 200 triangles. A rebuild that took in the late block
    // would report 212.
    EXPECT_EQ(early.Mesh()->InputTriangleCount(), 200);
}

TEST_F(NavSurfaceTest, AFailedBuildNamesSceneAndStepAndLeavesAgentsOffTheMesh) {
    struct Case {
        const char* name;
        // Runs after the surface is added but before its first frame, so a row can still change
        // the settings. The lambdas capture nothing, which lets them convert to a plain function
        // pointer.
        void (*arrange)(World&, NavSurface&);
        const char* step;
    };
    const Case cases[] = {
        {"only blocking boxes",
         [](World& w, NavSurface&) {
             AddBlock(w, "Box", {0, 0.5f, 0}, {10, 1, 10});
         },
         "step input: no walkable triangle"},
        {"a floor on a layer the surface does not walk",
         [](World& w, NavSurface&) { AddFloor(w, 10).SetLayer(0); },
         "step input: no walkable triangle"},
        {"a floor smaller than the agent",
         [](World& w, NavSurface&) {
             AddFloor(w, 10);
             // The block covers 9.6 m of the 10 m floor and leaves a 0.2 m rim, narrower than the
             // agent's 0.4 m radius, so nothing walkable remains.
             AddBlock(w, "Ring", {0, 1, 0}, {9.6f, 2, 9.6f});
         },
         "step contours"},
        {"a cell size out of its limits",
         [](World& w, NavSurface& s) {
             AddFloor(w, 10);
             NavBuildSettings bad;
             bad.cellSize = 0.0f;
             s.SetSettings(bad);
         },
         "step settings: cellSize = 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene takes the row's name, which the error text is checked for below.
        world().ReplaceScenes(c.name);
        Step();
        // Cleared after the scene change has been stepped, so the count of one error belongs to
        // this row's build.
        logs().messages.clear();
        NavSurface& surface = AddSurface(world());
        c.arrange(world(), surface);
        Step();
        // Built means the attempt was made; the null mesh is what shows that it failed.
        EXPECT_TRUE(surface.Built());
        EXPECT_EQ(surface.Mesh(), nullptr);
        EXPECT_EQ(logs().Count(LogType::Error), 1);
        EXPECT_TRUE(logs().Contains(LogType::Error, std::string("navmesh of scene ") + c.name))
            << (logs().messages.empty() ? "" : logs().messages.back().text);
        EXPECT_TRUE(logs().Contains(LogType::Error, c.step));
        EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, 5.0f).hit);
        NavAgent& agent = AddAgent(world(), {0, 0, 0});
        EXPECT_FALSE(agent.IsOnNavMesh());
        EXPECT_FALSE(agent.SetDestination({1, 0, 1}));
        Step(3);
        // Without a mesh the agent leaves its object exactly where it was placed.
        EXPECT_EQ(agent.GetTransform().Position(), glm::vec3(0.0f));
    }
}

TEST_F(NavSurfaceTest, TheDumpWritesEachMeshAsObjAndAnUnwritableFolderLogsOnce) {
    const auto folder = dataDir() / "navdump";
    // Set before the surface's first frame, since the file is written when the mesh is built.
    nav().SetDumpFolder(folder);
    AddSplashArena(world());
    NavSurface& surface = AddSurface(world());
    Step();
    ASSERT_NE(surface.Mesh(), nullptr);
    const auto file = folder / "Boot_Navigation.obj";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    int vertices = 0, faces = 0;
    for (std::string text; std::getline(in, text);) {
        // The space after the letter keeps other OBJ records such as "vn" and "vt" out of the
        // count.
        vertices += text.starts_with("v ");
        faces += text.starts_with("f ");
    }
    EXPECT_EQ(faces, surface.Mesh()->PolygonCount());
    EXPECT_GE(vertices, 3 * faces);

    // A plain file where the folder should be: one error for any number of meshes.
    const auto blocked = dataDir() / "not-a-folder";
    // The temporary stream closes at the end of the statement, leaving a regular file, so no
    // folder can be created beneath it.
    std::ofstream(blocked) << "x";
    nav().SetDumpFolder(blocked / "inner");
    logs().messages.clear();
    for (const char* scene : {"A", "B"}) {
        world().ReplaceScenes(scene);
        AddFloor(world(), 10);
        AddSurface(world());
        Step();
    }
    EXPECT_EQ(Count("navmesh dump: cannot create"), 1);
    // Both builds still log their own line. The colon in the fragment keeps it from matching
    // "navmesh dump: ".
    EXPECT_EQ(Count("navmesh: "), 2);
}

TEST_F(NavSurfaceTest, DumpFileNamesKeepOnlyPlainCharacters) {
    const auto folder = dataDir() / "names";
    nav().SetDumpFolder(folder);
    // The two dots and the slash each become an underscore, so scene "../up" and object "a/b" join
    // as "___up_a_b".
    world().ReplaceScenes("../up");
    AddFloor(world(), 10);
    world().CreateObject("a/b").AddComponent<NavSurface>();
    Step();
    EXPECT_TRUE(std::filesystem::exists(folder / "___up_a_b.obj"));
    // With the names left as they are, the path would climb out of the dump folder and land in a
    // folder called up_a.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "up_a"));
}

}  // namespace
}  // namespace eng
