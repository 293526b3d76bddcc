#include "engine/fx/mesh_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/field_io.h"
#include "engine/assets/json_text.h"
#include "engine/assets/object_tree.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_filter.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/register_fx_types.h"
#include "engine/fx/trail.h"
#include "support/engine_fixture.h"

namespace {

using MeshRendererTest = EngineTest;

std::shared_ptr<eng::Mesh> Grid(const char* name) {
    return std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid(name, 1.f, 1.f, 1, 1));
}

std::shared_ptr<const eng::Material> Tinted(eng::Color color) {
    auto m = std::make_shared<eng::Material>(nullptr);
    m->SetColor(eng::MainColorProperty(), color);
    return m;
}

constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kBlue{0, 0, 1, 1};

TEST_F(MeshRendererTest, TheMeshIsTheRenderersOwnElseItsFilters) {
    auto& go = world().CreateObject("skin");
    auto& renderer = go.AddComponent<eng::MeshRenderer>();
    EXPECT_EQ(renderer.GetMesh(), nullptr);
    auto& filter = go.AddComponent<eng::MeshFilter>();
    filter.mesh = Grid("filtered");
    EXPECT_EQ(renderer.GetMesh(), filter.mesh);
    auto own = Grid("own");
    renderer.SetMesh(own);
    EXPECT_EQ(renderer.GetMesh(), own);
}

TEST_F(MeshRendererTest, SharedMaterialsAreCopiedPerRendererOnFirstAccess) {
    auto shared = Tinted(kRed);
    auto& a = world().CreateObject("a").AddComponent<eng::MeshRenderer>();
    auto& b = world().CreateObject("b").AddComponent<eng::MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    EXPECT_FALSE(a.materials[0].HasOwn());
    eng::Material& own = a.GetMaterial();
    EXPECT_EQ(&own, &a.GetMaterial());  // one copy, made once
    own.SetColor(eng::MainColorProperty(), kBlue);
    EXPECT_EQ(a.materials[0].GetColor(), kBlue);
    EXPECT_EQ(b.materials[0].GetColor(), kRed);  // the other renderer and the shared one keep red
    EXPECT_EQ(shared->GetColor(eng::MainColorProperty()), kRed);
    EXPECT_EQ(a.SharedMaterial(), shared);
    // A new shared material replaces the copy.
    a.SetSharedMaterial(Tinted(kRed));
    EXPECT_FALSE(a.materials[0].HasOwn());
    EXPECT_EQ(a.materials[0].GetColor(), kRed);

    // Several materials: each gets its own copy; a renderer with none makes an empty one.
    b.materials.emplace_back(Tinted(kBlue));
    auto copies = b.GetMaterials();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1]->GetColor(eng::MainColorProperty()), kBlue);
    auto& bare = world().CreateObject("bare").AddComponent<eng::MeshRenderer>();
    EXPECT_FALSE(bare.GetMaterial().Has(eng::MainColorProperty()));
    EXPECT_EQ(bare.materials.size(), 1u);
    EXPECT_EQ(bare.materials[0].GetColor(), eng::Color::White());
}

TEST_F(MeshRendererTest, ParticleAndTrailRenderersHaveTheirOwnMaterialColour) {
    auto& go = world().CreateObject("effect");
    auto& ps = go.AddComponent<eng::ParticleSystem>();
    auto& trail = go.AddComponent<eng::Trail>();
    EXPECT_EQ(ps.RendererColor(), eng::Color::White());  // no material yet
    auto shared = Tinted(kRed);
    ps.rendererMaterial.SetShared(shared);
    trail.rendererMaterial.SetShared(shared);
    EXPECT_EQ(ps.RendererColor(), kRed);
    ps.SetRendererColor(kBlue);
    EXPECT_EQ(ps.RendererColor(), kBlue);
    EXPECT_EQ(trail.RendererColor(), kRed);
    trail.SetRendererColor({0, 1, 0, 1});
    EXPECT_EQ(trail.RendererColor(), (eng::Color{0, 1, 0, 1}));
    EXPECT_EQ(trail.color, eng::Color::White());  // the ribbon's tint is another thing
    EXPECT_EQ(shared->GetColor(eng::MainColorProperty()), kRed);
}

TEST_F(MeshRendererTest, SceneFilesSetTheMeshMaterialsAndEnabledFlagAndClonesKeepThem) {
    eng::RegisterFxTypes(engine().Types());
    auto mesh = Grid("quad");
    eng::TreeResolver resolver;
    resolver.assetOf = [&](const std::string& name) -> std::optional<eng::AssetObject> {
        if (name != "M_Quad")
            return std::nullopt;
        eng::AssetObject object;
        object.value = mesh;
        object.type = &typeid(eng::Mesh);
        object.kind = "mesh";
        return object;
    };
    const eng::ObjectTreeAsset tree("skin.template.json", eng::OrderedJson::parse(R"({
      "objects": [{"id": 1, "name": "Skin", "components": [
        {"id": 2, "type": "eng.MeshRenderer", "enabled": false, "fields": {
           "mesh": {"asset": "M_Quad"},
           "materials": [{"colors": {"_Color": [1, 0, 0, 1]}, "floats": {"_Glossiness": 0.5},
                          "ints": {"_Mode": 2}, "vectors": {"_Tiling": [2, 2, 0, 0]}},
                         null]}},
        {"id": 3, "type": "eng.ParticleSystem", "fields": {"material": {"colors": {"_Color": [0, 0, 1, 1]}}}},
        {"id": 4, "type": "eng.Trail", "fields": {"material": {"colors": {"_Color": [0, 1, 0, 1]}}}}]}]})"));
    auto built = eng::BuildObjectTree(tree, nullptr, true, resolver);
    ASSERT_TRUE(built.ok) << built.error;
    auto& root = *built.roots.front();
    auto* renderer = root.GetComponent<eng::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->Enabled());
    EXPECT_EQ(renderer->GetMesh(), mesh);
    ASSERT_EQ(renderer->materials.size(), 2u);
    const eng::Material* m = renderer->materials[0].Current();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetColor(eng::MainColorProperty()), kRed);
    EXPECT_FLOAT_EQ(m->GetFloat(eng::PropertyId("_Glossiness")), 0.5f);
    EXPECT_EQ(m->GetInt(eng::PropertyId("_Mode")), 2);
    EXPECT_EQ(m->GetVector(eng::PropertyId("_Tiling")), glm::vec4(2, 2, 0, 0));
    EXPECT_EQ(renderer->materials[1].Shared(), nullptr);
    EXPECT_EQ(root.GetComponent<eng::ParticleSystem>()->RendererColor(), kBlue);
    EXPECT_EQ(root.GetComponent<eng::Trail>()->RendererColor(), (eng::Color{0, 1, 0, 1}));

    // A clone carries the shared materials; the original's own copy stays its own.
    renderer->GetMaterial().SetColor(eng::MainColorProperty(), kBlue);
    eng::GameObject* clone = eng::Instantiate(root);
    ASSERT_NE(clone, nullptr);
    auto* copied = clone->GetComponent<eng::MeshRenderer>();
    ASSERT_EQ(copied->materials.size(), 2u);
    EXPECT_EQ(copied->materials[0].GetColor(), kRed);
    EXPECT_FLOAT_EQ(copied->materials[0].Current()->GetFloat(eng::PropertyId("_Glossiness")), 0.5f);
    EXPECT_EQ(copied->GetMesh(), mesh);

    const char* bad[] = {R"({"materials": [{"colors": {"_Color": [1, 0]}}]})",
                         R"({"materials": [{"colours": {}}]})",
                         R"({"materials": [{"ints": {"_Mode": 1.5}}]})"};
    const eng::TypeInfo* type = engine().Types().Of<eng::MeshRenderer>();
    for (const char* fields : bad) {
        SCOPED_TRACE(fields);
        eng::FieldError error;
        EXPECT_FALSE(eng::ReadFields(*type, nullptr, eng::OrderedJson::parse(fields), &error));
        EXPECT_EQ(error.field.rfind("materials/0", 0), 0u) << error.field;
    }
}

}  // namespace
