/*
 * Exercises the shared overlay, and the small camera components used beside it, on a scene
 * assembled in code. Build creates the main camera and the overlay tree, wires the references into
 * UICommonMgr and then activates the root, which wakes the manager. The camera tests act on one
 * shared list, the engine's main camera stack, and compare its order. Tests that need a certain
 * platform or frame length call Reset first, since Build places its objects in whichever engine is
 * current.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Hotfix/UI/Common/UICommonMgr.h"
#include "Hotfix/UI/Common/register_ui_common_types.h"
#include "engine/assets/object_tree.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/support/engine_fixture.h"

namespace {

class UICommonMgrTest : public EngineTest {
public:
    // Replaces the engine with one for the given platform and frame length. Call it before Build,
    // because references from an earlier Build belong to the old world.
    void Reset(eng::PlatformProfile platform, double frameDelta = kFrameDelta) {
        eng::EngineOptions options = DefaultOptions();
        options.device.platform = platform;
        options.fixedFrameDelta = frameDelta;
        Rebuild(options);
    }

    eng::GameObject& Child(eng::GameObject& parent, const char* name) {
        return world().CreateObject(name, &parent.GetTransform());
    }

    // The overlay as its template lays it out; woken once every reference is set.
    UICommonMgr& Build(bool showFps = false) {
        eng::ui::RegisterUiTypes(engine().Types());
        mainCamera = &world().CreateObject("Main Camera");
        mainCamera->SetTag("MainCamera");
        mainCamera->AddComponent<eng::ui::Camera>();

        eng::GameObject& root = world().CreateObject("UICommon");
        root.SetActive(false);
        eng::GameObject& cam = Child(root, "UICamera");
        auto& uiCamera = cam.AddComponent<eng::ui::Camera>();
        // Starts hidden, so a camera found active later was switched on by SetCameraVisible.
        cam.SetActive(false);
        eng::GameObject& bgCanvas = Child(root, "UIBGCanvas");
        bgCanvas.AddComponent<eng::ui::Canvas>();
        bgCanvas.AddComponent<UIBGCanvasMgr>();
        eng::GameObject& bg = Child(bgCanvas, "UIBG");
        bg.AddComponent<eng::ui::Image>();
        eng::GameObject& overlay = Child(root, "OverlayCanvas");
        auto& canvas = overlay.AddComponent<eng::ui::Canvas>();
        eng::GameObject& loading = Child(overlay, "GlobalLoadingGO");
        eng::GameObject& prog = Child(loading, "ProgRoot");
        auto& fill = Child(prog, "ImgLoadingProg").AddComponent<eng::ui::Image>();
        fill.SetKind(eng::ui::Image::Kind::Filled);
        auto& tip = Child(prog, "TxtLoadingTip").AddComponent<eng::ui::Label>();
        eng::GameObject& notice = Child(overlay, "HealthyGameAdv");
        notice.AddComponent<eng::ui::Image>();
        // Starts hidden, so a notice that is active after Build was shown by the manager.
        notice.SetActive(false);
        auto& fps = Child(overlay, "TextShowFPS").AddComponent<eng::ui::Label>();
        loading.SetActive(false);

        auto& mgr = root.AddComponent<UICommonMgr>();
        mgr.UICamera = &uiCamera;
        mgr.UIBG = &bg;
        mgr.TextShowFPS = &fps;
        mgr.ScreenSpace_OverlayCanvas = &canvas;
        mgr.GlobalLoadingGO = &loading;
        mgr.ProgRoot = &prog;
        mgr.TxtLoadingTip = &tip;
        mgr.ImgLoadingProg = &fill;
        mgr.HealthyGameAdv = &notice;
        mgr.MShowFps = showFps;
        root.SetActive(true);
        return mgr;
    }

    eng::GameObject* mainCamera = nullptr;
};

}  // namespace

TEST_F(UICommonMgrTest, UpdateProgClampsAndRoundsThePercentage) {
    struct Case {
        float progress;
        const char* text;
        float fill;
    };
    // Progress is clamped to 0..1 first, and then only the text is rounded: 0.996 reads 100% while
    // the bar stays at 0.996. 0.125 is exactly 12.5%, so expecting 13% pins halves to rounding up;
    // rounding to the even neighbour would give 12%.
    const Case cases[] = {
        {0.996f, "100%", 0.996f}, {0.004f, "0%", 0.004f}, {0.125f, "13%", 0.125f},
        {0.5f, "50%", 0.5f},      {-1.f, "0%", 0.f},      {2.f, "100%", 1.f},
    };
    UICommonMgr& mgr = Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        mgr.UpdateProg(c.progress);
        EXPECT_EQ(mgr.TxtLoadingTip.Get()->Text(), c.text);
        EXPECT_FLOAT_EQ(mgr.ImgLoadingProg.Get()->FillAmount(), c.fill);
    }
}

TEST_F(UICommonMgrTest, UpdateProgWithoutTextOrFillDoesNothing) {
    UICommonMgr& mgr = Build();
    mgr.UpdateProg(0.5f);
    eng::ui::Label* text = mgr.TxtLoadingTip.Get();
    mgr.TxtLoadingTip = nullptr;
    mgr.UpdateProg(0.9f);
    EXPECT_EQ(text->Text(), "50%");
    // The bar stays as well: with the text missing, UpdateProg changes neither, so the two keep
    // matching.
    EXPECT_FLOAT_EQ(mgr.ImgLoadingProg.Get()->FillAmount(), 0.5f);
}

TEST_F(UICommonMgrTest, StartAndEndLoadingShowAndHideTheLoadingScreenAndResetProgress) {
    UICommonMgr& mgr = Build();
    mgr.ShowUIBG(false);
    mgr.StartLoading();
    EXPECT_TRUE(mgr.UIBG.Get()->ActiveSelf());
    EXPECT_TRUE(mgr.GlobalLoadingGO.Get()->ActiveSelf());
    EXPECT_TRUE(mgr.ProgRoot.Get()->ActiveSelf());
    EXPECT_EQ(mgr.TxtLoadingTip.Get()->Text(), "0%");
    // Moves progress off zero, so the 0% after EndLoading can only come from a reset.
    mgr.UpdateProg(0.7f);
    mgr.EndLoading();
    EXPECT_FALSE(mgr.GlobalLoadingGO.Get()->ActiveSelf());
    EXPECT_FALSE(mgr.ProgRoot.Get()->ActiveSelf());
    EXPECT_EQ(mgr.TxtLoadingTip.Get()->Text(), "0%");
    EXPECT_FLOAT_EQ(mgr.ImgLoadingProg.Get()->FillAmount(), 0.f);
    EXPECT_TRUE(mgr.UIBG.Get()->ActiveSelf());  // the background is left as it was

    mgr.UIBG = nullptr;
    mgr.ShowUIBG(false);  // a missing background is no error
}

TEST_F(UICommonMgrTest, CameraVisibleTwiceLeavesOneStackEntryAndHiddenRemovesIt) {
    UICommonMgr& mgr = Build();
    eng::ui::Camera& cam = *mgr.UICamera.Get();
    auto& stack = engine().MainCameraStack();
    mgr.SetCameraVisible(true);
    // The second call must notice that the camera is already present; appending it again would
    // raise the count to 2.
    mgr.SetCameraVisible(true);
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.At(0), &cam);
    EXPECT_TRUE(cam.GetObject().ActiveSelf());
    eng::ui::Canvas& canvas = *mgr.ScreenSpace_OverlayCanvas.Get();
    // The overlay canvas is drawn through the UI camera only while that camera is visible; hiding
    // it returns the canvas to Overlay mode.
    EXPECT_EQ(canvas.GetRenderMode(), eng::ui::Canvas::RenderMode::Camera);
    EXPECT_EQ(canvas.GetCamera(), &cam);

    mgr.SetCameraVisible(false);
    EXPECT_FALSE(stack.Contains(cam));
    EXPECT_FALSE(cam.GetObject().ActiveSelf());
    EXPECT_EQ(canvas.GetRenderMode(), eng::ui::Canvas::RenderMode::Overlay);
}

TEST_F(UICommonMgrTest, CameraIsAppendedAfterCamerasAlreadyInTheStack) {
    UICommonMgr& mgr = Build();
    eng::GameObject& other = world().CreateObject("Other");
    auto& otherCam = other.AddComponent<eng::ui::Camera>();
    // Takes index 0, so an appended UI camera must land at 1, while one inserted at the front
    // would be at 0.
    engine().MainCameraStack().Append(otherCam);
    mgr.SetCameraVisible(true);
    EXPECT_EQ(engine().MainCameraStack().IndexOf(*mgr.UICamera.Get()), 1);
}

TEST_F(UICommonMgrTest, RegistersItselfAndSurvivesSceneReplacement) {
    UICommonMgr& mgr = Build();
    EXPECT_EQ(UICommonMgr::Instance, &mgr);
    world().ReplaceScenes("Next");
    Step(2);
    // Stops the test on failure, because mgr would then refer to a destroyed object below.
    ASSERT_EQ(UICommonMgr::Instance, &mgr);
    mgr.StartLoading();
    EXPECT_TRUE(mgr.GlobalLoadingGO.Get()->ActiveSelf());
}

TEST_F(UICommonMgrTest, FrameCounterShowsFramesOfTheLastFullSecond) {
    // Four frames of 0.25 s make one second. 0.25 is exact in binary, so the sum reaches 1.0 on
    // the fourth frame with no rounding drift.
    Reset(eng::PlatformProfile::Android, 0.25);
    UICommonMgr& mgr = Build(true);
    eng::ui::Label& text = *mgr.TextShowFPS.Get();
    for (int frame = 1; frame <= 3; ++frame) {
        Step();
        EXPECT_EQ(text.Text(), "0") << "frame " << frame;
    }
    Step();
    EXPECT_EQ(text.Text(), "4");
    EXPECT_EQ(mgr.FrameCountSoFar(), 0);
    EXPECT_DOUBLE_EQ(mgr.AccumulatedTime(), 0.0);
    // Now 0.75 s into the next second: the text still holds the last full second's 4, not the
    // running count of 3.
    Step(3);
    EXPECT_EQ(text.Text(), "4");
}

TEST_F(UICommonMgrTest, FrameCounterOffLeavesTheTextAlone) {
    UICommonMgr& mgr = Build(false);
    mgr.TextShowFPS.Get()->SetText("57");
    StepSeconds(2.0);
    EXPECT_EQ(mgr.TextShowFPS.Get()->Text(), "57");
    // Zero shows that frames are not even counted, rather than counted but not displayed.
    EXPECT_EQ(mgr.FrameCountSoFar(), 0);
}

TEST_F(UICommonMgrTest, HealthyNoticeStaysForThePlatformsTime) {
    struct Case {
        eng::PlatformProfile platform;
        double seconds;  // negative: hidden within creation
    };
    const Case cases[] = {
        {eng::PlatformProfile::Android, 3.0},        {eng::PlatformProfile::IPhone, 3.0},
        {eng::PlatformProfile::WindowsEditor, 2.0},  {eng::PlatformProfile::Browser, 5.0},
        {eng::PlatformProfile::WindowsPlayer, -1.0}, {eng::PlatformProfile::MacEditor, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(eng::PlatformProfileName(c.platform)));
        // The platform is an engine option, so each case needs a new engine and a new overlay.
        Reset(c.platform, 0.1);
        UICommonMgr& mgr = Build();
        eng::GameObject& notice = *mgr.HealthyGameAdv.Get();
        if (c.seconds < 0) {
            EXPECT_FALSE(notice.ActiveSelf());
            continue;
        }
        EXPECT_TRUE(notice.ActiveSelf());
        // 0.1 s frames: still shown a frame before the wait ends, hidden just after.
        Step(static_cast<int>(c.seconds * 10 + 0.5) - 1);
        EXPECT_TRUE(notice.ActiveSelf());
        // For a 3 s wait the step above ran 30 - 1 = 29 frames, or 2.9 s. Two more make 3.1 s,
        // which leaves room for sums of 0.1 that fall just short of 3.
        Step(2);
        EXPECT_FALSE(notice.ActiveSelf());
    }
}

TEST_F(UICommonMgrTest, HealthyNoticeWaitsInScaledTime) {
    UICommonMgr& mgr = Build();
    clock().SetTimeScale(0.0);
    // Longer than the 3 s the notice stays, so a wait in unscaled time would have hidden it here.
    StepSeconds(4.0);
    EXPECT_TRUE(mgr.HealthyGameAdv.Get()->ActiveSelf());
    clock().SetTimeScale(1.0);
    StepSeconds(3.2);
    EXPECT_FALSE(mgr.HealthyGameAdv.Get()->ActiveSelf());
}

TEST_F(UICommonMgrTest, BackgroundCameraMovesToTheFrontOnce) {
    Build();
    auto& stack = engine().MainCameraStack();
    auto& a = world().CreateObject("A").AddComponent<eng::ui::Camera>();
    auto& bg = world().CreateObject("BG").AddComponent<eng::ui::Camera>();
    stack.Append(a);
    stack.Append(bg);
    auto& mover = world().CreateObject("Mover").AddComponent<UIBGCamera>();
    mover.bgCamera = &bg;
    Step();
    EXPECT_EQ(stack.Cameras(), (std::vector<eng::ui::Camera*>{&bg, &a}));
    EXPECT_EQ(mover.TheMainCamera(), mainCamera->GetComponent<eng::ui::Camera>());
    // Recorded: later frames leave the stack as it is.
    stack.Remove(bg);
    // Puts bg last again by hand; a mover that acted on every frame would bring it back to the
    // front.
    stack.Append(bg);
    Step(3);
    EXPECT_EQ(stack.Cameras(), (std::vector<eng::ui::Camera*>{&a, &bg}));
}

TEST_F(UICommonMgrTest, BackgroundCameraWaitsForAMainCamera) {
    Build();
    // An inactive main camera counts as none, so the mover must leave the stack alone and try
    // again on later frames.
    mainCamera->SetActive(false);
    auto& stack = engine().MainCameraStack();
    auto& a = world().CreateObject("A").AddComponent<eng::ui::Camera>();
    auto& bg = world().CreateObject("BG").AddComponent<eng::ui::Camera>();
    // Only a is appended here. Since bg still ends up in front, the mover also inserts a camera
    // that was not in the stack before.
    stack.Append(a);
    auto& mover = world().CreateObject("Mover").AddComponent<UIBGCamera>();
    mover.bgCamera = &bg;
    Step(2);
    EXPECT_EQ(stack.Cameras(), (std::vector<eng::ui::Camera*>{&a}));
    mainCamera->SetActive(true);
    Step();
    EXPECT_EQ(stack.Cameras(), (std::vector<eng::ui::Camera*>{&bg, &a}));
}

TEST_F(UICommonMgrTest, TestCameraOrderMovesWithinTheStackAndStopsAtBothEnds) {
    Build();
    auto& stack = engine().MainCameraStack();
    auto& a = world().CreateObject("A").AddComponent<eng::ui::Camera>();
    auto& b = world().CreateObject("B").AddComponent<eng::ui::Camera>();
    auto& moved = world().CreateObject("Moved").AddComponent<eng::ui::Camera>();
    stack.Append(a);
    stack.Append(b);
    auto& order = world().CreateObject("Order").AddComponent<TestCameraOrder>();
    order.needChangeCamera = &moved;
    Step();

    enum class Op { Init, Add, Sub };
    struct Case {
        Op op;
        int index;  // of the moved camera afterwards; -1: not in the stack
    };
    // Without OnInit the camera is not in the stack and nothing moves.
    const Case cases[] = {
        {Op::Add, -1}, {Op::Sub, -1}, {Op::Init, 2}, {Op::Init, 2}, {Op::Add, 2},
        {Op::Sub, 1},  {Op::Sub, 0},  {Op::Sub, 0},  {Op::Add, 1},
    };
    // The cases form one sequence, each starting from the stack the previous one left. The first
    // Init gives a, b, moved; the second adds no duplicate, and Add at the end changes nothing.
    // Two Subs bring the camera to index 1 and then 0, the third stops at the front, and the last
    // Add returns it to 1.
    int step = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(step++);
        if (c.op == Op::Init)
            order.OnInit();
        else if (c.op == Op::Add)
            order.OnAdd();
        else
            order.OnSub();
        EXPECT_EQ(stack.IndexOf(moved), c.index);
        EXPECT_EQ(stack.Count(), c.index < 0 ? 2 : 3);
    }
}

TEST_F(UICommonMgrTest, ACloneOfTheOverlayPointsAtItsOwnParts) {
    UICommonMgr& mgr = Build();
    // Build registers only the engine's UI types. The overlay's own component types are registered
    // before Instantiate so that their fields and references can be carried over to the copy.
    RegisterUICommonTypes(engine().Types());
    mgr.MShowFps = true;
    eng::GameObject* clone = eng::Instantiate(mgr.GetObject());
    for (const auto& m : logs().messages)
        if (m.type == eng::LogType::Error)
            ADD_FAILURE() << m.text;
    ASSERT_NE(clone, nullptr);
    auto* copy = clone->GetComponent<UICommonMgr>();
    ASSERT_NE(copy, nullptr);
    // The clone wakes after the original, and the latest manager to wake takes over Instance.
    EXPECT_EQ(UICommonMgr::Instance, copy);
    EXPECT_TRUE(copy->MShowFps);
    // Component references are turned into their objects so that one loop can check them all. A
    // lost reference stays null for the ASSERT below to report, instead of being dereferenced
    // here.
    const eng::GameObject* parts[] = {
        copy->UIBG.Get(),
        copy->UICamera.Get() ? &copy->UICamera.Get()->GetObject() : nullptr,
        copy->GlobalLoadingGO.Get(),
        copy->ProgRoot.Get(),
        copy->HealthyGameAdv.Get(),
        copy->TxtLoadingTip.Get() ? &copy->TxtLoadingTip.Get()->GetObject() : nullptr,
        copy->ImgLoadingProg.Get() ? &copy->ImgLoadingProg.Get()->GetObject() : nullptr,
        copy->TextShowFPS.Get() ? &copy->TextShowFPS.Get()->GetObject() : nullptr,
        copy->ScreenSpace_OverlayCanvas.Get() ? &copy->ScreenSpace_OverlayCanvas.Get()->GetObject()
                                              : nullptr,
    };
    for (const eng::GameObject* part : parts) {
        ASSERT_NE(part, nullptr);
        // Climbs to the topmost parent. A reference still aimed at the original overlay would end
        // at the original's root, not at the clone.
        const eng::Transform* t = &part->GetTransform();
        while (t->Parent())
            t = t->Parent();
        EXPECT_EQ(&t->GetObject(), clone) << part->Name();
    }
}
