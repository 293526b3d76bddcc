#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

#include "Hotfix/UI/Base/UIEventDefine.h"

// One floating tip: text on a background sized to it, closed after 2 s of game time or by a tap.
class FloatingTip : public eng::Component {
public:
    static constexpr double kAutoCloseSeconds = 2.0;

    void OnWake() override;
    void OnEnabled() override;
    void OnDestroyed() override;

    // canvasHeight is accepted and not used.
    void Initialize(const std::string& message, float canvasHeight, bool isAudio);
    void CloseImmediately();

    eng::ui::Label* MessageText() const { return messageText.Get(); }
    eng::ui::Image* BackgroundImage() const { return backgroundImage.Get(); }
    eng::ui::Button* FullScreenButton() const { return fullScreenButton.Get(); }

private:
    void CancelPendingClose();

    eng::Ref<eng::ui::Label> messageText;
    eng::Ref<eng::ui::Image> backgroundImage;
    eng::Ref<eng::ui::Button> fullScreenButton;
    eng::ui::UiEvent<>::Listener closeListener_;
    std::optional<eng::CancellationSource> cancelCts;
};

// Turns tip messages into one FloatingTip at a time, under its own object.
class TipsManager : public eng::Component {
public:
    static inline TipsManager* Instance = nullptr;

    // Objects cloned for each tip; the first is required, the second is used for IsTwo.
    eng::Ref<eng::GameObject> tipPrefab;
    eng::Ref<eng::GameObject> tipPrefabTwo;
    float spacing = 80.f;

    void OnWake() override;
    void OnDestroyed() override;

    void OnShowTip(const Marrowfen::Quillory::UIEventDefine::ShowTipMsg& message);
    float CanvasHeight() const { return canvasHeight; }
    std::size_t ListenerCount() const { return mEventGroup ? mEventGroup->Count() : 0; }

private:
    float canvasHeight = 0.f;
    std::unique_ptr<eng::ListenerGroup> mEventGroup;
};
