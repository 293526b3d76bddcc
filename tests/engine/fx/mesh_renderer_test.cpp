/*
 * Checks how renderers find their mesh and materials, and how those values travel through scene
 * files, clones and shader switches. The central idea is a material slot that holds a shared
 * material and, once it is asked for write access, a private copy that then takes precedence.
 * Scene tests register the types, build an object tree from JSON and read the components back;
 * malformed fields are passed to ReadFields directly, and the error path is checked.
 */
#include "engine/fx/mesh_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/field_io.h"
#include "engine/assets/json_text.h"
#include "engine/assets/object_tree.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/mesh_filter.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/register_fx_types.h"
#include "engine/fx/trail.h"
#include "engine/present/display_shader.h"
#include "support/engine_fixture.h"

namespace {

using MeshRendererTest = EngineTest;

// Its shape plays no part in these tests, which compare meshes by pointer.
std::shared_ptr<eng::Mesh> Grid(const char* name) {
    return std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid(name, 1.f, 1.f, 1, 1));
}

// Built without a shader, since property values live in the material itself. The result is const,
// so a test cannot change the shared material by accident.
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
    // The filter was added after the renderer and given its mesh later still, so the renderer must
    // look it up when asked and not when it is created.
    EXPECT_EQ(renderer.GetMesh(), filter.mesh);
    auto own = Grid("own");
    // With both present, the renderer's own mesh wins over the filter's.
    renderer.SetMesh(own);
    EXPECT_EQ(renderer.GetMesh(), own);
}

TEST_F(MeshRendererTest, SharedMaterialsAreCopiedPerRendererOnFirstAccess) {
    auto shared = Tinted(kRed);
    auto& a = world().CreateObject("a").AddComponent<eng::MeshRenderer>();
    auto& b = world().CreateObject("b").AddComponent<eng::MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    // Assigning a shared material makes no copy; HasOwn stays false until GetMaterial is called.
    EXPECT_FALSE(a.materials[0].HasOwn());
    eng::Material& own = a.GetMaterial();
    EXPECT_EQ(&own, &a.GetMaterial());  // one copy, made once
    own.SetColor(eng::MainColorProperty(), kBlue);
    // The slot reads from its own copy when there is one, otherwise from the shared material.
    EXPECT_EQ(a.materials[0].GetColor(), kBlue);
    EXPECT_EQ(b.materials[0].GetColor(), kRed);  // the other renderer and the shared one keep red
    EXPECT_EQ(shared->GetColor(eng::MainColorProperty()), kRed);
    // The slot still remembers the material it was copied from.
    EXPECT_EQ(a.SharedMaterial(), shared);
    // A new shared material replaces the copy.
    a.SetSharedMaterial(Tinted(kRed));
    EXPECT_FALSE(a.materials[0].HasOwn());
    EXPECT_EQ(a.materials[0].GetColor(), kRed);

    // Several materials: each gets its own copy; a renderer with none makes an empty one.
    b.materials.emplace_back(Tinted(kBlue));
    // Both slots are copied here, including the first, which b had only read so far.
    auto copies = b.GetMaterials();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1]->GetColor(eng::MainColorProperty()), kBlue);
    auto& bare = world().CreateObject("bare").AddComponent<eng::MeshRenderer>();
    // GetMaterial must return a reference, so a renderer without slots gets one with an empty
    // material. The white read below is the fallback for a color that was not set, as Has confirms
    // that the property is absent.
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
    // Both components point at one material, so a write that went through to it would show up in
    // the other component and in shared.
    ps.rendererMaterial.SetShared(shared);
    trail.rendererMaterial.SetShared(shared);
    EXPECT_EQ(ps.RendererColor(), kRed);
    // Writing makes a private copy in the particle system's slot first, which is why the trail
    // still reads red below.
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
    // Stands in for the asset store with one known name; other names give no asset. It captures
    // mesh by reference, so the resolver must not be used after that variable is gone.
    resolver.assetOf = [&](const std::string& name) -> std::optional<eng::AssetObject> {
        if (name != "M_Quad")
            return std::nullopt;
        eng::AssetObject object;
        object.value = mesh;
        // The type and kind describe what value holds, so all three must be changed together if
        // the asset becomes something else.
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
    // A JSON null keeps its place in the list as a slot without a material, so the slot indices
    // still match the file.
    EXPECT_EQ(renderer->materials[1].Shared(), nullptr);
    EXPECT_EQ(root.GetComponent<eng::ParticleSystem>()->RendererColor(), kBlue);
    EXPECT_EQ(root.GetComponent<eng::Trail>()->RendererColor(), (eng::Color{0, 1, 0, 1}));

    // A clone carries the shared materials; the original's own copy stays its own.
    renderer->GetMaterial().SetColor(eng::MainColorProperty(), kBlue);
    // The original's own copy is blue by now. The clone starts again from the shared material, so
    // it reads red and keeps the 0.5 float from the scene file.
    eng::GameObject* clone = eng::Instantiate(root);
    ASSERT_NE(clone, nullptr);
    auto* copied = clone->GetComponent<eng::MeshRenderer>();
    ASSERT_EQ(copied->materials.size(), 2u);
    EXPECT_EQ(copied->materials[0].GetColor(), kRed);
    EXPECT_FLOAT_EQ(copied->materials[0].Current()->GetFloat(eng::PropertyId("_Glossiness")), 0.5f);
    EXPECT_EQ(copied->GetMesh(), mesh);

    // Three separate mistakes: a color with two numbers, a misspelled key, and a fraction where a
    // whole number is expected. An unknown key is an error and is not skipped.
    const char* bad[] = {R"({"materials": [{"colors": {"_Color": [1, 0]}}]})",
                         R"({"materials": [{"colours": {}}]})",
                         R"({"materials": [{"ints": {"_Mode": 1.5}}]})"};
    const eng::TypeInfo* type = engine().Types().Of<eng::MeshRenderer>();
    for (const char* fields : bad) {
        SCOPED_TRACE(fields);
        eng::FieldError error;
        // With a null object the fields are checked without being stored anywhere.
        EXPECT_FALSE(eng::ReadFields(*type, nullptr, eng::OrderedJson::parse(fields), &error));
        // rfind with position 0 can match at the start alone, so this tests for a prefix. The path
        // leads to the faulty slot by index, and what follows it is left open.
        EXPECT_EQ(error.field.rfind("materials/0", 0), 0u) << error.field;
    }
}

TEST_F(MeshRendererTest, KeywordsSwitchOnAndOffAndTravelWithCopies) {
    auto shared = Tinted(kRed);
    auto& renderer = world().CreateObject("body").AddComponent<eng::MeshRenderer>();
    renderer.SetSharedMaterial(shared);
    eng::Material& own = renderer.GetMaterial();
    EXPECT_FALSE(own.IsKeywordEnabled("HIT_FLASH"));
    own.EnableKeyword("HIT_FLASH");
    // Keywords behave as a set; a second entry here would make the list below three long.
    own.EnableKeyword("HIT_FLASH");  // twice is once
    own.EnableKeyword("RIM");
    EXPECT_TRUE(own.IsKeywordEnabled("HIT_FLASH"));
    EXPECT_EQ(own.Keywords(), (std::vector<std::string>{"HIT_FLASH", "RIM"}));
    EXPECT_FALSE(shared->IsKeywordEnabled("HIT_FLASH"));  // the shared material is untouched

    // Taken while both keywords are on, so the later DisableKeyword shows whether the copy has a
    // keyword list of its own.
    const eng::Material copy = own;
    own.DisableKeyword("HIT_FLASH");
    // Switching off a keyword that was never on does nothing, so callers need not check first.
    own.DisableKeyword("ABSENT");
    EXPECT_FALSE(own.IsKeywordEnabled("HIT_FLASH"));
    EXPECT_TRUE(own.IsKeywordEnabled("RIM"));
    EXPECT_TRUE(copy.IsKeywordEnabled("HIT_FLASH"));  // the copy kept what it was given

    // A renderer's own copies start from the shared material's keywords.
    auto withKeyword = std::make_shared<eng::Material>(*shared);
    // Set on the new material before it is shared, because the renderer takes the keywords over
    // when it makes its copy.
    withKeyword->EnableKeyword("RIM");
    auto& other = world().CreateObject("other").AddComponent<eng::MeshRenderer>();
    other.SetSharedMaterial(withKeyword);
    EXPECT_TRUE(other.GetMaterials().front()->IsKeywordEnabled("RIM"));
}

TEST_F(MeshRendererTest, LineRendererFieldsComeFromSceneDataAndItsBoundsFitOnReset) {
    eng::RegisterFxTypes(engine().Types());
    const eng::ObjectTreeAsset tree("line.template.json", eng::OrderedJson::parse(R"({
      "objects": [{"id": 1, "name": "Line", "components": [
        {"id": 2, "type": "eng.LineRenderer", "enabled": false, "fields": {
           "positions": [[0, 0, 0], [1, 2, 3], [-1, 0, 5]], "useWorldSpace": false,
           "startWidth": 0.3, "endWidth": 0.05, "color": [0, 1, 0, 1],
           "material": {"colors": {"_Color": [0, 0, 1, 1]}}}}]}]})"));
    auto built = eng::BuildObjectTree(tree, nullptr, true, eng::TreeResolver{});
    ASSERT_TRUE(built.ok) << built.error;
    auto* line = built.roots.front()->GetComponent<eng::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->Enabled());
    EXPECT_FALSE(line->useWorldSpace);
    ASSERT_EQ(line->PositionCount(), 3);
    EXPECT_EQ(line->GetPosition(1), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(line->startWidth, 0.3f);
    EXPECT_FLOAT_EQ(line->endWidth, 0.05f);
    EXPECT_EQ(line->color, (eng::Color{0, 1, 0, 1}));
    EXPECT_EQ(line->rendererMaterial.GetColor(), kBlue);

    // The bounds are still zero although the scene has already supplied three points.
    EXPECT_EQ(line->BoundsMax(), glm::vec3(0.f));  // bounds follow the points only on reset
    line->ResetBounds();
    // The limits are taken per axis over the points (0, 0, 0), (1, 2, 3) and (-1, 0, 5), so a
    // corner such as (1, 2, 5) need not be a point of the line.
    EXPECT_EQ(line->BoundsMin(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(line->BoundsMax(), glm::vec3(1, 2, 5));

    // Growing from 3 to 5 fills the new places with zero points, so they can be read before they
    // are set.
    line->SetPositionCount(5);
    EXPECT_EQ(line->GetPosition(4), glm::vec3(0.f));
    line->SetPosition(4, {2, 2, 2});
    line->SetPosition(9, {7, 7, 7});  // out of range: nothing
    // Reading out of range gives a zero point as well, so a zero here does not prove that the
    // point exists.
    EXPECT_EQ(line->GetPosition(9), glm::vec3(0.f));
    // A negative count is treated as zero and empties the line.
    line->SetPositionCount(-1);
    EXPECT_EQ(line->PositionCount(), 0);
    line->ResetBounds();
    // Without points the bounds go back to zero; the earlier box is not kept.
    EXPECT_EQ(line->BoundsMin(), glm::vec3(0.f));

    eng::FieldError error;
    EXPECT_FALSE(eng::ReadFields(*engine().Types().Of<eng::LineRenderer>(), nullptr,
                                 eng::OrderedJson::parse(R"({"positions": [[1, 2]]})"), &error));
    EXPECT_EQ(error.field.rfind("positions", 0), 0u) << error.field;
}

TEST_F(MeshRendererTest, MaterialsNameTheirDisplayProgramAlikeInEveryMode) {
    eng::RegisterFxTypes(engine().Types());
    const eng::TypeInfo* type = engine().Types().Of<eng::MeshRenderer>();
    // No world or object is needed here: the fields are read straight into a renderer that belongs
    // to the test.
    eng::MeshRenderer renderer;
    eng::FieldError error;
    ASSERT_TRUE(eng::ReadFields(*type, &renderer, eng::OrderedJson::parse(R"({"materials": [
        {"shader": "PaintedFloor", "colors": {"_GridColor": [0.5, 0.5, 0.5, 1]}}, {}]})"),
                                &error))
        << error.field << ": " << error.what;
    ASSERT_EQ(renderer.materials.size(), 2u);
    const auto* shader = eng::AsDisplayShader(renderer.materials[0].Current()->Shader().get());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->Name(), "PaintedFloor");
    // An empty {} makes a material without a shader, unlike null, which leaves the slot without a
    // material.
    EXPECT_EQ(renderer.materials[1].Current()->Shader(), nullptr);
    // An index past the end falls back to the last slot: with two materials, index 5 gives slot 1.
    EXPECT_EQ(renderer.DrawnMaterial(5), renderer.materials[1].Current()) << "the last serves on";

    // The name travels back into scene data.
    eng::OrderedJson out;
    // Writing needs callbacks for assets and object references. These stubs return nothing useful,
    // which is enough because the checks below look at shader names alone.
    eng::FieldWriteContext context;
    context.asset = [](const eng::AssetObject&) { return eng::OrderedJson(); };
    context.ref = [](eng::WorldItem*) { return std::optional<eng::OrderedJson>(); };
    std::string why;
    ASSERT_TRUE(eng::WriteFields(*type, &renderer, &out, context, &why)) << why;
    EXPECT_EQ(out["materials"][0]["shader"], "PaintedFloor");
    // A material without a shader leaves the key out. Writing an empty name would not do, since
    // the reader refuses "" as shown further down.
    EXPECT_FALSE(out["materials"][1].contains("shader"));

    // Painting with a display shader paints nothing and says so once.
    auto target = eng::RenderTarget::Make(
        {4, 4, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "painted"});
    target->Create();
    const std::vector<eng::PaintSpan> spans = {{0, 0, 4}};
    // Called twice so that the count of one error shows that the message is not repeated on each
    // call.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(shader->Shade(*renderer.materials[0].Current(), *target, spans), 0u);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);

    // A shader has to be given as text and must not be empty; both cases report the slot's path.
    for (const char* bad :
         {R"({"materials": [{"shader": 3}]})", R"({"materials": [{"shader": ""}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(eng::ReadFields(*type, nullptr, eng::OrderedJson::parse(bad), &error));
        EXPECT_EQ(error.field.rfind("materials/0", 0), 0u) << error.field;
    }
}

// A new renderer casts and receives shadows and has object motion vectors, so scene data needs to
// mention these fields only when it departs from that.
TEST_F(MeshRendererTest, ShadowAndMotionVectorFlagsAreDataWithDrawingDefaults) {
    auto& renderer = world().CreateObject("proxy").AddComponent<eng::MeshRenderer>();
    EXPECT_TRUE(renderer.castShadows);
    EXPECT_TRUE(renderer.receiveShadows);
    EXPECT_EQ(renderer.motionVectors, eng::MeshRenderer::MotionVectors::Object);
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.motionVectors = eng::MeshRenderer::MotionVectors::None;
    EXPECT_FALSE(renderer.castShadows);
    EXPECT_EQ(renderer.motionVectors, eng::MeshRenderer::MotionVectors::None);
}

TEST_F(MeshRendererTest, MaterialsKeepTheirValuesAcrossAShaderSwitch) {
    auto first = eng::FindDisplayShader("Lit");
    auto second = eng::FindDisplayShader("Unlit");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Compared by pointer: a repeated lookup returns the same object, so shaders can be compared
    // by identity.
    EXPECT_EQ(eng::FindDisplayShader("Lit"), first);  // one shader object per name
    // An unknown name gives null and not a substitute, so callers have to check the result.
    EXPECT_EQ(eng::FindDisplayShader("NoSuchProgram"), nullptr);

    eng::Material material(first);
    material.SetName("UIAvatarSilhouetteShadow");
    material.SetRenderQueue(1950);
    material.SetColor(eng::MainColorProperty(), kRed);
    material.SetFloat(eng::PropertyId("_ShadowScale"), 1.2f);
    material.EnableKeyword("SILHOUETTE_NO_MASK");
    EXPECT_FALSE(material.InstancingEnabled());
    material.SetInstancingEnabled(true);

    // Switching replaces the shader and nothing else. Color, float, keyword, queue, name and
    // instancing flag were all set under the first shader and must read the same under the second.
    material.SetShader(second);
    EXPECT_EQ(material.Shader(), second);
    EXPECT_EQ(material.GetColor(eng::MainColorProperty()), kRed);
    EXPECT_FLOAT_EQ(material.GetFloat(eng::PropertyId("_ShadowScale")), 1.2f);
    EXPECT_TRUE(material.IsKeywordEnabled("SILHOUETTE_NO_MASK"));
    EXPECT_EQ(material.RenderQueue(), 1950);
    EXPECT_EQ(material.Name(), "UIAvatarSilhouetteShadow");
    EXPECT_TRUE(material.InstancingEnabled());
    const eng::Material copy(material);  // copies carry the name and the flag
    EXPECT_EQ(copy.Name(), material.Name());
    EXPECT_TRUE(copy.InstancingEnabled());
}

TEST_F(MeshRendererTest, TheGameRegistersDisplayProgramsByName) {
    // The registry is an extension of the engine, and FindDisplayShader consults it: the same name
    // gives null before Register and a shader after it.
    auto& registry = engine().Extension<eng::DisplayShaderRegistry>();
    EXPECT_EQ(eng::FindDisplayShader("Game/Glow"), nullptr);
    registry.Register({"Game/Glow", "void main() {}", "void main() {}"});
    auto glow = eng::FindDisplayShader("Game/Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->Name(), "Game/Glow");
    registry.Register({"Game/Glow", "v2", "f2"});  // replaced, not added
    // The size also shows that this list holds registered programs alone, since built-in names
    // such as "Lit" can be found without being counted here.
    ASSERT_EQ(registry.Programs().size(), 1u);
    // The vertex text is the second registration's, so the later one wins for the same name.
    EXPECT_EQ(registry.FindProgram("Game/Glow")->vertex, "v2");
}

}  // namespace
