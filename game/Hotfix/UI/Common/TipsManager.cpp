/*
 * Shows short messages one at a time as clones of a template. TipsManager translates the text of a
 * tip message and creates the clone; FloatingTip then sizes it and closes it after a wait or on a
 * tap. Both ways of closing end in CloseImmediately, which cancels the wait and destroys the
 * object.
 */
#include "Hotfix/UI/Common/TipsManager.h"

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/UIChangeCounters.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/assets/object_tree.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/tasks/task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_box.h"

namespace {
// Holds the tip weakly: the tip may be gone by the time the wait ends.
eng::Task<> AutoClose(eng::Ref<FloatingTip> tip, eng::CancellationToken token) {
    // Cancellation comes back as true instead of an exception; it means the tip has closed or
    // Initialize has started a new wait.
    const bool cancelled =
        co_await eng::Delay(FloatingTip::kAutoCloseSeconds, token).SuppressCancellation();
    if (cancelled)
        co_return;
    if (FloatingTip* t = tip.Get())
        t->CloseImmediately();
}
}  // namespace

void FloatingTip::OnWake() {
    Marrowfen::Quillory::NoteTipsChanged();
    eng::GameObject& self = GetObject();
    messageText = self.GetComponentInChildren<eng::ui::Label>(true);
    backgroundImage = self.GetComponent<eng::ui::Image>();
    fullScreenButton = self.GetComponentInChildren<eng::ui::Button>(true);
    // One listener is kept for the life of the tip, so that what Initialize adds can later be
    // removed from the button.
    closeListener_ =
        eng::ui::UiEvent<>::Listener(this, "CloseImmediately", [this] { CloseImmediately(); });
}

void FloatingTip::OnEnabled() {
    Marrowfen::Quillory::NoteTipsChanged();
}

// The text is set before it is measured: a preferred width of 180 gives a background of 200 by 50.
// A further call ends the earlier wait and starts a full one.
void FloatingTip::Initialize(const std::string& message, float /*canvasHeight*/, bool isAudio) {
    if (isAudio) {
        if (auto* audio = Marrowfen::Quillory::GameAudioMgr::Instance)
            audio->PlayUIAudio("error_popup_001", 0, 1.f);
    }
    eng::ui::Label* text = messageText.Get();
    if (text)
        text->SetText(message);
    if (eng::ui::Image* bg = backgroundImage.Get(); bg && text)
        eng::ui::BoxOf(bg->GetObject()).SetSizeDelta({text->PreferredWidth() + 20.f, 50.f});

    CancelPendingClose();
    cancelCts.emplace();

    if (eng::ui::Button* button = fullScreenButton.Get()) {
        // Handlers already on the button go, so a second Initialize does not leave the listener
        // there twice.
        button->OnClick().RemoveAll();
        button->OnClick().Add(closeListener_);
    }
    AutoClose(eng::Ref<FloatingTip>(this), cancelCts->Token()).Forget();
}

void FloatingTip::CancelPendingClose() {
    if (cancelCts && !cancelCts->IsDisposed())
        cancelCts->Cancel();
}

// A tap and the end of the wait can fall in the same frame; the second call finds the object
// pending and returns.
void FloatingTip::CloseImmediately() {
    if (IsPendingDestroy() || GetObject().IsPendingDestroy())
        return;
    CancelPendingClose();
    if (eng::ui::Button* button = fullScreenButton.Get())
        button->OnClick().Remove(closeListener_);
    eng::Destroy(GetObject());
}

// Repeats the cleanup for a tip destroyed without CloseImmediately, for example along with its
// parent.
void FloatingTip::OnDestroyed() {
    if (eng::ui::Button* button = fullScreenButton.Get())
        button->OnClick().Remove(closeListener_);
    CancelPendingClose();
    if (cancelCts)
        cancelCts->Dispose();
    cancelCts.reset();
}

void TipsManager::OnWake() {
    Instance = this;
    // The height of the enclosing canvas; kept for layouts that space tips by it.
    for (eng::Transform* t = &GetObject().GetTransform(); t; t = t->Parent()) {
        // The nearest canvas upwards counts, this object included; with none, the height stays 0.
        if (t->GetObject().GetComponent<eng::ui::Canvas>()) {
            canvasHeight = eng::ui::BoxOf(t->GetObject()).LocalRect().height;
            break;
        }
    }
    mEventGroup = std::make_unique<eng::ListenerGroup>();
    mEventGroup->Add<Marrowfen::Quillory::UIEventDefine::ShowTipMsg>(
        {this, "OnShowTip",
         [this](const Marrowfen::Quillory::UIEventDefine::ShowTipMsg& m) { OnShowTip(m); }});
}

void TipsManager::OnDestroyed() {
    if (mEventGroup)
        mEventGroup->RemoveAllListener();
    mEventGroup.reset();
    // A newer manager may have taken Instance already and must keep it.
    if (Instance == this)
        Instance = nullptr;
}

void TipsManager::OnShowTip(const Marrowfen::Quillory::UIEventDefine::ShowTipMsg& message) {
    eng::Transform& host = GetObject().GetTransform();
    // A tip is showing (or closing this frame): this one is dropped.
    if (host.ChildCount() > 0)
        return;
    const std::string text =
        Marrowfen::Quillory::GameDataMgr::Instance().GetCurLanguageText(message.MText);
    eng::GameObject* prefab = message.IsTwo ? tipPrefabTwo.Get() : tipPrefab.Get();
    if (!prefab) {
        eng::LogError(message.IsTwo ? "TipsManager: the second tip template is not set"
                                    : "TipsManager: the tip template is not set");
        return;
    }
    eng::GameObject* instance = eng::Instantiate(*prefab, &host);
    if (!instance)
        return;
    instance->SetActive(true);
    if (!instance->GetComponent<eng::ui::CanvasGroup>())
        instance->AddComponent<eng::ui::CanvasGroup>();
    // Initialize uses the references found in OnWake, so the component must have woken by then.
    FloatingTip& tip = instance->AddComponent<FloatingTip>();
    tip.Initialize(text, canvasHeight, message.IsAudio);
}
