// The painted floor: a "PaintedFloor" surface shows the paint of its "_MaskTexture" over its
// colour, and only the tiles that changed are uploaded again.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/physics/mesh.h"
#include "engine/present/display_shader.h"
#include "engine/present/gl/gl_presenter.h"
#include "engine/ui/camera.h"
#include "tests/engine/window/window_checks.h"
#include "tests/engine/window/window_fixture.h"

namespace {

constexpr float kHalf = 4.f;  // the floor spans -4..4 m in x and z, u along x, v along z

// The uvs tie texel (0, 0) to the corner at (-4, -4) and the last texel to (4, 4); AtBlock relies
// on this mapping. Both triangles run clockwise seen from above, so keep their order alike when
// changing the mesh.
std::shared_ptr<eng::Mesh> Floor() {
    auto mesh = std::make_shared<eng::Mesh>("floor");
    mesh->SetPositions(
        {{-kHalf, 0, -kHalf}, {-kHalf, 0, kHalf}, {kHalf, 0, kHalf}, {kHalf, 0, -kHalf}});
    mesh->SetUv0({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->AddSubMesh({0, 1, 2, 0, 2, 3});
    return mesh;
}

// Tests open the window, call Build once, then step so that the first frames are out of the way
// before painting. Block changes texels on the CPU, and a later Step has to bring them to the
// screen. The camera and mask are null until Build has run.
class PaintedFloorTest : public WindowTest {
protected:
    // A camera straight above the floor and the floor with its paint target of `texels`².
    void Build(int texels, eng::Color base, eng::Color grid = {}, float gridSize = 0.f) {
        eng::GameObject& eye = world().CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 10, 0});
        eye.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        camera_ = &eye.AddComponent<eng::ui::Camera>();
        camera_->backgroundColor = {0, 0, 0, 1};
        mask_ = eng::RenderTarget::Make({texels, texels, eng::TargetFormat::Rgba8,
                                         eng::TargetFilter::Bilinear, false, "floor paint"});
        mask_->Create();
        auto& renderer = world().CreateObject("Floor").AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(Floor());
        auto material =
            std::make_shared<eng::Material>(std::make_shared<eng::DisplayShader>("PaintedFloor"));
        material->SetColor(eng::MainColorProperty(), base);
        material->SetColor(eng::PropertyId("_GridColor"), grid);
        // Without a grid argument the size is 0 and the grid colour clear, and those tests expect
        // a plain floor.
        material->SetFloat(eng::PropertyId("_GridSize"), gridSize);
        renderer.SetSharedMaterial(material);
        // The mask is set after the shared material is in place, since GetMaterial called earlier
        // would reach whatever the renderer held before.
        renderer.GetMaterial().SetTexture(eng::PropertyId("_MaskTexture"), mask_);
    }
    // Paints a square block of texels from (i, j) with premultiplied `rgba` bytes.
    void Block(int i, int j, int size, const float rgba[4]) {
        // Nothing is clipped here, so callers keep i + size and j + size within the target's
        // width.
        for (int y = j; y < j + size; ++y)
            for (int x = i; x < i + size; ++x)
                mask_->WriteTexel(x, y, rgba);
    }
    // The window pixel (top-left origin) over the centre of texel block (i, j, size).
    std::array<int, 3> AtBlock(int i, int j, int size) {
        const float n = static_cast<float>(mask_->Width());
        // Block (8, 8, 8) of 64 texels has its centre at texel 12, which is -4 + 8 x 12 / 64 =
        // -2.5 m on both axes.
        const glm::vec3 world(-kHalf + 2 * kHalf * (i + size * 0.5f) / n, 0.f,
                              -kHalf + 2 * kHalf * (j + size * 0.5f) / n);
        const glm::vec3 s = camera_->WorldToScreenPoint(world);
        return PixelAt(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    }
    // The count covers the latest frame only: it falls to 0 after a frame without changes, so read
    // it right after the Step in question.
    std::uint64_t Uploaded() { return window().Presenter().UploadedBytes(); }

    eng::ui::Camera* camera_ = nullptr;
    eng::TargetPtr mask_;
};

using window_checks::ExpectNear;

TEST_F(PaintedFloorTest, PaintShowsOverTheFloorColourAfterTheNextFrame) {
    ASSERT_TRUE(OpenWindow());
    Build(64, {0.8f, 0.8f, 0.8f, 1});
    Step(2);
    ExpectNear(AtBlock(8, 8, 8), {204, 204, 204}, 6, "unpainted floor");
    const float blue[4] = {0, 0, 1, 1};
    // Blue is already multiplied by alpha, so both are 128/255; raising blue to 1 would break the
    // premultiplied form the blend expects.
    const float half[4] = {0, 0, 128 / 255.f, 128 / 255.f};
    Block(8, 8, 8, blue);
    Block(40, 40, 8, half);
    Step(1);
    KeepPicture();
    ExpectNear(AtBlock(8, 8, 8), {0, 0, 255}, 6, "fully covered");
    // base x (1 - a) + rgb: 0.8 x 127/255 = 0.398, and 0.398 + 0.502 in blue.
    ExpectNear(AtBlock(40, 40, 8), {102, 102, 230}, 6, "half covered");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(PaintedFloorTest, GridLinesFallEveryGridSizeMetres) {
    ASSERT_TRUE(OpenWindow());
    Build(64, {0.8f, 0.8f, 0.8f, 1}, {0.2f, 0.2f, 0.2f, 1}, 2.f);
    Step(2);
    KeepPicture();
    auto at = [&](glm::vec3 world) {
        const glm::vec3 s = camera_->WorldToScreenPoint(world);
        return PixelAt(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    };
    // Lines fall at multiples of 2 m, so (1, 1) is a full metre from the nearest one.
    ExpectNear(at({1, 0, 1}), {204, 204, 204}, 6, "inside a cell");
    // A line is 5 cm wide, under a pixel here: look along it, on it.
    ExpectNear(at({2.f, 0, 1}), {51, 51, 51}, 40, "on a line");
}

TEST_F(PaintedFloorTest, AFarStampUploadsOnlyItsTiles) {
    ASSERT_TRUE(OpenWindow());
    Build(1024, {0.8f, 0.8f, 0.8f, 1});
    // These frames take the target's first upload, so the counts below belong to the stamps alone.
    Step(2);
    const float red[4] = {1, 0, 0, 1};
    Block(0, 0, 8, red);
    Step(1);
    // One tile is 64 x 64 texels of 4 bytes, 16384 bytes.
    const std::uint64_t tile = 64 * 64 * 4;
    EXPECT_EQ(Uploaded(), tile);
    // Texels 1010 to 1017 all lie in tile 15 of each axis, one tile. Texels 508 to 515 cross the
    // edge at 512 both ways, four tiles. A single rectangle around both stamps would span tiles 7
    // to 15, 81 tiles instead of 5.
    Block(1010, 1010, 8, red);
    Block(508, 508, 8, red);  // across four tiles
    Step(1);
    EXPECT_EQ(Uploaded(), 5 * tile);
    Step(1);
    EXPECT_EQ(Uploaded(), 0u) << "nothing changed";
    KeepPicture();
    // Eight of 1024 texels are 6 cm of floor, about one pixel here, so the sample has to hit the
    // block's centre.
    ExpectNear(AtBlock(1010, 1010, 8), {255, 0, 0}, 6, "the far stamp is drawn");
}

TEST_F(PaintedFloorTest, AnUnknownProgramIsReportedOnceAndDrawsLit) {
    ASSERT_TRUE(OpenWindow());
    Build(64, {0.8f, 0.8f, 0.8f, 1});
    auto& box = world().CreateObject("Odd").AddComponent<eng::MeshRenderer>();
    box.SetMesh(Floor());
    box.GetTransform().SetPosition({0, 1, 0});
    // A quarter of the 8 m floor is 2 m, enough to cover the view's centre from 1 m above the grey
    // floor, so green there can only come from this object.
    box.GetTransform().SetLocalScale({0.25f, 1, 0.25f});
    auto material =
        std::make_shared<eng::Material>(std::make_shared<eng::DisplayShader>("NoSuchProgram"));
    material->SetColor(eng::MainColorProperty(), {0, 1, 0, 1});
    box.SetSharedMaterial(material);
    Step(3);
    KeepPicture();
    const glm::vec3 s = camera_->WorldToScreenPoint({0, 1, 0});
    ExpectNear(PixelAt(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)), {0, 255, 0}, 6,
               "drawn as Lit");
    // The object is there for all three frames, yet one error is expected, so the report must not
    // repeat each frame.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "NoSuchProgram"));
}

}  // namespace
