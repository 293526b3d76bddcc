// Cameras that draw into a paint-device target: shown by a raw image, and read on the CPU
// exactly as drawn.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/render_target.h"
#include "engine/physics/mesh.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "tests/engine/window/window_checks.h"
#include "tests/engine/window/window_fixture.h"

namespace {

std::shared_ptr<eng::Mesh> Quad() {
    auto mesh = std::make_shared<eng::Mesh>("quad");
    mesh->SetPositions({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
    mesh->AddSubMesh({0, 1, 2, 0, 2, 3});
    return mesh;
}

class CameraTargetTest : public WindowTest {
protected:
    // A camera above a green quad on layer 3 that only it sees, drawing into a 64 x 64 target.
    void Build() {
        eng::GameObject& eye = world().CreateObject("Avatar camera");
        eye.GetTransform().SetPosition({0, 5, 0});
        eye.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        camera_ = &eye.AddComponent<eng::ui::Camera>();
        camera_->backgroundColor = {0.2f, 0.2f, 0.2f, 1};
        camera_->cullingMask = 1 << 3;
        target_ = eng::RenderTarget::Make({64, 64, eng::TargetFormat::Rgba8,
                                           eng::TargetFilter::Bilinear, false, "avatar",
                                           eng::TargetWrap::Clamp, eng::TargetDepth::Depth24});
        target_->Create();
        camera_->targetTexture = target_;
        eng::GameObject& quad = world().CreateObject("Quad");
        quad.SetLayer(3);
        auto& renderer = quad.AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(Quad());
        renderer.GetMaterial().SetColor(eng::MainColorProperty(), {0, 1, 0, 1});
        // The target shown 64 x 64 at the window's centre.
        eng::GameObject& ui = world().CreateObject("Canvas");
        ui.AddComponent<eng::ui::Canvas>();
        eng::GameObject& shown = world().CreateObject("Portrait", &ui.GetTransform());
        eng::ui::BoxOf(shown).SetSizeDelta({64, 64});
        shown.AddComponent<eng::ui::RawImage>().SetTexture(
            std::make_shared<eng::ui::RenderTargetTexture>(target_));
    }

    eng::ui::Camera* camera_ = nullptr;
    eng::TargetPtr target_;
};

using window_checks::ExpectNear;

TEST_F(CameraTargetTest, ACameraDrawsIntoItsTargetWhichARawImageShows) {
    ASSERT_TRUE(OpenWindow());
    Build();
    Step(2);
    KeepPicture();
    ExpectNear(PixelAt(kWidth / 2, kHeight / 2), {0, 255, 0}, 6, "the quad through the target");
    // 1 m of quad under a 60-degree view 5 m away fills the middle of the target only.
    ExpectNear(PixelAt(kWidth / 2 - 29, kHeight / 2 - 29), {51, 51, 51}, 6, "target background");
    ExpectNear(PixelAt(8, 8), {0, 0, 0}, 3, "no screen camera: black");
    EXPECT_TRUE(target_->GpuNewer());
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(CameraTargetTest, ARenderByHandIsReadBackAsTheScreenShowsIt) {
    ASSERT_TRUE(OpenWindow());
    Build();
    camera_->SetEnabled(false);  // only by hand from here
    Step(1);
    camera_->backgroundColor = {0.6f, 0.2f, 0.2f, 1};
    camera_->Render();
    EXPECT_EQ(camera_->RenderCount(), 1);
    eng::HostImage image(64, 64);
    ASSERT_TRUE(image.ReadPixels(*target_, {0, 0, 64, 64}, 0, 0));
    float centre[4];
    float corner[4];
    image.GetPixel(32, 32, centre);
    image.GetPixel(2, 2, corner);
    EXPECT_NEAR(centre[1], 1.f, 0.02f);
    EXPECT_NEAR(corner[0], 0.6f, 0.02f);
    Step(1);
    KeepPicture();
    // What the CPU read is what the raw image shows.
    ExpectNear(PixelAt(kWidth / 2, kHeight / 2), {0, 255, 0}, 6, "centre on screen");
    ExpectNear(PixelAt(kWidth / 2 - 29, kHeight / 2 - 29), {153, 51, 51}, 6, "corner on screen");
}

}  // namespace
