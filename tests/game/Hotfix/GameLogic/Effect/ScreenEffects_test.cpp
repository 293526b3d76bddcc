/*
 * Runs the screen-dependent effect components in a small engine world and checks what they leave
 * behind after simulated frames. Each test sets a screen size, builds objects, calls Step to let
 * the components react, then reads their public state. The monitor tests cover change events and
 * the fitter that listens to them; the particle tests cover dispatch sizes, kernel results and
 * failed setup. The last test calls Initialize directly instead of stepping, with the local player
 * supplied through the combat singleton.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Effect/ParticleController.h"
#include "Hotfix/GameLogic/Effect/ParticleScreenFitter.h"
#include "Hotfix/GameLogic/Effect/ScreenEffectController.h"
#include "Hotfix/GameLogic/Effect/ScreenResolutionMonitor.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "tests/support/engine_fixture.h"
#include "tools/tablec/table_access.h"

namespace {

using namespace Marrowfen::Quillory;

// Screen size is set through a free function rather than through the world, so the fixture puts
// 1920 by 1080 back both before and after each test; a size such as 64 by 32 would otherwise carry
// over into the next one.
class ScreenEffectTest : public EngineTest {
protected:
    ScreenEffectTest() { eng::ui::SetScreenSize({1920, 1080}); }
    ~ScreenEffectTest() override { eng::ui::SetScreenSize({1920, 1080}); }

    // Returns the camera so that a test can compute its expected values from the same view the
    // component under test uses.
    eng::ui::Camera& MainCamera() {
        auto& go = world().CreateObject("Main Camera");
        go.SetTag("MainCamera");
        return go.AddComponent<eng::ui::Camera>();
    }
};

TEST_F(ScreenEffectTest, SecondMonitorDestroysItselfAndTheFirstKeepsReporting) {
    auto& first = world().CreateObject("monitor").AddComponent<ScreenResolutionMonitor>();
    auto& second = world().CreateObject("monitor2").AddComponent<ScreenResolutionMonitor>();
    // Checked before any Step: the first monitor claims Instance as soon as it is added, and the
    // second is already marked for destruction by then.
    EXPECT_EQ(ScreenResolutionMonitor::Instance, &first);
    EXPECT_TRUE(second.GetObject().IsPendingDestroy());
    int raised = 0;
    // The fixture pointer serves as the listener key, and the same key removes the callback below.
    first.AddResolutionChanged(this, [&] { ++raised; });
    Step(2);
    EXPECT_EQ(raised, 0);
    eng::ui::SetScreenSize({1080, 1920});
    // Three frames follow a single size change, so a count of 1 proves the event fires once per
    // change and not on each frame after it.
    Step(3);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(first.lastScreenWidth, 1080);
    first.RemoveResolutionChanged(this);
    eng::ui::SetScreenSize({800, 600});
    Step();
    EXPECT_EQ(raised, 1);
    // The monitor goes on tracking the size with the callback gone: the height updates to 600
    // while the count stays at 1.
    EXPECT_EQ(first.lastScreenHeight, 600);
}

TEST_F(ScreenEffectTest, FitterSpansTheViewDiagonalAndKeepsStartSizeOnRotation) {
    auto& camera = MainCamera();
    world().CreateObject("monitor").AddComponent<ScreenResolutionMonitor>();
    auto& go = world().CreateObject("rain");
    auto& ps = go.AddComponent<eng::ParticleSystem>();
    auto& fitter = go.AddComponent<ParticleScreenFitter>();
    Step();
    const float h = camera.ViewHeightAt(10.f);
    // Width follows from height and aspect at depth 10. At 1920 by 1080 the aspect is about 1.778,
    // so the diagonal is about 2.04 h and the expected sphere radius about 1.02 h.
    const float w = h * camera.Aspect();
    EXPECT_NEAR(ps.shape.radius * 2.f, std::sqrt(w * w + h * h), 1e-3f);
    EXPECT_EQ(ps.shape.type, eng::ParticleShapeType::Sphere);
    EXPECT_NEAR(go.GetTransform().Position().z, 10.f, 1e-3f);
    EXPECT_FLOAT_EQ(ps.main.startSize, 19.2f);
    // Zeroing the size makes the refit visible; without it, the unchanged 19.2 would pass even if
    // the fitter ignored the rotation.
    ps.main.startSize = 0.f;
    eng::ui::SetScreenSize({1080, 1920});
    Step();
    EXPECT_FLOAT_EQ(ps.main.startSize, 19.2f);  // refitted, larger side unchanged
    // A destroyed fitter leaves the monitor's event.
    eng::Destroy(fitter);
    // The step lets the destruction run before the listeners are counted.
    Step();
    EXPECT_EQ(ScreenResolutionMonitor::Instance->ResolutionChangedListenerCount(), 0);
}

TEST_F(ScreenEffectTest, ParticleControllerDispatchesGroupsForScreenAndCount) {
    const struct {
        glm::ivec2 screen;
        // Expected render groups are the screen size divided by 8: 1920 / 8 = 240, 1080 / 8 = 135
        // and 1000 / 8 = 125. The update groups depend on the particle count, so they stay at 4
        // for both screens.
        glm::ivec3 render;
    } cases[] = {{{1920, 1080}, {240, 135, 1}}, {{1000, 1000}, {125, 125, 1}}};
    auto& go = world().CreateObject("screen");
    go.AddComponent<eng::ui::RawImage>();
    auto& controller = go.AddComponent<ParticleController>();
    // One controller serves both cases, so the second pass checks that an existing texture is
    // replaced or resized when the screen changes.
    for (const auto& c : cases) {
        eng::ui::SetScreenSize(c.screen);
        Step();
        EXPECT_EQ(controller.lastUpdateGroups, glm::ivec3(4, 1, 1));
        EXPECT_EQ(controller.lastRenderGroups, c.render);
        // The texture follows the screen and is what the raw image shows.
        EXPECT_EQ(controller.renderTex->Width(), c.screen.x);
        EXPECT_EQ(controller.renderTex->Height(), c.screen.y);
        auto* shown = dynamic_cast<RenderTargetTexture*>(
            go.GetComponent<eng::ui::RawImage>()->GetTexture().get());
        // An assertion, not an expectation, because the next line dereferences the pointer.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Target(), controller.renderTex);
    }
    EXPECT_EQ(controller.particleBuffer->Count(), 200);
    // A particle is two 2D vectors and four floats, so 8 + 8 + 16 = 32 bytes. The kernels read the
    // buffer by this layout.
    EXPECT_EQ(controller.particleBuffer->Stride(), 32);
}

TEST_F(ScreenEffectTest, ParticleKernelsMoveAgeRespawnAndDrawLiveParticles) {
    eng::ui::SetScreenSize({64, 32});
    auto& go = world().CreateObject("screen");
    // No raw image is added here, so this also shows that the controller runs without one.
    auto& controller = go.AddComponent<ParticleController>();
    // The settings go in before the first Step, after which the buffer exists and can be read.
    controller.particleCount = 3;
    controller.spawnRate = 0.f;  // no respawns while we look at one particle
    controller.particleSize = 4.f;
    controller.particleColor = {1.f, 0.f, 0.f, 1.f};
    Step();
    using P = ParticleController::Particle;
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(controller.particleBuffer->As<P>()[i].seed, 0.f);
    // This reference points into the buffer itself, so writes reach the kernels and later reads
    // see their results. It holds only while the buffer is not recreated.
    P& p = controller.particleBuffer->As<P>()[0];
    // Starts at (10, 10), heading along x at speed 70, with 1.5 left of a full life of 3.
    p = P{{10.f, 10.f}, {1.f, 0.f}, 70.f, 1.5f, 3.f, 1.f};
    Step();
    EXPECT_NEAR(p.position.x, 10.f + 70.f * static_cast<float>(kFrameDelta), 1e-4f);
    EXPECT_NEAR(p.lifetime, 1.5f - static_cast<float>(kFrameDelta), 1e-5f);
    float texel[4];
    controller.renderTex->ReadTexel(11, 10, texel);
    EXPECT_NEAR(texel[0], 1.f, 0.01f);
    // With just under 1.5 of 3 left, alpha is just under 0.5.
    EXPECT_NEAR(texel[3], p.lifetime / 3.f, 0.01f);  // alpha fades with age
    // This texel lies far outside the size 4 particle, so it must stay fully transparent.
    controller.renderTex->ReadTexel(30, 20, texel);
    EXPECT_EQ(texel[3], 0.f);
    // A dead particle with a certain spawn comes back somewhere on the screen at full life.
    controller.spawnRate = 1e6f;
    p.lifetime = 0.f;
    Step();
    EXPECT_FLOAT_EQ(p.lifetime, 3.f);
    EXPECT_GE(p.position.x, 0.f);
    EXPECT_LT(p.position.x, 64.f);
    EXPECT_LT(p.position.y, 32.f);
}

TEST_F(ScreenEffectTest, ParticleControllerWithoutProgramsLogsAndDisables) {
    const struct {
        const char* updater;
        const char* renderer;
        // The message specific to each failure; the general one checked below must appear in all
        // three cases.
        const char* error;
    } cases[] = {{"", "ParticleRenderer", "请为ParticleController赋值两个ComputeShader！"},
                 {"ParticleRenderer", "ParticleRenderer",
                  "ParticleUpdater.compute中未找到名为UpdateParticles的Kernel"},
                 {"ParticleUpdater", "ParticleUpdater",
                  "ParticleRenderer.compute中未找到名为RenderParticles的Kernel"}};
    for (const auto& c : cases) {
        auto& controller = world().CreateObject("screen").AddComponent<ParticleController>();
        controller.particleUpdaterName = c.updater;
        controller.particleRendererName = c.renderer;
        Step();
        EXPECT_TRUE(logs().Contains(eng::LogType::Error, c.error)) << c.error;
        EXPECT_TRUE(
            logs().Contains(eng::LogType::Error, "初始化ComputeShader失败，粒子系统无法运行"));
        EXPECT_FALSE(controller.Enabled());
        // Clearing the log keeps a message from one case from satisfying the check in the next,
        // above all the general one that they share.
        logs().messages.clear();
    }
}

// Builds a role row without real table data: the constructor parses a zero-filled buffer of 4096
// bytes, then the id is overwritten.
cfg::Ferrowick::Role RoleRow(int id) {
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    cfg::Ferrowick::Role row(reader);
    row.Id = id;
    return row;
}

TEST_F(ScreenEffectTest, ScreenEffectPicksTheRoleEffectAndFitsItsWidth) {
    // The player's config holds a pointer to its row, so the rows are static and outlive every
    // player made below.
    static const cfg::Ferrowick::Role role1002 = RoleRow(1002);
    static const cfg::Ferrowick::Role role1003 = RoleRow(1003);
    static const cfg::Ferrowick::Role role1001 = RoleRow(1001);
    const struct {
        const cfg::Ferrowick::Role* role;
        glm::ivec2 screen;
        int chosen;  // 0 none, 2 or 3
        // Screen aspect relative to 2.3888. The first case has exactly that aspect and gives 1;
        // 1920 / 1080 = 1.7778, and 1.7778 / 2.3888 = 0.744. It is not read when no effect is
        // chosen.
        float widthFactor;
    } cases[] = {{&role1003, {2388800, 1000000}, 3, 1.f},
                 {&role1002, {1920, 1080}, 2, 0.744f},
                 {&role1001, {1920, 1080}, 0, 1.f}};
    auto& combat = CombatLogicSingleton::Instance();
    GameDataMgr::Instance();  // the side colours
    for (const auto& c : cases) {
        eng::ui::SetScreenSize(c.screen);
        auto& go = world().CreateObject("screen");
        auto& e2 =
            world().CreateObject("e2", &go.GetTransform()).AddComponent<eng::ParticleSystem>();
        auto& e3 =
            world().CreateObject("e3", &go.GetTransform()).AddComponent<eng::ParticleSystem>();
        auto& screen = go.AddComponent<ScreenEffectController>();
        screen.Role1002Eft = &e2;
        screen.Role1003Eft = &e3;
        combat.LocalPlayer = std::make_shared<CharacterSystem>();
        combat.LocalPlayer->roleCfg = c.role;
        // A known colour set before Initialize shows both outcomes: replaced for role 1003,
        // untouched for the others.
        e3.main.startColor = {0.1f, 0.2f, 0.3f, 0.4f};
        screen.Initialize();
        eng::ParticleSystem* expected = c.chosen == 2 ? &e2 : c.chosen == 3 ? &e3 : nullptr;
        // Only the role 1003 effect takes the local player's side colour.
        const eng::Color tint = c.chosen == 3 ? GameDataMgr::Instance().GetLocalPlayerCampColor()
                                              : eng::Color{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_EQ(e3.main.startColor, tint);
        EXPECT_EQ(screen.curSuitableEft.Get(), expected);
        if (expected != nullptr) {
            EXPECT_NEAR(expected->shape.scale.x, c.widthFactor, 1e-3f);
            EXPECT_FLOAT_EQ(expected->shape.scale.y, 1.f);
            // Hiding and showing act on the active flag of the chosen effect's object.
            screen.ShowEffect(false);
            EXPECT_FALSE(expected->GetObject().ActiveSelf());
            screen.ShowEffect(true);
            EXPECT_TRUE(expected->GetObject().ActiveSelf());
        }
    }
    // The combat singleton outlives this test, so the player is dropped here, which also sets up
    // the final check.
    combat.LocalPlayer.reset();
    // Without a local player nothing is chosen.
    auto& go = world().CreateObject("screen");
    auto& screen = go.AddComponent<ScreenEffectController>();
    screen.Initialize();
    EXPECT_EQ(screen.curSuitableEft.Get(), nullptr);
}

}  // namespace
