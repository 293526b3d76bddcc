// The scene pass: cameras clear and draw the mesh renderers they see, lit.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/physics/mesh.h"
#include "engine/present/gl/gl_program.h"
#include "engine/present/gl/shaders/lit.glsl.h"
#include "engine/ui/camera.h"
#include "tests/engine/window/window_checks.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/engine/window/window_meshes.h"

namespace {

// Draws coloured boxes with the default lit look under a camera looking straight down from y = 10,
// then reads window pixels to check clearing, depth, layer masks and viewports. Box gives each
// renderer its colour through the renderer's own material, and Pixel turns a world point into the
// window pixel to sample, flipping y because screen points start at the bottom. The window has to
// be open before a frame is stepped or a program compiled. The last test draws nothing and builds
// a GL program directly.
class ScenePassTest : public WindowTest {
protected:
    eng::ui::Camera& TopCamera(const char* name = "Camera") {
        eng::GameObject& object = world().CreateObject(name);
        object.GetTransform().SetPosition({0, 10, 0});
        object.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        auto& camera = object.AddComponent<eng::ui::Camera>();
        camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1.f};
        return camera;
    }
    eng::MeshRenderer& Box(glm::vec3 at, eng::Color color, int layer = 0) {
        eng::GameObject& object = world().CreateObject("Box");
        object.GetTransform().SetPosition(at);
        object.SetLayer(layer);
        auto& renderer = object.AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(cube_);
        renderer.GetMaterial().SetColor(eng::MainColorProperty(), color);
        return renderer;
    }
    // The window pixel (top-left origin) where a world point is drawn.
    glm::ivec2 Pixel(const eng::ui::Camera& camera, glm::vec3 world) const {
        const glm::vec3 s = camera.WorldToScreenPoint(world);
        return {static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
    }
    std::array<int, 3> At(glm::ivec2 p) { return PixelAt(p.x, p.y); }

    std::shared_ptr<eng::Mesh> cube_ = window_meshes::Cube();
};

using window_checks::ExpectNear;

// The camera's (0.2, 0.4, 0.6) times 255 gives the (51, 102, 153) expected in the corner. The box
// gets a looser tolerance, as its colour passes through lighting.
TEST_F(ScenePassTest, TheBackgroundFillsTheViewAndALitBoxTopShowsItsColour) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    Box({0, 0, 0}, {1, 0, 0, 1});
    Step(2);
    KeepPicture();
    ExpectNear(PixelAt(4, 4), {51, 102, 153}, 3, "background corner");
    // Lit straight down, the top face takes full albedo.
    ExpectNear(At(Pixel(camera, {0, 0.5f, 0})), {255, 0, 0}, 6, "top face");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(ScenePassTest, ANearBoxHidesAFarOneAndMaskedLayersAreAbsent) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    // Clears bit 9 alone, so layer 9 disappears and the boxes on layer 0 stay visible.
    camera.cullingMask = ~(1 << 9);
    // Created before the far box, so painting in creation order without a depth test would leave
    // red on top.
    Box({0, 3, 0}, {0, 1, 0, 1});  // nearer the camera
    Box({0, 0, 0}, {1, 0, 0, 1});
    Box({3, 0, 0}, {0, 0, 1, 1}, 9);
    Step(2);
    KeepPicture();
    ExpectNear(At(Pixel(camera, {0, 3.5f, 0})), {0, 255, 0}, 6, "near box over the far one");
    // The box would cover this point if it were drawn, so finding the background shows that it was
    // left out.
    ExpectNear(At(Pixel(camera, {3, 0.5f, 0})), {51, 102, 153}, 3, "masked layer");
}

TEST_F(ScenePassTest, AViewportConfinesTheCamerasDrawing) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    // The left half of the window: columns 0 to 159 of 320. Column 40 therefore shows the
    // background and column 280 stays black.
    camera.viewport = {0.f, 0.f, 0.5f, 1.f};
    Step(2);
    KeepPicture();
    ExpectNear(PixelAt(40, 90), {51, 102, 153}, 3, "inside the viewport");
    ExpectNear(PixelAt(280, 90), {0, 0, 0}, 3, "outside the viewport");
}

TEST_F(ScenePassTest, AProgramThatDoesNotCompileIsReportedOnceWithItsName) {
    ASSERT_TRUE(OpenWindow());
    // The vertex source is the one the lit program uses, so the failure comes from the fragment
    // source.
    eng::gl::Program broken("Broken", eng::gl::shaders::kLitVertex,
                            "#version 330 core\nvoid main() { this is not GLSL }\n");
    EXPECT_FALSE(broken.Valid());
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "display program Broken does not compile"));
    // Asking a failed program for a uniform is allowed and yields -1, the location that OpenGL's
    // uniform calls silently ignore.
    EXPECT_EQ(broken.Uniform("uColor"), -1);
}

}  // namespace
