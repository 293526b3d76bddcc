// Particles, trails and line renderers drawn in the scene.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail.h"
#include "engine/ui/camera.h"
#include "tests/engine/window/window_checks.h"
#include "tests/engine/window/window_fixture.h"

namespace {

class EffectsTest : public WindowTest {
protected:
    // A quarter turn about x points the camera straight down and puts world +z at the top of the
    // picture. From 10 m up with a 60-degree view, half the height is 10 x tan 30 = 5.8 m, about
    // 15.6 pixels a metre in a 180-pixel window.
    eng::ui::Camera& TopCamera() {
        eng::GameObject& object = world().CreateObject("Camera");
        object.GetTransform().SetPosition({0, 10, 0});
        object.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        auto& camera = object.AddComponent<eng::ui::Camera>();
        camera.backgroundColor = {0, 0, 0, 1};
        return camera;
    }
    // Screen points count y from the bottom and window pixels count rows from the top, hence the
    // flip: y = 90 of 180 becomes row 89.
    std::array<int, 3> At(const eng::ui::Camera& camera, glm::vec3 world) {
        const glm::vec3 s = camera.WorldToScreenPoint(world);
        return PixelAt(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }
};

using window_checks::ExpectNear;

TEST_F(EffectsTest, AFlatParticleLineAndTrailShowTheirColours) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    // A burst of one still, flat, long-lived particle 2 m across, tinted by its renderer.
    eng::GameObject& spark = world().CreateObject("Spark");
    spark.GetTransform().SetPosition({-3, 0, 0});
    auto& system = spark.AddComponent<eng::ParticleSystem>();
    // With play on wake, shape and emission all off, the single Emit below is the only source, and
    // zero speed keeps that particle on its object.
    system.main.playOnWake = false;
    system.main.startSpeed = 0.f;
    system.main.startSize = 2.f;
    system.main.startLifetime = 100.f;
    // Cyan times the renderer's yellow leaves only green, which neither colour would show alone.
    system.main.startColor = {0, 1, 1, 1};
    system.SetRendererColor({1, 1, 0, 1});
    system.display.renderMode = eng::ParticleRenderMode::Flat;
    system.display.fadeOut = 0.f;
    system.shape.enabled = false;
    system.emission.enabled = false;
    // A red line 0.5 m wide along z at x = 3.
    auto& line = world().CreateObject("Line").AddComponent<eng::LineRenderer>();
    line.positions = {{3, 0, -2}, {3, 0, 2}};
    line.startWidth = line.endWidth = 0.5f;
    line.color = {1, 0, 0, 1};
    // A blue trail 0.5 m wide behind an object moving along x at z = 2.
    eng::GameObject& runner = world().CreateObject("Runner");
    runner.GetTransform().SetPosition({-2, 0, 2});
    auto& trail = runner.AddComponent<eng::Trail>();
    trail.time = 100.f;
    trail.startWidth = trail.endWidth = 0.5f;
    trail.color = {0, 0, 1, 1};
    Step(1);
    system.Emit(1);
    // The runner goes from x = -2 to 1.8 in 0.2 m steps, so the trail crosses x = 0, where it is
    // sampled.
    for (int k = 0; k < 20; ++k) {
        runner.GetTransform().SetPosition({-2.f + 0.2f * static_cast<float>(k), 0, 2});
        Step(1);
    }
    KeepPicture();
    ExpectNear(At(camera, {-3, 0, 0}), {0, 255, 0}, 8, "particle: start colour x renderer colour");
    // 0.95 m from the centre is still inside the 2 m square but near its edge, so black here means
    // a round, soft dot and not a filled square.
    ExpectNear(At(camera, {-3, 0, 0.95f}), {0, 0, 0}, 8, "the dot's rim is clear");
    ExpectNear(At(camera, {3, 0, 0}), {255, 0, 0}, 6, "line");
    ExpectNear(At(camera, {0, 0, 2}), {0, 0, 255}, 6, "trail");
    // This mirrors the trail's sample point across z = 0, so a picture drawn upside down would
    // fail here.
    ExpectNear(At(camera, {0, 0, -2}), {0, 0, 0}, 3, "nothing else");

    // The runner now stands still, so the cleared trail has no movement to grow from. The particle
    // would outlive the test with its 100 s lifetime, so Stop has to clear it as well.
    trail.Clear();
    line.SetEnabled(false);
    system.Stop(true);
    Step(2);
    KeepPicture();
    ExpectNear(At(camera, {0, 0, 2}), {0, 0, 0}, 3, "the trail cleared");
    ExpectNear(At(camera, {3, 0, 0}), {0, 0, 0}, 3, "a disabled line is not drawn");
    ExpectNear(At(camera, {-3, 0, 0}), {0, 0, 0}, 3, "the particles cleared");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

}  // namespace
