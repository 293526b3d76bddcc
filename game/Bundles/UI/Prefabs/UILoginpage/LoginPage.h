#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace eng::ui {
class Button;
class Label;
class Toggle;
}  // namespace eng::ui

namespace Marrowfen::Quillory {

// The start page of the boot scene: the privacy-consent panel until the player agrees, then the
// start panel whose start button lets the start-up sequence go on and removes the page. Every
// consent widget is optional, so a page without them is a plain start page.
class LoginPage : public eng::Component {
public:
    eng::Ref<eng::ui::Button> ButStartGame;
    eng::Ref<eng::ui::Button> ButHint;
    eng::Ref<eng::ui::Button> BtnExit;
    eng::Ref<eng::GameObject> NegoLoginPage;
    eng::Ref<eng::GameObject> NegoPrompt;
    eng::Ref<eng::GameObject> NegoPolicy;
    eng::Ref<eng::ui::Button> BtnPolicyAgree;
    eng::Ref<eng::ui::Button> BtnPolicyDisagree;
    eng::Ref<eng::ui::Toggle> TogglePolicyConsent;
    eng::Ref<eng::ui::Label> TextPolicyPrefix;
    eng::Ref<eng::ui::Button> BtnPolicyLink;

    void OnWake() override;
    void OnDestroyed() override;

    void onButStartGameClicked();
    void onButHintClicked();
    void onBtnExitClicked();
    void onBtnPolicyAgreeClicked();
    void onBtnPolicyDisagreeClicked();
    void onPolicyToggleValueChanged(bool isOn);
    void onPolicyPrefixClicked();
    void onPolicyOpenLinkClicked();

    void ProceedLogin();

private:
    void BindPolicyToggle();
    void BindPolicyPrefixToggleClick(eng::ui::Label& text);
    void UpdatePolicyAgreeInteractable();
    void RefreshPrivacyView();

    // The button the prefix text got (found or added), so its handler can be removed.
    eng::Ref<eng::ui::Button> prefixButton_;
};

}  // namespace Marrowfen::Quillory
