// Projected draw lists: headless their clears run on the CPU and their draws are recorded in
// order, never rasterised and never reported; plain lists still paint in UV space.
#include "engine/paint/draw_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/paint_device.h"
#include "engine/present/display_shader.h"
#include "support/engine_fixture.h"

namespace {

using ProjectedDrawList = EngineTest;

// Hands back an 8 x 8 target filled with opaque red, so the tests can tell whether a later clear
// ran: a texel left alone still reads 1 in red.
std::shared_ptr<eng::RenderTarget> Target(const char* name) {
    eng::TargetDesc desc;
    desc.width = 8;
    desc.height = 8;
    desc.name = name;
    desc.depth = eng::TargetDepth::Depth24;
    auto target = eng::RenderTarget::Make(desc);
    EXPECT_TRUE(target->Create());
    const float red[4] = {1.f, 0.f, 0.f, 1.f};
    target->Fill(red);
    return target;
}

TEST_F(ProjectedDrawList, ClearsOnTheCpuRecordsDrawsInOrderAndLogsNothing) {
    eng::PaintDevice device;
    auto target = Target("mask");
    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("quad", 1.f, 1.f, 1, 1));
    // Submesh 0 is appended twice so that indices 0 to 2 exist for the three draws of the body
    // below.
    mesh->AddSubMesh(mesh->SubMesh(0));
    mesh->AddSubMesh(mesh->SubMesh(0));
    auto& body = world().CreateObject("body").AddComponent<eng::MeshRenderer>();
    body.SetMesh(mesh);
    auto& head = world().CreateObject("head").AddComponent<eng::MeshRenderer>();
    head.SetMesh(mesh);
    auto maskMaterial = std::make_shared<eng::Material>(eng::FindDisplayShader("Unlit"));
    maskMaterial->SetName("mask material");

    eng::DrawList list("mask pass");
    list.SetTarget(target, eng::TargetLoad::DontCare, eng::TargetStore::Store);
    list.Clear({0.f, 0.f, 0.f, 0.f});
    EXPECT_FALSE(list.IsProjected());
    // Setting the two matrices is what turns the list into a projected one, even though the clear
    // was recorded before them.
    list.SetViewProjection(glm::mat4(1.f), glm::mat4(1.f));
    EXPECT_TRUE(list.IsProjected());
    for (int s = 0; s < 3; ++s)
        list.DrawRenderer(body, maskMaterial, s);
    list.DrawRenderer(head, maskMaterial, 0);
    // std::get throws if the variant holds another command, so this line also checks that
    // SetTarget was recorded first.
    const auto& setTarget = std::get<eng::DrawList::SetTargetCmd>(list.Commands()[0]);
    EXPECT_EQ(setTarget.load, eng::TargetLoad::DontCare);
    EXPECT_EQ(setTarget.store, eng::TargetStore::Store);

    device.Execute(list);
    device.Execute(list);  // a second run replaces the record
    float texel[4];
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
            // A texel the clear missed would still be red and sum to 1 + 0 + 0 + 1 = 2.
            target->ReadTexel(i, j, texel);
            ASSERT_EQ(texel[0] + texel[1] + texel[2] + texel[3], 0.f) << i << "," << j;
        }
    const auto& drawn = device.ProjectedDraws("mask pass");
    // Four draws after two runs, not eight. This is an ASSERT because the loop below indexes
    // entries 0 to 3.
    ASSERT_EQ(drawn.size(), 4u);
    const eng::MeshRenderer* order[] = {&body, &body, &body, &head};
    const int subMeshes[] = {0, 1, 2, 0};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(drawn[k].renderer.Get(), order[k]) << k;
        EXPECT_EQ(drawn[k].subMesh, subMeshes[k]) << k;
        EXPECT_EQ(drawn[k].material, "mask material");
        EXPECT_EQ(drawn[k].target.lock(), target);
    }
    // Recorded draws were not rasterised, so they must not show up in the draw count either.
    EXPECT_EQ(device.Stats().draws, 0u);
    EXPECT_EQ(logs().Count(eng::LogType::Error) + logs().Count(eng::LogType::Warning), 0);
    EXPECT_TRUE(device.ProjectedDraws("never run").empty());
}

// With a sink set, a projected list goes to the sink and the CPU leaves the target alone, clear
// included, while a plain list still runs on the device.
TEST_F(ProjectedDrawList, WindowedTheSinkTakesTheListInstead) {
    eng::PaintDevice device;
    auto target = Target("mask");
    std::vector<std::size_t> handed;
    device.SetProjectedListSink([&](const eng::DrawList& list) { handed.push_back(list.Size()); });
    eng::DrawList list("mask pass");
    list.SetTarget(target);
    list.Clear({0.f, 0.f, 0.f, 0.f});
    list.SetViewProjection(glm::mat4(1.f), glm::mat4(1.f));
    device.Execute(list);
    // One call with a list of three commands: the target, the clear and the view projection.
    EXPECT_EQ(handed, std::vector<std::size_t>{3});
    float texel[4];
    target->ReadTexel(0, 0, texel);
    EXPECT_EQ(texel[0], 1.f);  // the CPU left it to the presenter

    eng::DrawList plain("paint");  // not projected: the device runs it
    plain.SetTarget(target);
    plain.Clear({0.f, 0.f, 1.f, 1.f});
    device.Execute(plain);
    target->ReadTexel(0, 0, texel);
    EXPECT_EQ(texel[2], 1.f);
    // Still one entry, so the plain list never reached the sink.
    EXPECT_EQ(handed.size(), 1u);
}

}  // namespace
