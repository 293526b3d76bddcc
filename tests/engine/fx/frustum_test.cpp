// The view-volume test the presenter skips renderers by, the world boxes it is given, and the
// frame's passes left to a presenter that drew a camera.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/frustum.h"
#include "engine/fx/render_features.h"
#include "engine/physics/mesh.h"
#include "engine/ui/camera.h"
#include "support/engine_fixture.h"

namespace {

TEST(FrustumTest, BoxesMeetTheVolumeWhenAnyPartIsInView) {
    // Looking down -Z from the origin, 90 degrees, near 1, far 100.
    const glm::mat4 viewProjection = glm::perspective(glm::radians(90.f), 1.f, 1.f, 100.f);
    struct Case {
        const char* what;
        glm::vec3 center;
        glm::vec3 extents;
        bool meets;
    };
    // The "left" box spans x from -31 to -29 while the volume at its far face, z = -11, ends at x
    // = -11, so it is out. The "straddling" box spans -11 to -9 and crosses that side. The box
    // around the eye counts because its front part reaches past the near plane, and zero extents
    // are treated as a point.
    const Case cases[] = {
        {"straight ahead", {0, 0, -10}, {1, 1, 1}, true},
        {"behind the eye", {0, 0, 10}, {1, 1, 1}, false},
        {"past the far plane", {0, 0, -120}, {1, 1, 1}, false},
        {"left of the volume", {-30, 0, -10}, {1, 1, 1}, false},
        {"above it", {0, 30, -10}, {1, 1, 1}, false},
        {"straddling the left side", {-10, 0, -10}, {1, 1, 1}, true},
        {"around the eye", {0, 0, 0}, {5, 5, 5}, true},
        {"a point in view", {2, 2, -10}, {0, 0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::BoundsMeetFrustum(viewProjection, {c.center, c.extents}), c.meets) << c.what;
}

TEST(FrustumTest, WorldBoxesFollowTheObjectsTransform) {
    eng::Mesh mesh("box");
    mesh.SetPositions({{-1, 0, -2}, {1, 4, 2}});
    // glm multiplies on the right, so a vertex is turned first and then moved. The local box has
    // center (0, 2, 0) and extents (1, 2, 2); the quarter turn about Y swaps x and z, and the move
    // brings the center to (10, 2, 0).
    glm::mat4 m = glm::translate(glm::mat4(1.f), {10, 0, 0});
    m = glm::rotate(m, glm::radians(90.f), {0, 1, 0});
    const eng::WorldBounds exact = eng::MeshWorldBounds(&mesh, m);
    EXPECT_NEAR(exact.center.x, 10.f, 1e-5f);
    EXPECT_NEAR(exact.center.y, 2.f, 1e-5f);
    EXPECT_NEAR(exact.extents.x, 2.f, 1e-5f);  // the z extent turned onto x
    EXPECT_NEAR(exact.extents.z, 1.f, 1e-5f);
    const eng::WorldBounds local = eng::MeshWorldBounds(&mesh, glm::mat4(1.f));
    // A quarter turn maps axes onto axes, so boxing the turned box gives the same result as the
    // direct call. At other angles a box around a turned box can be larger than the mesh needs.
    const eng::WorldBounds turned = eng::TransformBounds(local, m);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(turned.center[a], exact.center[a], 1e-5f);
        EXPECT_NEAR(turned.extents[a], exact.extents[a], 1e-5f);
    }
    // Without a mesh the result shrinks to a point at the matrix's translation, so callers still
    // get a usable position.
    const eng::WorldBounds none = eng::MeshWorldBounds(nullptr, m);
    EXPECT_EQ(none.center, glm::vec3(10, 0, 0));
    EXPECT_EQ(none.extents, glm::vec3(0.f));
}

class CountingFeature : public eng::RenderFeature {
public:
    class Pass : public eng::RenderPass {
    public:
        explicit Pass(CountingFeature& owner) : owner_(owner) {}
        // Records which camera the pass ran for, so the list shows both the cameras served and
        // their order.
        void Execute(eng::ui::Camera& camera) override { owner_.runs.push_back(&camera); }

    private:
        CountingFeature& owner_;
    };
    void AddRenderPasses(eng::ui::Camera&, eng::RenderPassQueue& queue) override {
        queue.Enqueue(pass);
    }
    std::vector<const eng::ui::Camera*> runs;
    Pass pass{*this};
};

using RendererHandOverTest = EngineTest;

TEST_F(RendererHandOverTest, ACameraAPresenterDrewIsLeftAloneForThatFrameOnly) {
    auto& a = world().CreateObject("A").AddComponent<eng::ui::Camera>();
    auto& b = world().CreateObject("B").AddComponent<eng::ui::Camera>();
    auto& feature = static_cast<CountingFeature&>(
        engine().Renderer().AddFeature(std::make_unique<CountingFeature>()));
    // The mark lasts for one Render call. The first leaves out a, and the second serves both
    // cameras again without anything having to be reset.
    engine().Renderer().MarkDrawn(a);
    engine().Renderer().Render();
    EXPECT_EQ(feature.runs, (std::vector<const eng::ui::Camera*>{&b}));
    feature.runs.clear();
    engine().Renderer().Render();
    EXPECT_EQ(feature.runs, (std::vector<const eng::ui::Camera*>{&a, &b}));
}

TEST_F(RendererHandOverTest, HeadlessTheCurrentCameraIsTheMainOne) {
    EXPECT_EQ(eng::ui::Camera::Current(), nullptr);
    eng::GameObject& object = world().CreateObject("Main");
    object.SetTag("MainCamera");
    auto& main = object.AddComponent<eng::ui::Camera>();
    // A second, untagged camera gives the engine a choice, so the result depends on more than
    // there being a single camera.
    world().CreateObject("Other").AddComponent<eng::ui::Camera>();
    Step(1);
    EXPECT_EQ(eng::ui::Camera::Current(), &main);
}

}  // namespace
