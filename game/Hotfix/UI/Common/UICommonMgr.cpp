/*
 * Runs the shared overlay: loading progress, a notice shown at start, a frame counter and the
 * camera of the user interface. UICommonMgr publishes itself through Instance and fills
 * UICameraHooks, by which UIMgr gets that camera and switches it. SetCameraVisible keeps the
 * overlay canvas's render mode and the main camera stack in step. The two smaller components at
 * the end work on the order of that same stack.
 */
#include "Hotfix/UI/Common/UICommonMgr.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Hotfix/UI/Base/UIMgr.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace {
// Silent when there is no engine or the build is not a development one.
void DevLog(const std::string& text) {
    eng::Engine* e = eng::Engine::Current();
    if (e && e->Device().IsDevelopmentBuild())
        eng::LogInfo(text);
}

void SetActiveIfSet(const eng::Ref<eng::GameObject>& object, bool active) {
    if (eng::GameObject* o = object.Get())
        o->SetActive(active);
}
}  // namespace

// A negative result means no wait at all, which OnWake tests for.
double UICommonMgr::HealthyNoticeSeconds(eng::PlatformProfile platform) {
    switch (platform) {
        case eng::PlatformProfile::WindowsEditor:
            return 2.0;
        case eng::PlatformProfile::Android:
        case eng::PlatformProfile::IPhone:
            return 3.0;
        case eng::PlatformProfile::Browser:
            return 5.0;
        default:
            return -1.0;
    }
}

void UICommonMgr::OnWake() {
    Instance = this;
    eng::MarkSurvivor(GetObject());
    // The screen managers reach the camera through the last manager created.
    Marrowfen::Quillory::UICameraHooks::camera = [] {
        // Instance is read at call time rather than captured, so the hook answers null once the
        // manager is destroyed and follows a newer one.
        return Instance ? Instance->UICamera.Get() : nullptr;
    };
    Marrowfen::Quillory::UICameraHooks::setCameraVisible = [](bool visible) {
        if (Instance)
            Instance->SetCameraVisible(visible);
    };

    eng::Engine* e = eng::Engine::Current();
    // Without an engine the platform counts as Android, so the notice stays for 3 seconds.
    const eng::PlatformProfile platform =
        e ? e->Device().Platform() : eng::PlatformProfile::Android;
    DevLog(fmt::format("UICommonMgr: platform {}", eng::PlatformProfileName(platform)));
    SetActiveIfSet(HealthyGameAdv, true);
    const double wait = HealthyNoticeSeconds(platform);
    if (wait < 0.0) {
        // No wait on this platform: hidden again before any frame is drawn.
        SetActiveIfSet(HealthyGameAdv, false);
        return;
    }
    StartRoutine(HideHealthyNoticeAfter(wait));
}

eng::Routine UICommonMgr::HideHealthyNoticeAfter(double seconds) {
    co_await eng::routine::Seconds(seconds);
    SetActiveIfSet(HealthyGameAdv, false);
}

void UICommonMgr::OnDestroyed() {
    if (Instance == this)
        Instance = nullptr;
}

// Counts frames until at least one second has passed, then shows that count until the next. Frames
// of 0.4 s reach 1.2 s after three, so 3 is shown and the extra 0.2 s is dropped.
void UICommonMgr::OnFrame() {
    if (!MShowFps)
        return;
    eng::Engine* e = eng::Engine::Current();
    if (!e)
        return;
    mMoveCheckDeltaTime += e->Clock().DeltaTime();
    ++frameCount;
    if (mMoveCheckDeltaTime >= 1.0) {
        nowFrameCount_ = frameCount;
        frameCount = 0;
        mMoveCheckDeltaTime = 0.0;
    }
    if (eng::ui::Label* t = TextShowFPS.Get())
        t->SetText(std::to_string(nowFrameCount_));
}

void UICommonMgr::ResetProgress() {
    if (eng::ui::Label* t = TxtLoadingTip.Get())
        t->SetText("0%");
    if (eng::ui::Image* i = ImgLoadingProg.Get())
        i->SetFillAmount(0.f);
}

// Also shows the background, which EndLoading leaves on; hiding it takes a separate
// ShowUIBG(false).
void UICommonMgr::StartLoading() {
    ShowUIBG(true);
    SetActiveIfSet(GlobalLoadingGO, true);
    SetActiveIfSet(ProgRoot, true);
    ResetProgress();
}

// Out-of-range values are clamped, so 1.7 reads 100%, while 0.125 becomes 12.5 and shows as 13%.
// With either widget missing neither is touched, which keeps text and bar in agreement.
void UICommonMgr::UpdateProg(float progress) {
    // NaN counts as no progress rather than reaching the text as "nan%".
    const float p = std::isnan(progress) ? 0.f : std::clamp(progress, 0.f, 1.f);
    eng::ui::Label* text = TxtLoadingTip.Get();
    eng::ui::Image* fill = ImgLoadingProg.Get();
    if (!text || !fill)
        return;
    // Half away from zero, as the percentage format rounds.
    const long percent = std::lround(static_cast<double>(p) * 100.0);
    text->SetText(fmt::format("{}%", percent));
    fill->SetFillAmount(p);
}

void UICommonMgr::EndLoading() {
    SetActiveIfSet(GlobalLoadingGO, false);
    SetActiveIfSet(ProgRoot, false);
    ResetProgress();
}

void UICommonMgr::ShowUIBG(bool show) {
    SetActiveIfSet(UIBG, show);
}

void UICommonMgr::SetCameraVisible(bool visible) {
    eng::Engine* e = eng::Engine::Current();
    DevLog(fmt::format("UICommonMgr.SetCameraVisible time {:.3f} frame {} visible {}",
                       e ? e->Clock().Time() : 0.0, e ? e->Clock().FrameCount() : 0,
                       visible ? "True" : "False"));
    eng::ui::Camera* camera = UICamera.Get();
    if (camera)
        camera->GetObject().SetActive(visible);
    eng::ui::Canvas* canvas = ScreenSpace_OverlayCanvas.Get();
    eng::ui::CameraStack* stack = e ? &e->MainCameraStack() : nullptr;
    if (visible) {
        if (canvas) {
            canvas->SetRenderMode(eng::ui::Canvas::RenderMode::Camera);
            canvas->SetCamera(camera);
        }
        // Checked first so that showing the camera twice does not list it twice.
        if (camera && stack && !stack->Contains(*camera))
            stack->Append(*camera);
    } else {
        if (canvas)
            canvas->SetRenderMode(eng::ui::Canvas::RenderMode::Overlay);
        if (camera && stack)
            stack->Remove(*camera);
    }
}

// Tries each frame until a current camera exists, then acts once. The background camera is removed
// before it is inserted at 0, so it ends up first and is not listed twice.
void UIBGCamera::OnFrame() {
    if (recorded_)
        return;
    eng::ui::Camera* current = eng::ui::Camera::Current();
    if (!current)
        return;
    recorded_ = true;
    theMainCamera = current;
    if (eng::ui::Camera* bg = bgCamera.Get()) {
        eng::ui::CameraStack& stack = eng::Engine::Current()->MainCameraStack();
        stack.Remove(*bg);
        stack.Insert(0, *bg);
    }
}

void TestCameraOrder::OnFirstFrame() {
    stack_ = &eng::Engine::Current()->MainCameraStack();
}

void TestCameraOrder::OnInit() {
    eng::ui::Camera* camera = needChangeCamera.Get();
    if (!stack_ || !camera)
        return;
    if (!stack_->Contains(*camera))
        stack_->Append(*camera);
}

void TestCameraOrder::OnAdd() {
    Move(1);
}

void TestCameraOrder::OnSub() {
    Move(-1);
}

// With three cameras, index 1 moved by 1 gives target 2; the removal leaves two, and inserting at
// 2 puts it last. Index 2 moved by 1 gives 3, equal to the count, and is refused.
void TestCameraOrder::Move(int by) {
    eng::ui::Camera* camera = needChangeCamera.Get();
    if (!stack_ || !camera || !stack_->Contains(*camera))
        return;
    const int index = stack_->IndexOf(*camera);
    const int target = index + by;
    // Moving past either end would take it out of the stack; it stays where it is.
    if (target < 0 || target >= stack_->Count())
        return;
    stack_->Remove(*camera);
    stack_->Insert(target, *camera);
}
