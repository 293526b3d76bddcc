// Inside a camera's drawing: transparent queues back to front, what lies out of view skipped,
// decals on the floor plane, render-feature passes and attached lists at their points, the
// current camera, and skinned meshes in their bind pose.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/fx/decal_projector.h"
#include "engine/fx/lighting.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/render_features.h"
#include "engine/paint/material.h"
#include "engine/paint/paint_device.h"
#include "engine/paint/render_target.h"
#include "engine/present/display_shader.h"
#include "engine/present/gl/gl_presenter.h"
#include "engine/ui/camera.h"
#include "tests/engine/window/window_checks.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/engine/window/window_meshes.h"

namespace {

// Checks the order and the extent of what a camera draws, by reading pixels, counting draw calls
// and recording render passes. Most tests place flat-coloured boxes under a camera looking
// straight down, turn a world point into a window pixel and compare the colour found there. A
// probe feature notes when its passes run and for which camera. Two tests send draw lists into a
// small target instead of the window and read its texels back. Targets used as textures are held
// in locals, because the materials do not keep them alive.
constexpr std::array<int, 3> kBackground{51, 102, 153};

// Makes a new shader and material per call, so a colour or queue set here affects no other box.
// The tests pass 3000 as the queue for what has to blend over the opaque boxes.
std::shared_ptr<eng::Material> DisplayMaterial(const char* program, eng::Color color,
                                               int queue = eng::Material::kDefaultRenderQueue) {
    auto material = std::make_shared<eng::Material>(std::make_shared<eng::DisplayShader>(program));
    material->SetColor(eng::MainColorProperty(), color);
    material->SetRenderQueue(queue);
    return material;
}

// The wrap mode is spelled out because the depth format comes after it in the positional
// initialiser. Targets that a mesh is drawn into ask for a depth buffer; one that is just a
// texture leaves it at the default.
eng::TargetPtr SolidTarget(int size, const float rgba[4], eng::TargetDepth depth = {}) {
    auto target =
        eng::RenderTarget::Make({size, size, eng::TargetFormat::Rgba8, eng::TargetFilter::Point,
                                 false, "solid", eng::TargetWrap::Clamp, depth});
    target->Create();
    target->Fill(rgba);
    return target;
}

class SceneOrderTest : public WindowTest {
protected:
    // Looks down from y = 10 with world +Z up on the screen. Pass main = false for a further
    // camera, so that just one carries the main tag.
    eng::ui::Camera& TopCamera(const char* name = "Camera", bool main = true) {
        eng::GameObject& object = world().CreateObject(name);
        if (main)
            object.SetTag("MainCamera");
        object.GetTransform().SetPosition({0, 10, 0});
        object.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        auto& camera = object.AddComponent<eng::ui::Camera>();
        camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1.f};
        return camera;
    }
    // A null mesh means the fixture's shared cube.
    eng::MeshRenderer& Box(glm::vec3 at, std::shared_ptr<eng::Material> material,
                           glm::vec3 scale = glm::vec3(1.f),
                           const std::shared_ptr<eng::Mesh>& mesh = nullptr) {
        eng::GameObject& object = world().CreateObject("Box");
        object.GetTransform().SetPosition(at);
        object.GetTransform().SetLocalScale(scale);
        auto& renderer = object.AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(mesh ? mesh : cube_);
        renderer.SetSharedMaterial(std::move(material));
        return renderer;
    }
    // Flips y, as screen points start at the bottom and window pixels at the top: screen y 90 of
    // 180 becomes row 89.
    glm::ivec2 Pixel(const eng::ui::Camera& camera, glm::vec3 world) const {
        const glm::vec3 s = camera.WorldToScreenPoint(world);
        return {static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
    }
    std::array<int, 3> At(glm::ivec2 p) { return PixelAt(p.x, p.y); }

    std::shared_ptr<eng::Mesh> cube_ = window_meshes::Cube();
};

using window_checks::ExpectNear;

TEST_F(SceneOrderTest, TransparentQueuesDrawBackToFrontOverTheOpaqueOnesWhateverTheirOrder) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    // Made nearest first, so creation order would blend them the wrong way round.
    const auto square = window_meshes::Square();
    // 5.5 units from the eye, against 7.5 for the blue square below it, so this one has to be
    // blended last.
    Box({0, 4.5f, 0}, DisplayMaterial("Unlit", {1, 0, 0, 0.5f}, 3000), glm::vec3(1.f), square);
    Box({0, 2.5f, 0}, DisplayMaterial("Unlit", {0, 0, 1, 0.5f}, 3000), glm::vec3(1.f), square);
    // Created last, yet it must be drawn first: its queue is the default one, and the squares need
    // its green beneath them.
    Box({0, 0, 0}, DisplayMaterial("Unlit", {0, 1, 0, 1}));
    Step(2);
    KeepPicture();
    // Green, then blue over it by half, then red over that by half.
    const int g = 255 / 4;
    // Green (0, 1, 0) becomes (0, 0.5, 0.5) under half blue and then (0.5, 0.25, 0.25) under half
    // red. Blending in creation order would give (0.25, 0.25, 0.5), with blue the strongest. The
    // integer division makes g 63 rather than 64, well within the tolerance of 3.
    ExpectNear(At(Pixel(camera, {0, 4.5f, 0})), {128, g, 64}, 3, "both over the opaque box");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(SceneOrderTest, WhatLiesOutOfViewIsNotDrawn) {
    ASSERT_TRUE(OpenWindow());
    TopCamera();
    Box({0, 0, 0}, DisplayMaterial("Unlit", {0, 1, 0, 1}));
    Step(2);
    // The count for a frame with one visible box. It is compared with the counts of later frames,
    // so it has to be a figure for one frame and not a running total.
    const int inView = window().Presenter().DrawCalls();
    Box({500, 0, 0}, DisplayMaterial("Unlit", {1, 0, 0, 1}));
    Box({0, 50, 0}, DisplayMaterial("Unlit", {1, 0, 0, 1}));  // behind the eye
    Step(1);
    EXPECT_EQ(window().Presenter().DrawCalls(), inView);
    // The counter-check: a box that is in view adds exactly one call, so the equal count above was
    // not a counter standing still.
    Box({3, 0, 0}, DisplayMaterial("Unlit", {1, 0, 0, 1}));
    Step(1);
    EXPECT_EQ(window().Presenter().DrawCalls(), inView + 1);
}

TEST_F(SceneOrderTest, ADecalLiesOnTheFloorPlaneUnderItWhenThePlaneIsInReach) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    // A floor slab whose top face is the plane y = 0.
    Box({0, -0.5f, 0}, DisplayMaterial("Unlit", {0.5f, 0.5f, 0.5f, 1}), {20, 1, 20});
    const float green[4] = {0, 1, 0, 1};
    auto decalMaterial = DisplayMaterial("Decal", {1, 1, 1, 1}, 3000);
    const eng::TargetPtr texture = SolidTarget(4, green);  // materials hold textures weakly
    decalMaterial->SetTexture(eng::PropertyId("Base_Map"), texture);
    // Turns the projector face down, as the camera is. Both decals share one material and differ
    // just in place and depth, so a difference on the floor comes from the depth.
    const auto decal = [&](glm::vec3 at, float depth) {
        eng::GameObject& object = world().CreateObject("Decal");
        object.GetTransform().SetPosition(at);
        object.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)));
        auto& projector = object.AddComponent<eng::DecalProjector>();
        projector.width = 2;
        projector.height = 2;
        projector.projectionDepth = depth;
        projector.material.SetShared(decalMaterial);
    };
    // The floor is 2 units below the projector, within a depth of 4 but beyond the depth of 1
    // given to the next one.
    decal({-3, 2, 0}, 4);
    decal({3, 2, 0}, 1);  // the plane lies beyond its reach
    Step(2);
    KeepPicture();
    ExpectNear(At(Pixel(camera, {-3, 0, 0})), {0, 255, 0}, 3, "under the decal");
    // The decal is 2 units high, so it ends 1 unit from its centre; 1.6 is clear of that edge and
    // still on the slab, whose half grey reads as 128.
    ExpectNear(At(Pixel(camera, {-3, 0, 1.6f})), {128, 128, 128}, 3, "beside it");
    ExpectNear(At(Pixel(camera, {3, 0, 0})), {128, 128, 128}, 3, "out of reach");
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// Records at which point each of its passes ran, for which camera, and which camera was current.
class PointProbe : public eng::RenderFeature {
public:
    // The camera pointers are kept for comparing identity.
    struct Seen {
        eng::RenderPassPoint point;
        const eng::ui::Camera* camera;
        const eng::ui::Camera* current;
    };
    class Pass : public eng::RenderPass {
    public:
        // Keeps a reference to the probe that contains it, so the probe must stay where it was
        // built; a copied or moved probe would have passes that still write to the old one.
        Pass(PointProbe& owner, eng::RenderPassPoint point) : RenderPass(point), owner_(owner) {}
        // Reads the current camera while the pass runs, since it may be another by the time the
        // test looks at the record.
        void Execute(eng::ui::Camera& camera) override {
            owner_.seen.push_back({Point(), &camera, eng::ui::Camera::Current()});
        }

    private:
        PointProbe& owner_;
    };
    // Enqueued out of order on purpose: the opaque passes are swapped, so the expected sequence
    // can come only from their points and not from the order of these calls.
    void AddRenderPasses(eng::ui::Camera&, eng::RenderPassQueue& queue) override {
        queue.Enqueue(after);
        queue.Enqueue(before);
        queue.Enqueue(last);
    }
    std::vector<Seen> seen;
    Pass before{*this, eng::RenderPassPoint::BeforeOpaque};
    Pass after{*this, eng::RenderPassPoint::AfterOpaque};
    Pass last{*this, eng::RenderPassPoint::AfterTransparent};
};

TEST_F(SceneOrderTest, PassesRunOncePerDrawnCameraAtTheirPointsWithThatCameraCurrent) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& main = TopCamera("Main");
    eng::ui::Camera& second = TopCamera("Second", false);
    // Puts the second camera after the main one, whose depth is left as it was; the expected order
    // below rests on this.
    second.depth = 1;
    second.viewport = {0.5f, 0.f, 0.5f, 1.f};
    EXPECT_EQ(eng::ui::Camera::Current(), &main);  // before the first present
    // The renderer takes ownership of the probe, and the reference it returns is the way to reach
    // it afterwards. The cast holds because the feature handed over is a PointProbe.
    auto& probe =
        static_cast<PointProbe&>(engine().Renderer().AddFeature(std::make_unique<PointProbe>()));
    Step(1);
    using P = eng::RenderPassPoint;
    // Two cameras times three passes. This stops the test on a mismatch, because the loop below
    // indexes six entries.
    ASSERT_EQ(probe.seen.size(), 6u);
    const P order[] = {P::BeforeOpaque, P::AfterOpaque, P::AfterTransparent};
    // The first three entries belong to the main camera and the rest to the second; i % 3 picks
    // the point. Entry 4, for example, is the second camera's AfterOpaque pass.
    for (std::size_t i = 0; i < 6; ++i) {
        const eng::ui::Camera* camera = i < 3 ? &main : &second;
        EXPECT_EQ(probe.seen[i].point, order[i % 3]) << i;
        EXPECT_EQ(probe.seen[i].camera, camera) << i;
        EXPECT_EQ(probe.seen[i].current, camera) << i;
    }
    // Between presents: the last base camera drawn.
    EXPECT_EQ(eng::ui::Camera::Current(), &second);
}

TEST_F(SceneOrderTest, AnAttachedListOfDisplayProgramsDrawsProjectedIntoItsTargetOnTheGpu) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    eng::PaintDevice device;
    const float clear[4] = {0, 0, 0, 0};
    auto target = SolidTarget(32, clear, eng::TargetDepth::Depth24);
    auto list = std::make_shared<eng::DrawList>("capture");
    list->SetTarget(target);
    // Green differs from the target's first fill of zeros, so a green corner shows that the list's
    // clear ran.
    list->Clear({0, 1, 0, 1});
    // The list is given no view or projection of its own; the cube at the origin still has to land
    // in the middle of the target, as it does in this camera's view.
    list->DrawMesh(cube_, glm::mat4(1.f), DisplayMaterial("Unlit", {1, 0, 0, 1}));
    camera.AddDrawList(eng::RenderPassPoint::AfterOpaque, list, device);
    Step(1);
    // The GPU holds the newer picture until a texel is read; the read copies it back, and the flag
    // is expected to be false at the end.
    EXPECT_TRUE(target->GpuNewer());
    float texel[4];
    target->ReadTexel(16, 16, texel);  // reads the GPU's picture back first
    EXPECT_FLOAT_EQ(texel[0], 1.f);
    EXPECT_FLOAT_EQ(texel[1], 0.f);
    target->ReadTexel(1, 1, texel);
    EXPECT_FLOAT_EQ(texel[0], 0.f);
    EXPECT_FLOAT_EQ(texel[1], 1.f);
    EXPECT_FALSE(target->GpuNewer());
    // The screen is the camera's own: the list drew only into its target.
    ExpectNear(PixelAt(4, 4), kBackground, 3, "screen corner");
    // The device is local to this test while the camera belongs to the world, so the list is
    // detached, under the point it was added at, before the device goes away.
    camera.RemoveDrawList(eng::RenderPassPoint::AfterOpaque, *list);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(SceneOrderTest, AProjectedListExecutedByHandRunsOnTheGpuBeforeTheNextCameras) {
    ASSERT_TRUE(OpenWindow());
    TopCamera();
    eng::PaintDevice device;
    const float clear[4] = {0, 0, 0, 0};
    auto target = SolidTarget(32, clear, eng::TargetDepth::Depth24);
    eng::DrawList list("portrait");
    list.SetTarget(target);
    // The eye is 5 units in front of the origin, and the aspect of 1 suits the square target. At
    // the cube's front face, 4.5 away, half the view is 4.5 * tan(15°), about 1.2 units, so the
    // cube's top edge lies some 6.6 texels from the middle: texel (16, 16) hits it and row 30
    // misses.
    list.SetViewProjection(glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0)),
                           glm::perspective(glm::radians(30.f), 1.f, 0.3f, 100.f));
    list.Clear({0, 0, 1, 1});
    list.DrawMesh(cube_, glm::mat4(1.f), DisplayMaterial("Unlit", {1, 1, 0, 1}));
    // Called before the step, so the work waits for the next frame; the target is examined after
    // that.
    device.Execute(list);
    EXPECT_TRUE(device.ProjectedDraws("portrait").empty());  // the window took it
    Step(1);
    EXPECT_TRUE(target->GpuNewer());
    float texel[4];
    target->ReadTexel(16, 16, texel);
    EXPECT_FLOAT_EQ(texel[0], 1.f);
    EXPECT_FLOAT_EQ(texel[1], 1.f);
    EXPECT_FLOAT_EQ(texel[2], 0.f);
    // Outside the cube, so it shows the blue clear colour.
    target->ReadTexel(1, 30, texel);
    EXPECT_FLOAT_EQ(texel[0], 0.f);
    EXPECT_FLOAT_EQ(texel[2], 1.f);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(SceneOrderTest, ASkinnedMeshDrawsItsBindPoseWithTheMaterialsBesideIt) {
    ASSERT_TRUE(OpenWindow());
    eng::ui::Camera& camera = TopCamera();
    eng::GameObject& body = world().CreateObject("Body");
    body.GetTransform().SetPosition({-2, 0, 0});
    body.AddComponent<eng::SkinnedMesh>().mesh = cube_;
    // This renderer is given no mesh; it is there to supply the material for the skinned mesh on
    // the same object.
    body.AddComponent<eng::MeshRenderer>().SetSharedMaterial(
        DisplayMaterial("Unlit", {1, 0, 1, 1}));
    eng::GameObject& bare = world().CreateObject("Bare");
    bare.GetTransform().SetPosition({2, 0, 0});
    // With no renderer beside it there is no material to take, so it is expected to come out white
    // and lit, hence the wider tolerance of 6.
    bare.AddComponent<eng::SkinnedMesh>().mesh = cube_;
    Step(2);
    KeepPicture();
    ExpectNear(At(Pixel(camera, {-2, 0.5f, 0})), {255, 0, 255}, 3, "with its materials");
    ExpectNear(At(Pixel(camera, {2, 0.5f, 0})), {255, 255, 255}, 6, "white and lit");
}

}  // namespace
