// What a camera draws: the one selection both modes use, and the headless record of Render().
#include "engine/fx/render_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"
#include "engine/ui/camera.h"
#include "support/engine_fixture.h"

namespace {

using RenderSelection = EngineTest;

// Builds a single quad and repeats its triangle list until the mesh has the wanted number of
// submeshes. The grid brings the first one, so a count of 1 adds nothing.
std::shared_ptr<eng::Mesh> Quads(const char* name, int subMeshes) {
    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid(name, 1.f, 1.f, 1, 1));
    const std::vector<std::uint32_t> first = mesh->SubMesh(0);
    for (int k = 1; k < subMeshes; ++k)
        mesh->AddSubMesh(first);
    return mesh;
}

std::shared_ptr<const eng::Material> Named(const char* name, int queue) {
    auto m = std::make_shared<eng::Material>(nullptr);
    m->SetName(name);
    m->SetRenderQueue(queue);
    return m;
}

struct Fixture {
    eng::ui::Camera* camera = nullptr;
    // Creates the object and its renderer together, so the order of Add calls is the creation
    // order that breaks ties between equal queues. The returned pointer is not owned by the
    // caller; the renderer belongs to its object. A null material is accepted.
    eng::MeshRenderer* Add(eng::World& world, const char* name, int layer,
                           std::shared_ptr<const eng::Material> material, int subMeshes = 1) {
        auto& go = world.CreateObject(name);
        go.SetLayer(layer);
        auto& renderer = go.AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(Quads(name, subMeshes));
        renderer.SetSharedMaterial(std::move(material));
        return &renderer;
    }
};

TEST_F(RenderSelection, LayerMaskActiveEnabledThenQueueThenCreationOrder) {
    Fixture f;
    auto& cameraObject = world().CreateObject("avatar camera");
    auto& camera = cameraObject.AddComponent<eng::ui::Camera>();
    // The mask has one bit per layer, so only objects on layer 30 pass. The renderer on layer 0
    // has to be left out.
    camera.cullingMask = 1 << 30;

    auto* late = f.Add(world(), "late", 30, Named("late", 2000));
    auto* hidden = f.Add(world(), "hidden", 0, Named("ground", 2000));
    // Created third but with the lowest queue among the drawn ones, so it must move to the front.
    // Its three submeshes become three draws in submesh order.
    auto* shadow = f.Add(world(), "shadow", 30, Named("shadow", 1950), 3);
    auto* second = f.Add(world(), "second", 30, Named("second", 2000));
    auto* disabled = f.Add(world(), "disabled", 30, Named("disabled", 2000));
    disabled->SetEnabled(false);
    auto* inactive = f.Add(world(), "inactive", 30, Named("inactive", 2000));
    inactive->GetObject().SetActive(false);
    // Its queue of 1000 would put it ahead of everything else, so a renderer without a mesh being
    // drawn would show up at once as the first entry.
    auto* bare = f.Add(world(), "bare", 30, Named("bare", 1000));
    bare->SetMesh(nullptr);
    // A renderer without a material is still drawn. It sorts as queue 2000 and, being created
    // last, ends up behind late and second.
    auto* noMaterial = f.Add(world(), "no material", 30, nullptr);

    const auto draws = eng::SelectCameraDraws(world(), camera);
    struct Want {
        eng::MeshRenderer* renderer;
        int subMesh;
        int queue;
    };
    const std::vector<Want> want = {{shadow, 0, 1950}, {shadow, 1, 1950}, {shadow, 2, 1950},
                                    {late, 0, 2000},   {second, 0, 2000}, {noMaterial, 0, 2000}};
    // Asserted because the loop and the call to back() below rely on the draws being there.
    ASSERT_EQ(draws.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(draws[k].renderer, want[k].renderer) << k;
        EXPECT_EQ(draws[k].subMesh, want[k].subMesh) << k;
        EXPECT_EQ(draws[k].queue, want[k].queue) << k;
    }
    EXPECT_EQ(draws.back().material, nullptr);
    (void)hidden;
}

TEST_F(RenderSelection, HeadlessRenderKeepsWhatTheCameraDrewAtThatMoment) {
    Fixture f;
    auto& camera = world().CreateObject("avatar camera").AddComponent<eng::ui::Camera>();
    camera.cullingMask = 1 << 30;
    auto* box = f.Add(world(), "box", 30, Named("Lit box", 2000));
    f.Add(world(), "ground", 0, Named("ground", 2000));
    // Before the first Render the record is empty; creating renderers does not fill it.
    EXPECT_TRUE(camera.LastRenderDraws().empty());

    camera.Render();
    ASSERT_EQ(camera.LastRenderDraws().size(), 1u);
    const auto& drawn = camera.LastRenderDraws()[0];
    EXPECT_EQ(drawn.renderer.Get(), box);
    EXPECT_EQ(drawn.subMesh, 0);
    // The record holds the material as its name, not as a pointer, so it can be compared with
    // plain text.
    EXPECT_EQ(drawn.material, "Lit box");
    EXPECT_EQ(drawn.queue, 2000);
    EXPECT_EQ(camera.RenderCount(), 1);

    // Hidden after the render: the record keeps the earlier moment until the next one.
    box->GetObject().SetActive(false);
    EXPECT_EQ(camera.LastRenderDraws().size(), 1u);
    // With nothing left to draw, the render still replaces the old record and still counts, which
    // makes the total 2.
    camera.Render();
    EXPECT_TRUE(camera.LastRenderDraws().empty());
    EXPECT_EQ(camera.RenderCount(), 2);
}

}  // namespace
