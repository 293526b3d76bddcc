/*
 * Follows splat painting from a queued command to coloured texels. Renderers are registered with
 * the shared SplatDataPool, the manager's first frame unwraps them into worldPosTex, and
 * PaintSplats then empties the command queue and colours the splatTex texels whose world position
 * lies inside a command's box. The pool outlives a single test, so the fixture clears it on both
 * sides. The last tests drive the parts around the manager: the renderer feature that looks it up
 * every frame, and the component that casts rays while the pointer is pressed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/GameLogic/Paint/Splat/SplatDataPool.h"
#include "Hotfix/GameLogic/Paint/Splat/SplatManager.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/render_features.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "tests/support/engine_fixture.h"

namespace {

using Blotmere::SplatCommand;
using Blotmere::SplatDataPool;
using Blotmere::SplatManager;
using Marrowfen::Quillory::PaintMeshRenderer;

// Shares its name with the component Blotmere::SplatTest, which is why the pointer test spells out
// the namespace.
class SplatTest : public EngineTest {
protected:
    SplatTest() { Clean(); }
    // Runs before the EngineTest destructor, so the pool drops its entries while the fixture's
    // world still exists. The pointer is a singleton too, and a press left down would carry over
    // into the next test.
    ~SplatTest() override {
        Clean();
        eng::ui::PointerInput::Instance().Reset();
    }
    static void Clean() {
        SplatDataPool::Instance().SplatGOs.clear();
        SplatDataPool::Instance().SplatCommands.clear();
    }
    // A small manager, so the tests look at every texel.
    SplatManager& Manager(int size = 32) {
        auto& go = world().CreateObject("splats");
        // The object is switched off while the component is added, so rtSize is in place before
        // activation. Activating first would let the manager set itself up with its default 1024 x
        // 1024 size.
        go.SetActive(false);
        auto& manager = go.AddComponent<SplatManager>();
        manager.rtSize = {size, size};
        go.SetActive(true);
        return manager;
    }
    // A 2 × 2 quad on the ground (y 0) around the origin, UVs over the whole texture.
    PaintMeshRenderer& Quad(const char* name) {
        auto mesh = std::make_shared<eng::Mesh>(name);
        // Corner x -1, z -1 has UV (0, 0) and corner x 1, z 1 has UV (1, 1), so u follows x and v
        // follows z. On a 32-texel target one world unit spans 16 texels.
        mesh->SetPositions({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
        mesh->SetUv0({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // Both triangles are wound so that the cross product of their edges points to +y, which
        // makes the quad face up.
        mesh->AddSubMesh({0, 2, 1, 0, 3, 2});
        auto& renderer = world().CreateObject(name).AddComponent<PaintMeshRenderer>();
        renderer.mesh = mesh;
        return renderer;
    }
};

TEST_F(SplatTest, ManagerMakesClearedTargetsAndTheDecalObject) {
    auto& manager = Manager(64);
    EXPECT_EQ(SplatManager::Instance, &manager);
    EXPECT_EQ(manager.worldPosTex->Format(), eng::TargetFormat::Rgba32F);
    EXPECT_EQ(manager.splatTex->Format(), eng::TargetFormat::Rgba8);
    EXPECT_EQ(manager.numThreadGroups, glm::ivec3(8, 8, 1));
    EXPECT_EQ(Marrowfen::Quillory::PaintService::Current().Device().GlobalTexture("_SplatTex"),
              manager.splatTex);
    EXPECT_NE(world().Find("SplatDecal"), nullptr);
    // A bare instance, not attached to an object, shows the field defaults that Manager()
    // overrides with its small size.
    const SplatManager defaults;
    EXPECT_EQ(defaults.rtSize, glm::ivec2(1024, 1024));
    EXPECT_EQ(defaults.tileCount, glm::ivec2(4, 4));
}

TEST_F(SplatTest, AddCommandQueuesFourSeededSplatsWithTilesAndHalfHeights) {
    Manager();
    std::vector<SplatCommand> first;
    for (int run = 0; run < 2; ++run) {
        // Reseeding and emptying the queue at the start of both runs makes them comparable. The
        // first run's commands are kept, and the second must reproduce their matrices exactly.
        engine().Rng().Seed(1234);
        SplatDataPool::Instance().SplatCommands.clear();
        // The normal has length 2 on purpose: the size and direction checks below hold only if its
        // length does not leak into the matrix.
        SplatDataPool::Instance().AddCommand({1, 2, 3}, {0, 0, 2}, 0.1f, {0, 1, 0, 1}, 1);
        auto& commands = SplatDataPool::Instance().SplatCommands;
        ASSERT_EQ(commands.size(), 4u);
        std::set<float> scales;
        for (const SplatCommand& c : commands) {
            // The manager's default 4 x 4 tiles make one tile 1/4 of the atlas in each direction.
            // The offsets must then be 0, 0.25, 0.5 or 0.75, and multiplying by 4 has to give a
            // whole number.
            EXPECT_FLOAT_EQ(c.scaleBias.x, 0.25f);
            EXPECT_FLOAT_EQ(c.scaleBias.y, 0.25f);
            for (float offset : {c.scaleBias.z, c.scaleBias.w}) {
                EXPECT_GE(offset, 0.f);
                EXPECT_LE(offset, 0.75f);
                EXPECT_FLOAT_EQ(offset * 4.f, std::round(offset * 4.f));
            }
            EXPECT_EQ(c.color, glm::vec4(0, 1, 0, 1));
            // The command stores the world-to-box matrix, so its inverse places the box in the
            // world. The lengths of the inverse's first two columns are the box's width and
            // height, and its fourth column is the position.
            const glm::mat4 toWorld = glm::inverse(c.matrix);
            const float sx = glm::length(glm::vec3(toWorld[0]));
            const float sy = glm::length(glm::vec3(toWorld[1]));
            // With a requested size of 0.1 the drawn width lies between half and one and a half
            // times that, 0.05 to 0.15. The height is half the width, so a splat 0.12 wide is 0.06
            // high.
            EXPECT_GE(sx, 0.05f - 1e-5f);
            EXPECT_LE(sx, 0.15f + 1e-5f);
            EXPECT_NEAR(sy, sx * 0.5f, 1e-5f);
            // Up along the normal, placed at the hit.
            EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(toWorld[1])), glm::vec3(0, 0, 1)), 1.f,
                        1e-4f);
            EXPECT_NEAR(glm::distance(glm::vec3(toWorld[3]), glm::vec3(1, 2, 3)), 0.f, 1e-4f);
            scales.insert(sx);
        }
        EXPECT_GT(scales.size(), 1u);  // each splat draws its own size
        if (run == 0) {
            first = commands;
        } else {
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(first[i].matrix, commands[i].matrix);
        }
    }
}

// No Manager() call here: without a manager a command is dropped at once instead of waiting in the
// queue for one to appear.
TEST_F(SplatTest, AddCommandWithoutManagerQueuesNothing) {
    SplatDataPool::Instance().AddCommand({0, 0, 0}, {0, 1, 0}, 1.f, {1, 0, 0, 1}, 0);
    EXPECT_TRUE(SplatDataPool::Instance().SplatCommands.empty());
}

TEST_F(SplatTest, UnwrapSkipsInactiveRenderersAndPaintingWithNothingPendingDoesNothing) {
    auto& live = Quad("live");
    auto& hidden = Quad("hidden");
    // Moved far away so that its world positions cannot be mistaken for those of the live quad, as
    // both quads use the same UV range.
    hidden.GetTransform().SetPosition({50, 0, 0});
    hidden.GetObject().SetActive(false);
    SplatDataPool::Instance().AddRenderer(live);
    SplatDataPool::Instance().AddRenderer(hidden);
    auto& manager = Manager();
    Step();  // the manager's first frame unwraps
    const int splatTex = eng::PropertyId("_SplatTex");
    EXPECT_TRUE(live.OwnMaterial().Has(splatTex));
    // Passes when the hidden renderer has no material of its own, and also when it has one without
    // the splat texture.
    EXPECT_FALSE(hidden.HasOwnMaterial() && hidden.OwnMaterial().Has(splatTex));
    float p[4];
    // Texel 16 has its centre at u = 16.5 / 32, which is world x = -1 + 2 * 0.515625 = 0.03125 on
    // the live quad and about 50.03 on the hidden one. The fourth channel marks a texel that a
    // mesh covers.
    manager.worldPosTex->ReadTexel(16, 16, p);
    EXPECT_EQ(p[3], 1.f);
    EXPECT_LT(std::abs(p[0]), 1.f);  // the live quad, not the hidden one at x 50
    // Takes the change record left by set-up, so a rectangle found after PaintSplats could only
    // come from that call.
    manager.splatTex->TakeDirtyRect();
    manager.PaintSplats();
    EXPECT_EQ(manager.paintDispatches, 0);
    EXPECT_FALSE(manager.splatTex->PeekDirtyRect().has_value());
}

TEST_F(SplatTest, OneSplatColoursOnlyTheTexelsInsideItsBox) {
    auto& quad = Quad("ground");
    SplatDataPool::Instance().AddRenderer(quad);
    auto& manager = Manager();
    // The unwrap has to run before PaintSplats, which decides by the stored world positions.
    Step();
    SplatCommand command;
    // The identity matrix makes box space equal to world space, so the box spans -0.5 to 0.5 on
    // each axis and cuts the ground quad through its middle.
    command.matrix = glm::mat4(1.f);  // a unit box around the origin
    command.color = {1, 0, 0, 1};
    command.scaleBias = {0.25f, 0.25f, 0.f, 0.f};
    SplatDataPool::Instance().SplatCommands.push_back(command);
    manager.PaintSplats();
    EXPECT_EQ(manager.paintDispatches, 1);
    EXPECT_TRUE(SplatDataPool::Instance().SplatCommands.empty());
    int inside = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float world[4], colour[4];
            manager.worldPosTex->ReadTexel(x, y, world);
            manager.splatTex->ReadTexel(x, y, colour);
            // The quad lies at y 0, inside the box's height, so x and z alone decide. Texels 8 to
            // 23 have centres from -0.46875 to 0.46875, which gives about 16 x 16 = 256 texels
            // inside, well over the 100 asked for below.
            const bool in =
                world[3] > 0.f && std::abs(world[0]) <= 0.5f && std::abs(world[2]) <= 0.5f;
            EXPECT_EQ(colour[0] > 0.5f, in) << x << "," << y;
            inside += in ? 1 : 0;
        }
    EXPECT_GT(inside, 100);
}

// The first frame runs without a manager and must leave the pass's pointer null. The second runs
// after one exists, so the lookup has to be repeated per frame and not made once when the feature
// is added.
TEST_F(SplatTest, RenderPassIsQueuedEveryFrameAndFindsTheManager) {
    auto& camera = world().CreateObject("cam");
    camera.SetTag("MainCamera");
    camera.AddComponent<eng::ui::Camera>();
    auto& feature = static_cast<Blotmere::SplatRendererFeature&>(
        engine().Renderer().AddFeature(std::make_unique<Blotmere::SplatRendererFeature>()));
    ASSERT_NE(feature.renderPass, nullptr);
    EXPECT_EQ(feature.renderPass->Point(), eng::RenderPassPoint::AfterOpaque);
    Step();
    EXPECT_EQ(feature.renderPass->splatManager, nullptr);
    auto& manager = Manager(8);
    Step();
    EXPECT_EQ(feature.renderPass->splatManager, &manager);
}

TEST_F(SplatTest, PointerTestCastsOnlyWhilePressed) {
    auto& camera = world().CreateObject("cam");
    camera.SetTag("MainCamera");
    camera.AddComponent<eng::ui::Camera>();
    auto& tester = world().CreateObject("tester").AddComponent<Blotmere::SplatTest>();
    Step(2);
    EXPECT_EQ(tester.raysCast, 0);
    eng::ui::PointerInput::Instance().Down({100, 100});
    Step(2);
    // Two frames with the pointer held give two rays, one per frame. After the release the count
    // has to stay at 2.
    const int whilePressed = tester.raysCast;
    EXPECT_EQ(whilePressed, 2);
    eng::ui::PointerInput::Instance().Up({100, 100});
    Step(2);
    EXPECT_EQ(tester.raysCast, whilePressed);
}

}  // namespace
