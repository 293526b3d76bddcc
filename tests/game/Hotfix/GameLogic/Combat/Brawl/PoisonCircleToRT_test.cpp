/*
 * Checks the component that captures a renderer into a texture and shows it through a decal
 * projector. On waking it puts a copy of the material on the renderer, hangs a draw list on the
 * camera and gives the texture to the projector; each frame it refreshes the copy and, after a
 * large enough move, rebuilds the list. The fixture keeps the circle inactive, so a test can
 * change or remove inputs before Start wakes the capture. The later tests cover resizing and the
 * undoing of all this on destruction.
 */
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircleToRT.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/render_features.h"
#include "support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::PoisonCircleToRT;

// A camera, a disc-like quad with a renderer and material, a projector and the capture on the
// quad's object, not yet woken.
class CaptureTest : public EngineTest {
public:
    CaptureTest() {
        cameraObject = &world().CreateObject("Camera");
        camera = &cameraObject->AddComponent<eng::ui::Camera>();
        circle = &world().CreateObject("Circle");
        // Deactivated before the capture is added, so that the component doesn't wake before its
        // projector is assigned.
        circle->SetActive(false);
        renderer = &circle->AddComponent<eng::MeshRenderer>();
        auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("disc", 2.f, 2.f, 1, 1));
        renderer->SetMesh(mesh);
        // Kept as a shared pointer in the fixture, so tests can change its values after the start
        // and recognise the same object when the renderer gets it back.
        material = std::make_shared<eng::Material>(nullptr);
        material->SetFloat(eng::PropertyId("_Radius"), 3.f);
        renderer->SetSharedMaterial(material);
        eng::GameObject& decal = world().CreateObject("Decal");
        // Starts inactive so that a test can see the capture switch the projector's object on.
        decal.SetActive(false);
        projector = &decal.AddComponent<eng::DecalProjector>();
        capture = &circle->AddComponent<PoisonCircleToRT>();
        capture->m_DecalProjector = eng::Ref<eng::DecalProjector>(projector);
    }
    void Start() {
        circle->SetActive(true);
        Step();
    }

    eng::GameObject* cameraObject = nullptr;
    eng::ui::Camera* camera = nullptr;
    eng::GameObject* circle = nullptr;
    eng::MeshRenderer* renderer = nullptr;
    std::shared_ptr<eng::Material> material;
    eng::DecalProjector* projector = nullptr;
    PoisonCircleToRT* capture = nullptr;
};

// One missing input: the suffix of the test name, the error text expected in the log, and the
// action that removes the input. The action is a plain lambda outside the class, which is why the
// fixture's members are public.
struct Missing {
    const char* name;
    const char* text;
    std::function<void(CaptureTest&)> spoil;
};

class MissingInput : public CaptureTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(MissingInput, LogsAndDisablesTheCapture) {
    GetParam().spoil(*this);
    // Lets a requested destruction take effect while the circle is still inactive, so the capture
    // wakes to find the object really gone.
    Step();
    Start();
    // Exactly one error: the capture stops at the first missing input instead of running on into
    // further failures.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, GetParam().text));
    EXPECT_FALSE(capture->Enabled());
    EXPECT_EQ(capture->GetRuntimeRT(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingInput,
    ::testing::Values(Missing{"Camera", "未找到相机！",
                              [](CaptureTest& t) { eng::Destroy(*t.cameraObject); }},
                      Missing{"Renderer", "毒圈无Renderer组件！",
                              [](CaptureTest& t) { eng::Destroy(*t.renderer); }},
                      Missing{"Material", "毒圈未赋值材质！",
                              [](CaptureTest& t) { t.renderer->SetSharedMaterial(nullptr); }},
                      Missing{"Projector", "毒圈Decal Projector未赋值！",
                              [](CaptureTest& t) { t.capture->m_DecalProjector = {}; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, TheListIsAttachedOnceRunsEachPresentAndIsRebuiltAfterAMove) {
    capture->rtWidth = 0;  // falls back to 1024 x 1024
    capture->logRenderStatus = true;
    Start();
    ASSERT_TRUE(capture->Enabled());
    const eng::TargetPtr rt = capture->GetRuntimeRT();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->Width(), 1024);
    EXPECT_EQ(rt->Height(), 1024);
    EXPECT_EQ(rt->Desc().depth, eng::TargetDepth::Depth24);
    EXPECT_EQ(rt->Desc().wrap, eng::TargetWrap::Clamp);
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "RT创建成功：1024x1024"));
    const auto lists = camera->DrawListsAt(eng::RenderPassPoint::AfterOpaque);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->Name(), "PoisonCircleCapture");
    EXPECT_TRUE(projector->GetObject().ActiveSelf());
    EXPECT_TRUE(projector->Enabled());
    EXPECT_EQ(projector->material.Current()->GetTexture(eng::PropertyId("_MainTex")), rt);
    // The renderer draws with the copy, whose values follow the material each frame.
    EXPECT_EQ(renderer->SharedMaterial(), capture->MaterialCopy());
    // Written to the original, not to the copy. A copy filled just once at the start would still
    // hold 3.
    material->SetFloat(eng::PropertyId("_Radius"), 7.f);
    Step();
    const std::int64_t frame = engine().Clock().FrameCount();
    EXPECT_FLOAT_EQ(capture->MaterialCopy()->GetFloat(eng::PropertyId("_Radius")), 7.f);
    // The remainder keeps the value between 0 and 999 while it still changes from one frame to the
    // next: frame 1002 gives 2. The projector below gets the full frame number.
    EXPECT_FLOAT_EQ(capture->MaterialCopy()->GetFloat(eng::PropertyId("_ForceUpdate")),
                    static_cast<float>(frame % 1000));
    EXPECT_FLOAT_EQ(projector->material.Current()->GetFloat(eng::PropertyId("_RTUpdateFrame")),
                    static_cast<float>(frame));
    // A small move keeps the list, a larger one rebuilds it, attached once.
    circle->GetTransform().SetPosition({0.005f, 0.f, 0.f});
    Step();
    // The same list object, not merely an equal one. The moves of 0.005 and about 2 units lie on
    // either side of the rebuild threshold without fixing its value.
    EXPECT_EQ(camera->DrawListsAt(eng::RenderPassPoint::AfterOpaque)[0], lists[0]);
    circle->GetTransform().SetPosition({2.f, 0.f, 0.f});
    Step();
    const auto rebuilt = camera->DrawListsAt(eng::RenderPassPoint::AfterOpaque);
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_NE(rebuilt[0], lists[0]);
    // Gives the status message time to appear. Its text must carry the position after the second
    // move, printed with two decimals.
    Step(30);
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "RT更新中，毒圈位置：(2.00, 0.00, 0.00)"));
}

TEST_F(CaptureTest, ThePresentDrawsTheRendererIntoTheTexture) {
    Start();
    Step();
    const eng::TargetPtr& rt = capture->GetRuntimeRT();
    // The clear touches every texel, so the rectangle spans the whole target, with its upper
    // bounds exclusive. Peeking leaves the dirty state in place.
    EXPECT_EQ(rt->PeekDirtyRect(), (eng::TexelRect{0, 0, 1024, 1024})) << "cleared and drawn";
}

TEST_F(CaptureTest, CleanUpGivesTheRendererItsMaterialBackAndDetachesTheList) {
    Start();
    // A weak reference, so the test doesn't keep the texture alive itself. Holding a TargetPtr
    // here would make the expiry check below fail.
    eng::TargetRef rt = capture->GetRuntimeRT();
    // Destroys the component alone. The renderer and the camera live on and must be left as they
    // were before the capture started.
    eng::Destroy(*capture);
    Step();
    EXPECT_EQ(renderer->SharedMaterial(), material);
    EXPECT_TRUE(camera->DrawLists().empty());
    EXPECT_TRUE(rt.expired());
    // Counts on the renderer's side as well, since a list could be gone from the camera and still
    // be registered there.
    EXPECT_EQ(engine().Renderer().AttachedListCount(), 0);
}

TEST_F(CaptureTest, ResizeRecreatesTheTextureAndTheList) {
    Start();
    const auto before = camera->DrawListsAt(eng::RenderPassPoint::AfterOpaque);
    // No frame runs before the checks, so the new texture and the new list must both be in place
    // when the call returns.
    capture->ResizeRT(256, 128);
    EXPECT_EQ(capture->GetRuntimeRT()->Width(), 256);
    EXPECT_EQ(capture->GetRuntimeRT()->Height(), 128);
    const auto after = camera->DrawListsAt(eng::RenderPassPoint::AfterOpaque);
    // The old list has to be detached before the new one goes on, or two captures would run on the
    // same camera.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0], before[0]);
    capture->RefreshRT();
    // The projector must show the new texture, not the one that the resize replaced.
    EXPECT_EQ(projector->material.Current()->GetTexture(eng::PropertyId("_MainTex")),
              capture->GetRuntimeRT());
}

}  // namespace
