// The silhouette shadow program in a real window: the shadow colour where the box is, unless
// the mask the device holds covers it.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/UI/UIAvatarSilhouettePrograms.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"
#include "engine/present/display_shader.h"
#include "engine/ui/camera.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/engine/window/window_meshes.h"

namespace {

using Marrowfen::Quillory::PaintService;

// One colour over the whole target, so it does not matter which texel the shader samples.
eng::TargetPtr SolidTarget(const float rgba[4]) {
    auto target = eng::RenderTarget::Make(
        {4, 4, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "mask"});
    target->Create();
    target->Fill(rgba);
    return target;
}

class SilhouetteWindow : public WindowTest {
protected:
    // Builds the scene around the bare material: camera, material, then the box that wears it. No
    // shadow component takes part, so the test supplies the globals that the program reads.
    std::shared_ptr<eng::Material> ShadowOnABox(bool masked) {
        // Must come before the lookup by name below, which finds the program in the engine's
        // registry.
        Marrowfen::Quillory::RegisterSilhouettePrograms();
        eng::GameObject& cameraObject = world().CreateObject("Camera");
        cameraObject.SetTag("MainCamera");
        // Ten units up and turned 90 degrees about x, the camera looks straight down at the box at
        // the origin.
        cameraObject.GetTransform().SetPosition({0, 10, 0});
        cameraObject.GetTransform().SetRotation(
            glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        camera_ = &cameraObject.AddComponent<eng::ui::Camera>();
        camera_->backgroundColor = {0.2f, 0.4f, 0.6f, 1.f};
        auto material =
            std::make_shared<eng::Material>(engine().Extension<eng::DisplayShaderRegistry>().Find(
                "Quillory/UIAvatarSilhouetteShadow"));
        material->SetColor(eng::PropertyId("_ShadowColor"), {1, 0, 0, 1});
        material->SetFloat(eng::PropertyId("_ShadowScale"), 1.f);
        // With the keyword the program does without the mask texture, so the unmasked test need
        // not set one.
        if (!masked)
            material->EnableKeyword("SILHOUETTE_NO_MASK");
        material->SetRenderQueue(3000);
        PaintService::Current().Device().SetGlobalVector("_SilhouettePivot", glm::vec4(0.f));
        eng::GameObject& box = world().CreateObject("Box");
        auto& renderer = box.AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(cube_);
        renderer.SetSharedMaterial(material);
        return material;
    }
    // WorldToScreenPoint counts y from the bottom and PixelAt counts rows from the top, hence the
    // flip. With a height of 100, y = 30 becomes row 69.
    std::array<int, 3> AtBox() {
        const glm::vec3 s = camera_->WorldToScreenPoint({0, 0.5f, 0});
        return PixelAt(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }

    eng::ui::Camera* camera_ = nullptr;
    std::shared_ptr<eng::Mesh> cube_ = window_meshes::Cube();
};

TEST_F(SilhouetteWindow, WithoutTheMaskTheShadowColourCoversTheBox) {
    // Asserted, because without a window there is no picture to read and the rest of the test
    // means nothing.
    ASSERT_TRUE(OpenWindow());
    ShadowOnABox(false);
    Step(2);
    KeepPicture();
    EXPECT_EQ(AtBox(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(SilhouetteWindow, TheDevicesMaskHidesTheShadowWhereItIsSet) {
    ASSERT_TRUE(OpenWindow());
    ShadowOnABox(true);
    // Black stands for nothing covered and white for fully covered.
    const float black[4] = {0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    const eng::TargetPtr open = SolidTarget(black);
    const eng::TargetPtr covered = SolidTarget(white);
    eng::PaintDevice& device = PaintService::Current().Device();
    device.SetGlobalTexture("_SilhouetteMask", open);
    Step(2);
    EXPECT_EQ(AtBox(), (std::array<int, 3>{255, 0, 0})) << "an empty mask";
    // Only the global texture changes between the two pictures, so the difference in colour can
    // come from the mask alone.
    device.SetGlobalTexture("_SilhouetteMask", covered);
    Step(2);
    KeepPicture();
    // The camera's background shows through: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153.
    EXPECT_EQ(AtBox(), (std::array<int, 3>{51, 102, 153})) << "a full mask";
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

}  // namespace
