// Draw lists attached to cameras run in the present step; decal projectors come from scene data.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/field_io.h"
#include "engine/assets/json_text.h"
#include "engine/assets/object_tree.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/decal_projector.h"
#include "engine/fx/register_fx_types.h"
#include "engine/fx/render_features.h"
#include "engine/paint/paint_device.h"
#include "engine/present/display_shader.h"
#include "engine/ui/camera.h"
#include "support/engine_fixture.h"

namespace {

using CameraDrawListTest = EngineTest;

// Adds 1 to the red byte of every texel it covers.
class CountShader : public eng::FragmentShader {
public:
    CountShader() : FragmentShader("Count") {}
    std::uint64_t Shade(const eng::Material&, eng::RenderTarget& t,
                        const std::vector<eng::PaintSpan>& spans) const override {
        // A span covers i0 up to but not including i1. A texel has four bytes with red first, so
        // in a target 2 wide, row 1 and i 0 give byte (1 * 2 + 0) * 4 = 8.
        for (const auto& s : spans)
            for (int i = s.i0; i < s.i1; ++i)
                ++t.Bytes()[(static_cast<std::size_t>(s.row) * t.Width() + i) * 4];
        return 0;
    }
};

// A unit square in the XZ plane with UVs over the full 0 to 1 range. Its two triangles share the
// edge between vertices 1 and 2.
std::shared_ptr<eng::Mesh> Quad() {
    auto m = std::make_shared<eng::Mesh>("quad");
    m->SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    m->SetUv0({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m->AddSubMesh({0, 2, 1, 1, 2, 3});
    return m;
}

// A feature whose pass at AfterOpaque records the target's red byte when it runs.
class Probe : public eng::RenderFeature {
public:
    class Pass : public eng::RenderPass {
    public:
        explicit Pass(Probe& owner)
            : RenderPass(eng::RenderPassPoint::AfterOpaque), owner_(owner) {}
        // Takes a snapshot of the first texel's red byte each time the pass runs. The target must
        // have been set by then, as it is dereferenced without a check.
        void Execute(eng::ui::Camera&) override {
            owner_.seen.push_back(std::as_const(*owner_.target).Bytes()[0]);
        }

    private:
        Probe& owner_;
    };
    void AddRenderPasses(eng::ui::Camera&, eng::RenderPassQueue& queue) override {
        queue.Enqueue(pass);
    }
    eng::TargetPtr target;
    std::vector<int> seen;
    // The pass keeps a reference back to this Probe, so the Probe must stay at one address while
    // the pass is in use.
    Pass pass{*this};
};

TEST_F(CameraDrawListTest, AnAttachedListRunsOncePerPresentBeforeThatPointsPassesUntilRemoved) {
    eng::PaintDevice device;
    auto target = eng::RenderTarget::Make(
        {2, 2, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "capture"});
    target->Create();
    auto list = std::make_shared<eng::DrawList>("capture");
    list->SetTarget(target);
    list->DrawMesh(Quad(), glm::mat4(1.f),
                   std::make_shared<eng::Material>(std::make_shared<CountShader>()));
    // The renderer takes ownership and hands back the feature by its base type. The cast is valid
    // because the object was created as a Probe on this same line.
    auto& probe = static_cast<Probe&>(engine().Renderer().AddFeature(std::make_unique<Probe>()));
    probe.target = target;

    auto& camera = world().CreateObject("Camera").AddComponent<eng::ui::Camera>();
    // The list is filed under one point of the camera, which is why the lookup for BeforeOpaque
    // just below finds nothing.
    camera.AddDrawList(eng::RenderPassPoint::AfterOpaque, list, device);
    ASSERT_EQ(camera.DrawListsAt(eng::RenderPassPoint::AfterOpaque).size(), 1u);
    EXPECT_TRUE(camera.DrawListsAt(eng::RenderPassPoint::BeforeOpaque).empty());
    Step(3);
    EXPECT_EQ(target->Bytes()[0], 3) << "once per present";
    // CountShader adds 1 per run, so the pass reads 1, 2, 3. If the pass ran before the list, it
    // would read 0, 1, 2.
    EXPECT_EQ(probe.seen, (std::vector<int>{1, 2, 3})) << "the list runs before the pass";

    // The list stays attached while the camera is inactive; two more steps must leave the byte at
    // 3.
    camera.GetObject().SetActive(false);
    Step(2);
    EXPECT_EQ(std::as_const(*target).Bytes()[0], 3) << "an inactive camera runs nothing";
    // The camera is made active again before the removal, so that the unchanged byte afterwards is
    // due to the removal and not to an inactive camera.
    camera.GetObject().SetActive(true);
    camera.RemoveDrawList(eng::RenderPassPoint::AfterOpaque, *list);
    EXPECT_TRUE(camera.DrawLists().empty());
    Step(2);
    EXPECT_EQ(std::as_const(*target).Bytes()[0], 3) << "removed, it no longer runs";
    // The renderer keeps its own count of attached lists, which must fall to zero along with the
    // camera's list.
    EXPECT_EQ(engine().Renderer().AttachedListCount(), 0);
}

TEST_F(CameraDrawListTest, ListsRunWithoutAnyFeatureInAttachmentOrder) {
    eng::PaintDevice device;
    auto target = eng::RenderTarget::Make(
        {2, 2, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "t"});
    target->Create();
    auto clear = std::make_shared<eng::DrawList>("clear");
    clear->SetTarget(target);
    clear->Clear({0.2f, 0.f, 0.f, 0.f});
    auto draw = std::make_shared<eng::DrawList>("draw");
    draw->SetTarget(target);
    draw->DrawMesh(Quad(), glm::mat4(1.f),
                   std::make_shared<eng::Material>(std::make_shared<CountShader>()));
    auto& camera = world().CreateObject("Camera").AddComponent<eng::ui::Camera>();
    // Attached in the reverse of the order they should run. Were attachment order to decide across
    // points, the clear would come last and wipe out the added 1, leaving plain ToByte(0.2f).
    camera.AddDrawList(eng::RenderPassPoint::AfterTransparent, draw, device);
    camera.AddDrawList(eng::RenderPassPoint::AfterOpaque, clear, device);
    Step();
    EXPECT_EQ(std::as_const(*target).Bytes()[0], eng::ToByte(0.2f) + 1)
        << "the earlier point first";
    eng::Destroy(camera.GetObject());
    // The count is read after a further step, which gives the destruction a frame to take effect.
    Step();
    EXPECT_EQ(engine().Renderer().AttachedListCount(), 0) << "a destroyed camera lets go";
}

TEST_F(CameraDrawListTest, ADecalProjectorAndItsFieldsComeFromASceneFile) {
    // The scene text names its component by the string "eng.DecalProjector", so the type has to be
    // registered before the tree is built.
    eng::RegisterFxTypes(engine().Types());
    const eng::ObjectTreeAsset tree("decal.template.json", eng::OrderedJson::parse(R"({
      "objects": [{"id": 1, "name": "PoisonDecal", "components": [
        {"id": 2, "type": "eng.DecalProjector", "enabled": false, "fields": {
           "width": 80, "height": 80, "projectionDepth": 4,
           "material": {"shader": "Decal", "renderQueue": 3000,
                        "colors": {"_Color": [1, 1, 1, 1]}}}}]}]})"));
    // An empty resolver is enough here because no field in this tree refers to an asset; the
    // material is written inline.
    auto built = eng::BuildObjectTree(tree, nullptr, true, eng::TreeResolver{});
    ASSERT_TRUE(built.ok) << built.error;
    auto* decal = built.roots.front()->GetComponent<eng::DecalProjector>();
    ASSERT_NE(decal, nullptr);
    EXPECT_FALSE(decal->Enabled());
    EXPECT_FLOAT_EQ(decal->width, 80.f);
    EXPECT_FLOAT_EQ(decal->height, 80.f);
    EXPECT_FLOAT_EQ(decal->projectionDepth, 4.f);
    const eng::Material* m = decal->material.Current();
    ASSERT_NE(m, nullptr);
    // The material holds a general fragment shader. This conversion gives null for one that is not
    // a display shader, so it is checked before the name is read.
    const eng::DisplayShader* shader = eng::AsDisplayShader(m->Shader().get());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Name(), "Decal");
    EXPECT_EQ(m->RenderQueue(), 3000);
}

}  // namespace
