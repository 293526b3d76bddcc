// The avatar's silhouette shadow: proxies, pivot, mask pass and the shared per-engine state.
#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/UI/UIAvatarSilhouettePrograms.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/fx/lighting.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/paint_device.h"
#include "engine/present/display_shader.h"
#include "engine/ui/camera.h"
#include "register_game_types.h"
#include "tests/support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::PaintService;
using Marrowfen::Quillory::UIAvatarSilhouetteShadow;

// A static function of the camera's size, so the test needs no engine and no fixture.
TEST(SilhouetteMaskSize, HalfTheCameraRoundedHalfToEvenAtLeast64) {
    struct Case {
        glm::ivec2 camera;
        glm::ivec2 mask;
    };
    // Each side is worked out by itself. 129 halves to 64.5 and goes to the even 64, 131 halves to
    // 65.5 and goes to the even 66, while 130 gives 65 exactly. 100 x 90 would be 50 x 45, and
    // both sides are raised to 64.
    const Case cases[] = {
        {{512, 512}, {256, 256}}, {{100, 90}, {64, 64}},  {{129, 129}, {64, 64}},
        {{130, 130}, {65, 65}},   {{131, 131}, {66, 66}}, {{1920, 1080}, {960, 540}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIAvatarSilhouetteShadow::MaskSizeFor(c.camera), c.mask)
            << c.camera.x << " x " << c.camera.y;
}

// A flat one by one square. Further sub-meshes repeat the index list of the first, so they add
// draws and material slots without changing the shape or its bounds.
std::shared_ptr<eng::Mesh> Quad(const std::string& name, int subMeshes = 1) {
    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid(name, 1.f, 1.f, 1, 1));
    // Copied out before the loop, so the list handed over does not depend on a mesh that grows
    // meanwhile.
    const std::vector<std::uint32_t> first = mesh->SubMesh(0);
    for (int k = 1; k < subMeshes; ++k)
        mesh->AddSubMesh(first);
    return mesh;
}

// A role model on layer 30: root with the component, "BodyRoot" with a body of three sub-meshes
// and a head, and the parking node "FreeGORoot".
class Silhouette : public EngineTest {
protected:
    // Registration comes before Build, so that the programs can be found by the time a test asks
    // for the shadow shader. A derived fixture can clear the flag and register less.
    void SetUp() override {
        if (registerGame_)
            RegisterGameTypes(engine().Types());
        Build();
    }

    // Kept apart from SetUp so that a test which replaces the engine can build the scene again.
    // Each call overwrites the raw pointers below; those from an earlier engine must not be used
    // after it is gone.
    void Build() {
        root = &world().CreateObject("Pfb_Role1001U");
        root->SetLayer(30);
        shadow = &root->AddComponent<UIAvatarSilhouetteShadow>();
        bodyRoot = &world().CreateObject("BodyRoot", &root->GetTransform());
        parking = &world().CreateObject("FreeGORoot", &root->GetTransform());
        body = AddPart("Body", &bodyRoot->GetTransform(), 3);
        head = AddPart("Head", &bodyRoot->GetTransform());
        head->GetTransform().SetLocalPosition({0.f, 1.5f, 0.f});
        auto& cameraObject = world().CreateObject("CameraRT");
        camera = &cameraObject.AddComponent<eng::ui::Camera>();
        eng::TargetDesc desc;
        // 512 x 512 makes the mask 256 x 256, the size that the mask test expects.
        desc.width = 512;
        desc.height = 512;
        desc.name = "CameraRT_RoleRT";
        camera->targetTexture = eng::RenderTarget::Make(desc);
        camera->targetTexture->Create();
        // Just the bit of layer 30, the layer that the root and every part from AddPart are put
        // on.
        camera->cullingMask = 1 << 30;
    }

    // The layer is set on the part itself. The pointer returned belongs to the world's object, so
    // it is good only as long as that object lives.
    eng::MeshRenderer* AddPart(const std::string& name, eng::Transform* parent, int subMeshes = 1) {
        auto& go = world().CreateObject(name, parent);
        go.SetLayer(30);
        auto& renderer = go.AddComponent<eng::MeshRenderer>();
        renderer.SetMesh(Quad(name + "Mesh", subMeshes));
        return &renderer;
    }

    // Carries nothing but the shader. Initialize looks at which shader it is and makes the
    // component's own materials.
    eng::Material ShadowShaderMaterial() const {
        return eng::Material(eng::FindDisplayShader(UIAvatarSilhouetteShadow::ShadowShaderName));
    }

    // The order matters: the proxies made by RefreshShadows wear the shared material that
    // Initialize creates. The material passed in is a local that ends with this function, so the
    // component cannot go on using it.
    void Ready() {
        const eng::Material material = ShadowShaderMaterial();
        shadow->Initialize(&material);
        shadow->BindCamera(camera);
        shadow->RefreshShadows();
    }

    std::vector<std::string> ProxyNames() const {
        std::vector<std::string> names;
        // A proxy whose renderer is gone shows up as "?", which turns a lost object into a
        // readable mismatch of names and not a crash.
        for (const auto& proxy : shadow->Proxies())
            names.push_back(proxy.ShadowRenderer ? proxy.ShadowRenderer->GetObject().Name() : "?");
        return names;
    }

    eng::PaintDevice& device() { return PaintService::Current().Device(); }

    // Read once, in SetUp, so a derived fixture has to change it before then.
    bool registerGame_ = true;
    eng::GameObject* root = nullptr;
    eng::GameObject* bodyRoot = nullptr;
    eng::GameObject* parking = nullptr;
    UIAvatarSilhouetteShadow* shadow = nullptr;
    eng::MeshRenderer* body = nullptr;
    eng::MeshRenderer* head = nullptr;
    eng::ui::Camera* camera = nullptr;
};

TEST_F(Silhouette, TheTypeIsRegisteredWithTheGameAndItsProgramsByName) {
    EXPECT_NE(engine().Types().Find("Marrowfen.Quillory.UIAvatarSilhouetteShadow"), nullptr);
    EXPECT_NE(eng::FindDisplayShader("Quillory/UIAvatarSilhouetteShadow"), nullptr);
    EXPECT_NE(eng::FindDisplayShader("Quillory/UIAvatarSilhouetteMask"), nullptr);
    const auto* program = engine().Extension<eng::DisplayShaderRegistry>().FindProgram(
        "Quillory/UIAvatarSilhouetteShadow");
    ASSERT_NE(program, nullptr);
    // The program is kept as source text, so the shader version and the keyword that turns the
    // mask off can be looked up in it without a window.
    EXPECT_NE(program->vertex.find("#version 330"), std::string::npos);
    EXPECT_NE(program->fragment.find("SILHOUETTE_NO_MASK"), std::string::npos);
}

TEST_F(Silhouette, InitializeMakesThreeMaterialsAndWritesTheValues) {
    // A null material and a material without a shader are both turned away, and neither leaves
    // half-made materials behind.
    shadow->Initialize(nullptr);
    const eng::Material none(nullptr);
    shadow->Initialize(&none);
    EXPECT_EQ(shadow->ShadowMaterial(), nullptr);

    const eng::Material material = ShadowShaderMaterial();
    shadow->Initialize(&material);
    ASSERT_NE(shadow->ShadowMaterial(), nullptr);
    ASSERT_NE(shadow->SharedProxyMaterial(), nullptr);
    ASSERT_NE(shadow->MaskMaterial(), nullptr);
    struct Want {
        const eng::Material* material;
        const char* name;
        int queue;
    };
    // The three materials differ in name, and the mask's queue lies ten below that of the two
    // shadow materials. Instancing has to be off on all of them.
    for (const Want& w : {Want{shadow->ShadowMaterial().get(), "UIAvatarSilhouetteShadow", 1950},
                          Want{shadow->SharedProxyMaterial().get(),
                               "UIAvatarSilhouetteShadow (Shared Proxy)", 1950},
                          Want{shadow->MaskMaterial().get(), "UIAvatarSilhouetteMask", 1940}}) {
        EXPECT_EQ(w.material->Name(), w.name);
        EXPECT_EQ(w.material->RenderQueue(), w.queue) << w.name;
        EXPECT_FALSE(w.material->InstancingEnabled()) << w.name;
    }
    EXPECT_EQ(shadow->MaskMaterial()->Shader()->Name(), "Quillory/UIAvatarSilhouetteMask");

    // The settings go to both shadow materials, the component's own and the one the proxies share,
    // so the loop below checks the same values on each.
    shadow->ApplySettings({0.5f, 0.25f, 0.f, 1.f}, 1.2f, 0.05f, {0.f, 10.f, 0.f}, {-0.1f, 0.2f},
                          true);
    for (const auto* m : {shadow->ShadowMaterial().get(), shadow->SharedProxyMaterial().get()}) {
        EXPECT_EQ(m->GetColor(eng::PropertyId("_ShadowColor")),
                  (eng::Color{0.5f, 0.25f, 0.f, 1.f}));
        EXPECT_FLOAT_EQ(m->GetFloat(eng::PropertyId("_ShadowScale")), 1.2f);
        EXPECT_FLOAT_EQ(m->GetFloat(eng::PropertyId("_PlaneOffset")), 0.05f);
        // Material vectors have four parts; the three angles and the two screen offsets are filled
        // up with zeros.
        EXPECT_EQ(m->GetVector(eng::PropertyId("_ShadowWallAngle")), glm::vec4(0, 10, 0, 0));
        EXPECT_EQ(m->GetVector(eng::PropertyId("_ShadowScreenOffset")),
                  glm::vec4(-0.1f, 0.2f, 0, 0));
        // This platform uses the mask pass, so the shadow must read the mask. The browser fixture
        // below expects the opposite.
        EXPECT_FALSE(m->IsKeywordEnabled("SILHOUETTE_NO_MASK"));
    }
    // The single setter has to reach the shared proxy material at once, without another
    // ApplySettings.
    shadow->SetShadowColor({0.f, 1.f, 0.f, 1.f});
    EXPECT_EQ(shadow->ShadowColor(), (eng::Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(shadow->SharedProxyMaterial()->GetColor(eng::PropertyId("_ShadowColor")),
              (eng::Color{0.f, 1.f, 0.f, 1.f}));
}

TEST_F(Silhouette, AnotherShaderLogsAnErrorAndKeepsWhatTheComponentHad) {
    const eng::Material good = ShadowShaderMaterial();
    shadow->Initialize(&good);
    // Holding the pointer shows that the same material object stays, not an equal one made again
    // by the refused call.
    const auto kept = shadow->ShadowMaterial();
    const eng::Material lit(eng::FindDisplayShader("Lit"));
    shadow->Initialize(&lit);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "UIAvatarSilhouetteShadow: 虚影 Shader 必须是 "
                                "Quillory/UIAvatarSilhouetteShadow，当前为 Lit"));
    EXPECT_EQ(shadow->ShadowMaterial(), kept);
    EXPECT_EQ(kept->Shader()->Name(), "Quillory/UIAvatarSilhouetteShadow");
}

TEST_F(Silhouette, ProxiesForShownMeshesOnlyWithTheMaterialOnEverySubMesh) {
    // From here on each part has one reason to be left out: parked directly, parked deeper down,
    // inactive object, disabled renderer, no mesh. A proxy for one of them would show as an extra
    // name below.
    AddPart("Parked", &parking->GetTransform());
    auto* active = AddPart("ActiveParked",
                           &world().CreateObject("Hand", &parking->GetTransform()).GetTransform());
    (void)active;  // an active parking node still hides its parts
    auto* hidden = AddPart("Hidden", &bodyRoot->GetTransform());
    hidden->GetObject().SetActive(false);
    auto* disabled = AddPart("Disabled", &bodyRoot->GetTransform());
    disabled->SetEnabled(false);
    auto* bare = AddPart("NoMesh", &bodyRoot->GetTransform());
    bare->SetMesh(nullptr);
    Ready();

    // The order is that of the parts under BodyRoot, which lets the other tests take index 0 for
    // the body and 1 for the head.
    EXPECT_EQ(ProxyNames(),
              (std::vector<std::string>{"Body_SilhouetteShadow", "Head_SilhouetteShadow"}));
    const auto& bodyProxy = shadow->Proxies()[0];
    eng::MeshRenderer& renderer = *bodyProxy.ShadowRenderer.Get();
    // One slot for each of the body's three sub-meshes, all holding the same material, so one
    // change of colour reaches the whole shadow.
    ASSERT_EQ(renderer.materials.size(), 3u);
    for (const auto& slot : renderer.materials)
        EXPECT_EQ(slot.Shared(), shadow->SharedProxyMaterial());
    EXPECT_EQ(renderer.GetMesh(), body->GetMesh());  // shared, not copied
    EXPECT_FALSE(renderer.castShadows);
    EXPECT_FALSE(renderer.receiveShadows);
    EXPECT_EQ(renderer.motionVectors, eng::MeshRenderer::MotionVectors::None);
    EXPECT_EQ(renderer.GetObject().Layer(), 30);
    EXPECT_EQ(renderer.GetTransform().Parent(), &bodyRoot->GetTransform());  // a sibling
    EXPECT_EQ(shadow->Proxies()[1].ShadowRenderer->materials.size(), 1u);
    // Being a sibling, the proxy has the same parent as its source, so copying the local position
    // is enough to put it in the same place.
    EXPECT_EQ(shadow->Proxies()[1].ShadowRenderer->GetTransform().LocalPosition(),
              glm::vec3(0.f, 1.5f, 0.f));

    // A second refresh finds the proxies themselves and makes nothing new.
    shadow->RefreshShadows();
    // The proxies are mesh renderers under BodyRoot as well. Taken for sources, they would get
    // proxies of their own and the count would grow with each refresh.
    EXPECT_EQ(shadow->Proxies().size(), 2u);
}

TEST_F(Silhouette, APartSwapKeepsTheUnchangedProxiesAndMakesOne) {
    Ready();
    eng::MeshRenderer* bodyShadow = shadow->Proxies()[0].ShadowRenderer.Get();
    eng::MeshRenderer* headShadow = shadow->Proxies()[1].ShadowRenderer.Get();
    // The false keeps the local pose, not the world pose. The head's proxy stays behind under
    // BodyRoot, so the refresh has to notice that its source has moved away.
    head->GetTransform().SetParent(&parking->GetTransform(), false);  // parked
    AddPart("Head2", &bodyRoot->GetTransform());
    shadow->RefreshShadows();
    EXPECT_EQ(ProxyNames(),
              (std::vector<std::string>{"Body_SilhouetteShadow", "Head2_SilhouetteShadow"}));
    EXPECT_EQ(shadow->Proxies()[0].ShadowRenderer.Get(), bodyShadow);  // the same object
    // Read before any further frame: the proxy is marked for destruction but its object can still
    // be asked.
    EXPECT_TRUE(headShadow->GetObject().IsPendingDestroy());

    // A destroyed source's proxy goes at the next refresh.
    world().Destroy(body->GetObject());
    // Lets the body really disappear, so the refresh meets a source reference that no longer leads
    // anywhere.
    Step();
    shadow->RefreshShadows();
    EXPECT_EQ(ProxyNames(), (std::vector<std::string>{"Head2_SilhouetteShadow"}));
}

TEST_F(Silhouette, ShadowOffRemovesEveryProxyAndOnNeedsARefresh) {
    Ready();
    ASSERT_EQ(shadow->Proxies().size(), 2u);
    eng::MeshRenderer* proxy = shadow->Proxies()[0].ShadowRenderer.Get();
    shadow->SetShadowEnabled(false);
    // Switching off hides the proxies at once; taking them out of the list is left to the next
    // refresh.
    EXPECT_FALSE(proxy->Enabled());
    shadow->RefreshShadows();
    EXPECT_TRUE(shadow->Proxies().empty());
    shadow->SetShadowEnabled(true);
    // Switching on again makes nothing by itself, so a caller has to refresh afterwards to get the
    // shadow back.
    EXPECT_TRUE(shadow->Proxies().empty());
    shadow->UpdateSilhouette(camera);  // nothing to draw without proxies
    EXPECT_TRUE(device().ProjectedDraws("UIAvatarSilhouetteMask").empty());
    shadow->RefreshShadows();
    EXPECT_EQ(shadow->Proxies().size(), 2u);
    EXPECT_TRUE(shadow->Proxies()[0].ShadowRenderer->Enabled());
}

TEST_F(Silhouette, ThePivotIsTheCentreOfTheSourcesUnion) {
    // The union then runs from -0.5 to 4.5 in x and from 0 to 2 in y, with its centre at x = 2 and
    // y = 1. Ready alone must have written it, before the first UpdateSilhouette.
    head->GetTransform().SetLocalPosition({4.f, 2.f, 0.f});
    Ready();
    // Body: x, z in [-0.5, 0.5] at y 0; head: x in [3.5, 4.5], z in [-0.5, 0.5] at y 2.
    EXPECT_EQ(device().GlobalVector("_SilhouettePivot"), glm::vec4(2.f, 1.f, 0.f, 0.f));
    // The whole model drops by 200, so the centre's y becomes 1 - 200 = -199. The update works the
    // pivot out again without a refresh.
    root->GetTransform().SetPosition({0.f, -200.f, 0.f});
    shadow->UpdateSilhouette(camera);
    EXPECT_EQ(device().GlobalVector("_SilhouettePivot"), glm::vec4(2.f, -199.f, 0.f, 0.f));
}

TEST_F(Silhouette, TheMaskPassDrawsEverySubMeshOfTheSourcesIntoAHalfSizeTarget) {
    Ready();
    // Moved after the proxies were made, so their pose is out of date until the update copies it
    // again.
    head->GetTransform().SetLocalPosition({0.f, 2.f, 0.f});
    shadow->UpdateSilhouette(camera);
    const auto& mask = shadow->MaskTarget();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->Name(), "UIAvatarSilhouetteMaskRT");
    EXPECT_EQ(mask->Width(), 256);
    EXPECT_EQ(mask->Height(), 256);
    // One channel is enough for a mask that says covered or not.
    EXPECT_EQ(mask->Format(), eng::TargetFormat::R8);
    EXPECT_EQ(mask->Desc().wrap, eng::TargetWrap::Clamp);
    EXPECT_EQ(mask->Desc().filter, eng::TargetFilter::Bilinear);
    EXPECT_EQ(mask->Desc().depth, eng::TargetDepth::Depth24);
    EXPECT_EQ(device().GlobalTexture("_SilhouetteMask"), mask);
    // Proxies follow their sources' poses.
    EXPECT_EQ(shadow->Proxies()[1].ShadowRenderer->GetTransform().LocalPosition(),
              glm::vec3(0.f, 2.f, 0.f));

    const auto& drawn = device().ProjectedDraws("UIAvatarSilhouetteMask");
    // Three sub-meshes of the body and one of the head.
    ASSERT_EQ(drawn.size(), 4u);
    // The sub-mesh index starts again at 0 with the head, the fourth draw.
    const int subMeshes[] = {0, 1, 2, 0};
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        EXPECT_EQ(drawn[k].renderer.Get(), k < 3 ? body : head) << k;
        EXPECT_EQ(drawn[k].subMesh, subMeshes[k]) << k;
        EXPECT_EQ(drawn[k].material, "UIAvatarSilhouetteMask");
    }
    const auto& commands = shadow->MaskDrawList()->Commands();
    // The view and projection come third in the list. std::get throws if another kind of command
    // stands there, so a changed order of commands fails the test here.
    const auto& view = std::get<eng::DrawList::SetViewProjectionCmd>(commands[2]);
    // The mask has to be drawn with the very matrices of the camera, or it would not line up with
    // the picture it covers.
    EXPECT_EQ(view.view, camera->ViewMatrix());
    EXPECT_EQ(view.projection, camera->ProjectionMatrix());
    EXPECT_EQ(logs().Count(eng::LogType::Error) + logs().Count(eng::LogType::Warning), 0);

    // The same size keeps the target; a hidden source is not drawn.
    head->GetObject().SetActive(false);
    // No refresh in between: the update itself skips sources that are not shown, which leaves the
    // body's three draws.
    shadow->UpdateSilhouette(camera);
    EXPECT_EQ(shadow->MaskTarget(), mask);
    EXPECT_EQ(device().ProjectedDraws("UIAvatarSilhouetteMask").size(), 3u);
    // A camera without a target: its pixel size (the screen's), halved.
    camera->targetTexture.reset();
    shadow->UpdateSilhouette(camera);
    // Asked of the camera and not written as a number, because the size of the screen belongs to
    // the fixture.
    const glm::ivec2 screen = camera->PixelSize();
    EXPECT_EQ(shadow->MaskTarget()->Width(), UIAvatarSilhouetteShadow::MaskSizeFor(screen).x);
}

TEST_F(Silhouette, BindingASecondComponentUnbindsTheFirst) {
    Ready();
    shadow->UpdateSilhouette(camera);
    EXPECT_EQ(UIAvatarSilhouetteShadow::ActiveInstance(), shadow);
    // The second component sits on a model without parts and is not initialised; binding a camera
    // is enough to take over.
    auto& other = world().CreateObject("Pfb_Role1002U").AddComponent<UIAvatarSilhouetteShadow>();
    other.BindCamera(camera);
    EXPECT_EQ(UIAvatarSilhouetteShadow::ActiveInstance(), &other);
    // The globals for mask and pivot exist once per device, so two bound components would
    // overwrite each other's values.
    EXPECT_EQ(shadow->BoundCamera(), nullptr);
    // Its own next update binds it again.
    shadow->UpdateSilhouette(camera);
    EXPECT_EQ(UIAvatarSilhouetteShadow::ActiveInstance(), shadow);
    EXPECT_EQ(other.BoundCamera(), nullptr);
    // Disabled: unbound, proxies off; enabled again: proxies on.
    shadow->SetEnabled(false);
    EXPECT_EQ(UIAvatarSilhouetteShadow::ActiveInstance(), nullptr);
    // The proxy object is still in the list, merely switched off, which is why enabling needs no
    // refresh.
    EXPECT_FALSE(shadow->Proxies()[0].ShadowRenderer->Enabled());
    shadow->SetEnabled(true);
    EXPECT_TRUE(shadow->Proxies()[0].ShadowRenderer->Enabled());
}

TEST_F(Silhouette, DestructionRemovesTheProxiesAndReleasesTheMask) {
    Ready();
    shadow->UpdateSilhouette(camera);
    // A shared pointer of the test's own keeps the target object alive past the component. The
    // check below thus shows that the component released it by an explicit call, not by dropping
    // the last reference.
    auto mask = shadow->MaskTarget();
    // A Ref and not a raw pointer: it turns null when the proxy is destroyed and can be asked
    // safely.
    const eng::Ref<eng::MeshRenderer> proxy = shadow->Proxies()[0].ShadowRenderer;
    // The component alone goes, not its object, so the body and head must still be there
    // afterwards.
    world().Destroy(*shadow);
    Step(2);
    EXPECT_EQ(proxy.Get(), nullptr);
    EXPECT_EQ(world().FindComponents<eng::MeshRenderer>().size(), 2u);  // the sources
    EXPECT_FALSE(mask->IsCreated());
    EXPECT_EQ(UIAvatarSilhouetteShadow::ActiveInstance(), nullptr);
}

// The same model in a build without the mask program.
class SilhouetteWithoutMaskProgram : public Silhouette {
protected:
    // The constructor runs before SetUp, so the flag is already off when the base class reads it.
    SilhouetteWithoutMaskProgram() { registerGame_ = false; }
    void SetUp() override {
        Marrowfen::Quillory::RegisterSilhouetteShadowProgramOnly();
        Silhouette::SetUp();
    }
};

TEST_F(SilhouetteWithoutMaskProgram, TheWhiteFallbackIsBound) {
    Ready();
    // Without the mask program no mask material can be made; the shadow still works with a plain
    // white texture in its place.
    EXPECT_EQ(shadow->MaskMaterial(), nullptr);
    shadow->UpdateSilhouette(camera);
    const auto white = device().GlobalTexture("_SilhouetteMask");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->Name(), "UIAvatarSilhouetteMaskFallback");
    EXPECT_EQ(white->Width(), 1);
    float texel[4];
    white->ReadTexel(0, 0, texel);
    // Four channels that add up to 4: each of them is 1.
    EXPECT_EQ(texel[0] + texel[1] + texel[2] + texel[3], 4.f);
    // The fallback is set on the device directly and does not count as the component's own target.
    EXPECT_EQ(shadow->MaskTarget(), nullptr);
}

TEST_F(SilhouetteWithoutMaskProgram, ASecondEngineMakesItsOwnFallback) {
    Ready();
    shadow->UpdateSilhouette(camera);
    // Weak, so that the test does not keep the first engine's texture alive itself.
    const std::weak_ptr<eng::RenderTarget> first = device().GlobalTexture("_SilhouetteMask");
    ASSERT_FALSE(first.expired());
    // From here on the old object pointers are stale. The program has to be registered again, as
    // the registry belongs to the engine, and Build then fills the pointers anew.
    Rebuild(DefaultOptions());
    Marrowfen::Quillory::RegisterSilhouetteShadowProgramOnly();
    Build();
    Ready();
    shadow->UpdateSilhouette(camera);
    const auto second = device().GlobalTexture("_SilhouetteMask");
    // A fallback remembered beyond its engine would be missing here or belong to a device that is
    // gone.
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first.expired());  // went with the first engine
    EXPECT_EQ(second->Name(), "UIAvatarSilhouetteMaskFallback");
}

class SilhouetteInBrowser : public Silhouette {
protected:
    void SetUp() override {
        auto options = DefaultOptions();
        options.device.platform = eng::PlatformProfile::Browser;
        // The engine is replaced first, so that the types and the scene from the base SetUp land
        // in the browser one.
        Rebuild(options);
        Silhouette::SetUp();
    }
};

TEST_F(SilhouetteInBrowser, BakesEverySecondCallAndBindsTheWhiteMaskOnce) {
    // The skinned mesh is what makes the body's proxy need a baked copy; the head stays a plain
    // mesh.
    auto& skinned = body->GetObject().AddComponent<eng::SkinnedMesh>();
    skinned.mesh = body->GetMesh();
    EXPECT_FALSE(UIAvatarSilhouetteShadow::UsesSilhouetteMaskPass());
    Ready();
    // With no mask pass the shadow program must not wait for a mask, so the keyword is on.
    EXPECT_TRUE(shadow->ShadowMaterial()->IsKeywordEnabled("SILHOUETTE_NO_MASK"));
    EXPECT_EQ(shadow->MaskMaterial(), nullptr);
    const auto& proxy = shadow->Proxies()[0];
    ASSERT_TRUE(proxy.NeedsBake);
    EXPECT_EQ(proxy.BakedMesh->Name(), "BodyMesh_SilhouetteBake");
    // Here the proxy draws a mesh of its own, where an unskinned part shares the mesh of its
    // source.
    EXPECT_EQ(proxy.ShadowRenderer->GetMesh(), proxy.BakedMesh);
    const auto white = device().GlobalTexture("_SilhouetteMask");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->Name(), "UIAvatarSilhouetteMaskFallback");

    // Bound once per engine: a texture set by someone else afterwards stays.
    device().SetGlobalTexture("_SilhouetteMask", camera->targetTexture);
    std::vector<bool> baked;
    for (int call = 0; call < 4; ++call) {
        // Baking writes into the same mesh and changes its version, so comparing it before and
        // after a call shows whether that call baked.
        const auto before = proxy.BakedMesh->Version();
        shadow->UpdateSilhouette(camera);
        baked.push_back(proxy.BakedMesh->Version() != before);
    }
    // Calls two and four bake. The first may skip without harm to this count, since the loop
    // starts after Ready.
    EXPECT_EQ(baked, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(device().GlobalTexture("_SilhouetteMask"), camera->targetTexture);
    EXPECT_TRUE(device().ProjectedDraws("UIAvatarSilhouetteMask").empty());
}

}  // namespace
