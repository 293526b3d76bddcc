/*
 * Covers the screen with a mask texture that has a hole over the step's target, and reports when
 * the player has done the step. Initialize stores the step, builds the texture, draws the hole,
 * places the tip and attaches listeners to the target. OnFrame then has Refresh redraw the hole
 * after a resize and during the first seconds. The hole's rectangle and rotation serve both
 * drawing and hit tests, so the visible opening and the one that lets the pointer through agree.
 * Whichever listener fires first ends the step through Complete.
 */
#include "Hotfix/Guide/GuideMask.h"

#include <algorithm>
#include <cstring>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Guide/GuideMaskDrawing.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/assets/object_tree.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/tasks/task.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"

namespace Marrowfen::Quillory {

namespace {

constexpr float kFollowSeconds = 2.f;
constexpr int kRefreshEveryFrames = 10;

}  // namespace

void GuideMask::OnWake() {
    if (!maskImage)
        maskImage = eng::Ref<eng::ui::RawImage>(GetObject().GetComponent<eng::ui::RawImage>());
    // Until a step is set up the overlay shows nothing and catches nothing.
    if (eng::ui::RawImage* image = maskImage.Get())
        image->SetHitTarget(false);
}

void GuideMask::Initialize(const GuideStep& step, std::function<void()> onCompleted) {
    eng::ui::RawImage* image = maskImage.Get();
    // A step that cannot be shown must not lock the screen, so the overlay is hidden and lets the
    // pointer through. The callback is not stored, so such a step never advances by itself.
    if (step.targetRect.Get() == nullptr || image == nullptr) {
        eng::LogError("引导步骤或目标UI未配置！");
        if (image != nullptr) {
            image->SetHitTarget(false);
            image->SetEnabled(false);
        }
        return;
    }
    // The old listeners are found through targetButton_ and mInputField, which ListenToTarget
    // overwrites, so they have to go before the new step is attached.
    StopListening();
    currentStep = step;
    onStepCompleted = std::move(onCompleted);
    completed_ = false;
    auto* box = GetObject().GetComponent<eng::ui::RectBox>();
    eng::ui::Canvas* canvas = box ? box->OwningCanvas() : nullptr;
    maskCanvas = eng::Ref<eng::ui::Canvas>(canvas);
    uiCamera = eng::Ref<eng::ui::Camera>(canvas ? canvas->EventCamera() : nullptr);
    GetObject().GetTransform().SetAsLastSibling();
    image->SetEnabled(true);
    image->SetHitTarget(true);
    image->SetColor(eng::Color::White());
    DestroyDecorations();
    // Stretched over the full-screen canvas with no offsets, so texel (x, y) lies under screen
    // pixel (x, y).
    if (box != nullptr)
        box->StretchOverParent();
    const glm::ivec2 screen = eng::ui::ScreenSize();
    // Must come before the hole is drawn, because it creates the texture and sets the screen size
    // that the drawing uses.
    MakeTexture(screen.x, screen.y);
    ComputeHole();
    GuideMaskDrawing::DrawHole(maskTexture->PixelData(), screenWidth, screenHeight,
                               screenHighlightRect, currentStep.highlightRotation, highlightColor);
    maskTexture->Apply();
    if (!currentStep.tipText.empty() && tipTextTemplate) {
        eng::GameObject* tip =
            eng::Instantiate(*tipTextTemplate.Get(), &GetObject().GetTransform());
        if (tip != nullptr) {
            tip->SetActive(true);
            tipText = eng::Ref<eng::GameObject>(tip);
            // With the pivot in the middle, the position PlaceTip sets is the centre of the tip.
            if (auto* tipBox = tip->GetComponent<eng::ui::RectBox>())
                tipBox->SetPivot({0.5f, 0.5f});
            eng::ui::Label* label = tip->GetComponentInChildren<eng::ui::Label>();
            tipLabel_ = eng::Ref<eng::ui::Label>(label);
            if (label != nullptr)
                label->SetText(GameDataMgr::Instance().GetCurLanguageText(currentStep.tipText));
            PlaceTip();
        }
    }
    ListenToTarget();
    // Set last, so that on a fresh overlay frames, refreshes and hits are ignored until everything
    // they use exists.
    setUp_ = true;
}

// Keeps a copy of the plain mask without a hole in fullScreenPixels, from which Refresh restores
// the texture. The pixels are not applied here: Initialize and Refresh draw the hole first and
// then call Apply.
void GuideMask::MakeTexture(int width, int height) {
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
    // Four bytes per pixel: 1920 by 1080 gives 2,073,600 pixels and 8,294,400 bytes. The cast
    // comes before the product so that it is computed in size_t rather than int.
    const std::size_t pixels = static_cast<std::size_t>(screenWidth) * screenHeight;
    fullScreenPixels.resize(pixels * 4);
    GuideMaskDrawing::Fill(fullScreenPixels.data(), pixels, maskColor);
    maskTexture = std::make_shared<eng::ui::CpuTexture>("GuideMask", screenWidth, screenHeight);
    maskTexture->SetPointFilter(true);
    std::memcpy(maskTexture->PixelData(), fullScreenPixels.data(), fullScreenPixels.size());
    if (eng::ui::RawImage* image = maskImage.Get())
        image->SetTexture(maskTexture);
}

void GuideMask::ComputeHole() {
    eng::ui::RectBox* target = currentStep.targetRect.Get();
    // If the target is gone, the last rectangle stays in force.
    if (target == nullptr)
        return;
    const auto corners = target->WorldCorners();
    const eng::ui::Camera* camera = uiCamera.Get();
    std::array<glm::vec2, 4> screen{};
    for (int i = 0; i < 4; ++i)
        screen[i] = eng::ui::WorldToScreenPoint(camera, corners[i]);
    screenHighlightRect = GuideMaskDrawing::HoleAround(screen, currentStep.highlightOffset);
}

void GuideMask::PlaceTip() {
    eng::GameObject* tip = tipText.Get();
    eng::ui::RawImage* image = maskImage.Get();
    if (tip == nullptr || image == nullptr)
        return;
    auto* tipBox = tip->GetComponent<eng::ui::RectBox>();
    auto* imageBox = image->GetObject().GetComponent<eng::ui::RectBox>();
    if (tipBox == nullptr || imageBox == nullptr)
        return;
    // The tip point is in screen pixels, while the anchored position is local to the parent, so it
    // is converted through the mask image's rectangle before the step's own offset is added.
    const glm::vec2 point =
        GuideMaskDrawing::TipPoint(screenHighlightRect, screenWidth, screenHeight);
    glm::vec2 local{0.f};
    eng::ui::ScreenToLocalPointInRectangle(*imageBox, point, uiCamera.Get(), local);
    tipBox->SetAnchoredPosition(local + currentStep.tipPositionOffset);
}

void GuideMask::Refresh() {
    if (!setUp_ || currentStep.targetRect.Get() == nullptr || !maskTexture)
        return;
    // Restoring the plain mask wipes the previous hole; without it a moving target would leave a
    // trail of openings.
    std::memcpy(maskTexture->PixelData(), fullScreenPixels.data(), fullScreenPixels.size());
    ComputeHole();
    GuideMaskDrawing::DrawHole(maskTexture->PixelData(), screenWidth, screenHeight,
                               screenHighlightRect, currentStep.highlightRotation, highlightColor);
    maskTexture->Apply();
    PlaceTip();
}

namespace {

// A refresh one frame after it was asked for; nothing once the overlay is gone.
eng::Task<> RefreshNextFrame(eng::Ref<GuideMask> mask, std::function<void(GuideMask&)> refresh,
                             eng::CancellationToken token) {
    co_await eng::NextFrame(token);
    if (GuideMask* live = mask.Get())
        refresh(*live);
}

}  // namespace

void GuideMask::OnFrame() {
    if (!setUp_)
        return;
    eng::Engine* engine = eng::Engine::Current();
    timeDelta += static_cast<float>(engine->Clock().DeltaTime());
    // A window resize: the texture follows the screen, and the hole is drawn again once the
    // canvas has been laid out at the new size, so it stays on its target.
    const glm::ivec2 screen = eng::ui::ScreenSize();
    const bool resized = screen.x != screenWidth || screen.y != screenHeight;
    if (resized)
        MakeTexture(screen.x, screen.y);
    // The target may still be moving just after the step appears, so the hole follows it for two
    // seconds on every tenth frame. At 60 frames a second that is about 12 redraws.
    const bool following =
        timeDelta < kFollowSeconds && engine->Clock().FrameCount() % kRefreshEveryFrames == 0;
    if (resized || following)
        RefreshNextFrame(
            eng::Ref<GuideMask>(this), [](GuideMask& m) { m.Refresh(); }, DestroyToken())
            .Forget();
}

// True means the overlay takes the pointer. Inside the hole it answers false, so the press goes
// through to the target below, and before set-up it catches nothing.
bool GuideMask::IsRaycastLocationValid(glm::vec2 screenPoint,
                                       const eng::ui::Camera* /*camera*/) const {
    if (!setUp_)
        return false;
    return !GuideMaskDrawing::InHole(screenPoint, screenHighlightRect,
                                     currentStep.highlightRotation);
}

void GuideMask::OnPointerDown(eng::ui::PointerEventData& e) {
    isPointerOverHighlightArea = setUp_ && GuideMaskDrawing::InHole(e.position, screenHighlightRect,
                                                                    currentStep.highlightRotation);
}

void GuideMask::OnPointerClick(eng::ui::PointerEventData& /*e*/) {
    if (!setUp_)
        return;
    // Judged by where the pointer went down, as noted in OnPointerDown, not by where it was
    // released. A press outside the hole brings up a hint and leaves the step open.
    if (!isPointerOverHighlightArea) {
        eng::LogInfo("请点击高亮区域完成引导");
        UIEventDefine::ShowTipMsg::SendEventMessage("请按指引操作完成引导", true, false);
        return;
    }
    if (currentStep.needClickToContinue)
        Complete();
}

void GuideMask::ListenToTarget() {
    // The target is used without a check, so this may only be called after Initialize has found it
    // present.
    eng::GameObject& target = currentStep.targetRect.Get()->GetObject();
    if (auto* button = target.GetComponent<eng::ui::Button>()) {
        targetButton_ = eng::Ref<eng::ui::Button>(button);
        button->OnClick().Add(
            eng::Delegate<void()>(this, "GuideMask.Click", [this] { Complete(); }));
    }
    if (auto* field = target.GetComponent<eng::ui::InputField>()) {
        mInputField = eng::Ref<eng::ui::InputField>(field);
        field->OnEndEdit().Add(eng::Delegate<void(const std::string&)>(
            this, "GuideMask.EndEdit", [this](const std::string& text) {
                if (!text.empty())
                    Complete();
            }));
        field->OnValueChanged().Add(eng::Delegate<void(const std::string&)>(
            this, "GuideMask.ValueChanged", [this](const std::string& text) {
                // While the field has focus each keystroke lands here and must not end the step;
                // the end of editing does that. This covers text that arrives without focus.
                eng::ui::InputField* live = mInputField.Get();
                if (!text.empty() && live != nullptr && !live->IsFocused())
                    Complete();
            }));
    }
}

// The step's listeners end with it, so a later use of an earlier target advances nothing.
void GuideMask::StopListening() {
    // The delegates given to Remove have empty bodies, so the match rests on the owner and the
    // name. These names must stay equal to those in ListenToTarget.
    if (eng::ui::Button* button = targetButton_.Get())
        button->OnClick().Remove(eng::Delegate<void()>(this, "GuideMask.Click", [] {}));
    if (eng::ui::InputField* field = mInputField.Get()) {
        field->OnEndEdit().Remove(
            eng::Delegate<void(const std::string&)>(this, "GuideMask.EndEdit", [](auto&) {}));
        field->OnValueChanged().Remove(
            eng::Delegate<void(const std::string&)>(this, "GuideMask.ValueChanged", [](auto&) {}));
    }
    targetButton_ = {};
    mInputField = {};
}

void GuideMask::Complete() {
    // One action can fire several listeners, for example an edit's end and a value change. The
    // flag lets only the first advance the guide, so no step is skipped.
    if (completed_)
        return;
    completed_ = true;
    StopListening();
    // Called through a local copy, because the callback leads the manager to destroy this overlay
    // and OnDestroyed empties onStepCompleted. The copy keeps the running function alive.
    if (auto callback = onStepCompleted)
        callback();
}

void GuideMask::DestroyDecorations() {
    maskTexture.reset();
    if (eng::GameObject* tip = tipText.Get())
        eng::Destroy(*tip);
    tipText = {};
    tipLabel_ = {};
    if (eng::ui::Image* finger = fingerGuide.Get())
        eng::Destroy(finger->GetObject());
    fingerGuide = {};
}

void GuideMask::OnDestroyed() {
    StopListening();
    DestroyDecorations();
    if (eng::ui::RawImage* image = maskImage.Get())
        image->SetTexture(nullptr);
    // Swapping with an empty vector releases the screen-sized buffer, whereas clear() would keep
    // its capacity.
    std::vector<std::uint8_t>().swap(fullScreenPixels);
    onStepCompleted = nullptr;
}

}  // namespace Marrowfen::Quillory
