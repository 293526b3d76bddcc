/*
 * Wires the page's buttons and toggle to handlers on waking, unhooks them on destruction, and
 * switches three panels between consent, start and prompt. The stored consent, not a field of the
 * page, decides between the consent and start panels, so it must be granted before the view is
 * refreshed. The consent toggle gates the agree button, and its prefix text acts as a second way
 * to flip it. Starting the game sets a static flag that outlives the page and then destroys the
 * page's object. Widgets are looked up through references and skipped when absent.
 */
#include "Bundles/UI/Prefabs/UILoginpage/LoginPage.h"

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"

namespace Marrowfen::Quillory {

namespace {

using Click = eng::ui::UiEvent<>::Listener;
using Change = eng::ui::UiEvent<bool>::Listener;

// Does nothing when the reference is empty, so callers can pass optional panels unchecked.
void SetShown(const eng::Ref<eng::GameObject>& panel, bool shown) {
    if (eng::GameObject* object = panel.Get())
        object->SetActive(shown);
}

}  // namespace

// Each listener added here or in the Bind methods needs a matching removal in OnDestroyed.
void LoginPage::OnWake() {
    // 1.
    if (auto* b = ButStartGame.Get())
        b->OnClick().Add(Click(ENG_METHOD(this, &LoginPage::onButStartGameClicked)));
    if (auto* b = ButHint.Get())
        b->OnClick().Add(Click(ENG_METHOD(this, &LoginPage::onButHintClicked)));
    if (auto* b = BtnExit.Get())
        b->OnClick().Add(Click(ENG_METHOD(this, &LoginPage::onBtnExitClicked)));
    if (auto* b = BtnPolicyAgree.Get())
        b->OnClick().Add(Click(ENG_METHOD(this, &LoginPage::onBtnPolicyAgreeClicked)));
    if (auto* b = BtnPolicyDisagree.Get())
        b->OnClick().Add(Click(ENG_METHOD(this, &LoginPage::onBtnPolicyDisagreeClicked)));
    // 2.
    if (auto* b = ButHint.Get())
        b->GetObject().SetActive(true);
    // 3.-5.
    BindPolicyToggle();
    RefreshPrivacyView();
    SetShown(NegoPrompt, false);
}

// The listeners are built again from the same object and method, which is what identifies them for
// removal. A handler added in OnWake but left out here could be called on a destroyed page.
void LoginPage::OnDestroyed() {
    if (auto* b = ButStartGame.Get())
        b->OnClick().Remove(Click(ENG_METHOD(this, &LoginPage::onButStartGameClicked)));
    if (auto* b = ButHint.Get())
        b->OnClick().Remove(Click(ENG_METHOD(this, &LoginPage::onButHintClicked)));
    if (auto* b = BtnExit.Get())
        b->OnClick().Remove(Click(ENG_METHOD(this, &LoginPage::onBtnExitClicked)));
    if (auto* b = BtnPolicyAgree.Get())
        b->OnClick().Remove(Click(ENG_METHOD(this, &LoginPage::onBtnPolicyAgreeClicked)));
    if (auto* b = BtnPolicyDisagree.Get())
        b->OnClick().Remove(Click(ENG_METHOD(this, &LoginPage::onBtnPolicyDisagreeClicked)));
    if (auto* t = TogglePolicyConsent.Get())
        t->OnValueChanged().Remove(
            Change(ENG_METHOD(this, &LoginPage::onPolicyToggleValueChanged)));
    if (auto* b = BtnPolicyLink.Get())
        b->OnClick().Remove(Click(ENG_METHOD(this, &LoginPage::onPolicyOpenLinkClicked)));
    if (auto* b = prefixButton_.Get())
        b->OnClick().Remove(Click(ENG_METHOD(this, &LoginPage::onPolicyPrefixClicked)));
}

void LoginPage::BindPolicyToggle() {
    if (auto* t = TogglePolicyConsent.Get()) {
        // Consent starts unticked each time the page wakes. This is set silently and before the
        // handler is added, so the agree button is brought into line by the explicit update at the
        // end.
        t->SetIsOnWithoutNotify(false);
        t->OnValueChanged().Add(Change(ENG_METHOD(this, &LoginPage::onPolicyToggleValueChanged)));
    }
    if (auto* b = BtnPolicyLink.Get())
        b->OnClick().Add(Click(ENG_METHOD(this, &LoginPage::onPolicyOpenLinkClicked)));
    if (auto* text = TextPolicyPrefix.Get())
        BindPolicyPrefixToggleClick(*text);
    UpdatePolicyAgreeInteractable();
}

// Makes the label clickable by reusing a button already on its object or adding one. The button is
// remembered because no public field refers to it and OnDestroyed has to unhook it.
void LoginPage::BindPolicyPrefixToggleClick(eng::ui::Label& text) {
    eng::GameObject& object = text.GetObject();
    auto* button = object.GetComponent<eng::ui::Button>();
    if (button == nullptr)
        button = &object.AddComponent<eng::ui::Button>();
    // The label should look like plain text, so it shows no pressed or hover effect.
    button->SetTransition(eng::ui::Button::Transition::None);
    button->SetTargetGraphic(&text);
    button->OnClick().Add(Click(ENG_METHOD(this, &LoginPage::onPolicyPrefixClicked)));
    prefixButton_ = button;
}

void LoginPage::UpdatePolicyAgreeInteractable() {
    auto* agree = BtnPolicyAgree.Get();
    if (agree == nullptr)
        return;
    auto* toggle = TogglePolicyConsent.Get();
    // With no toggle the agree button stays disabled, since nothing can express consent.
    agree->SetInteractable(toggle != nullptr && toggle->IsOn());
}

// With consent only the start panel shows. Without it, the policy panel shows alone if the page
// has both that panel and an agree button; otherwise the start panel is shown as well.
void LoginPage::RefreshPrivacyView() {
    const bool consent = OstrelAnalyticsBridge::HasPrivacyConsent();
    // A page that cannot ask for consent is a plain start page: hiding its start panel would
    // leave the player nothing to press. Analytics still wait for consent.
    const bool canAsk = NegoPolicy.Get() != nullptr && BtnPolicyAgree.Get() != nullptr;
    SetShown(NegoPolicy, !consent);
    SetShown(NegoLoginPage, consent || !canAsk);
}

// The argument is ignored because the update reads the toggle itself, which lets BindPolicyToggle
// share it.
void LoginPage::onPolicyToggleValueChanged(bool /*isOn*/) {
    UpdatePolicyAgreeInteractable();
}

void LoginPage::onPolicyPrefixClicked() {
    // Uses the notifying setter, unlike the set-up code, so the agree button follows the change.
    if (auto* t = TogglePolicyConsent.Get())
        t->SetIsOn(!t->IsOn());
}

void LoginPage::onBtnPolicyAgreeClicked() {
    auto* toggle = TogglePolicyConsent.Get();
    // Checks the toggle again rather than relying on the button having been disabled.
    if (toggle == nullptr || !toggle->IsOn())
        return;
    // The grant comes first: both the analytics start and the panel refresh below depend on it.
    OstrelAnalyticsBridge::GrantPrivacyConsent(
        eng::Engine::Current()->Device().IsDevelopmentBuild());
    if (AnalyticsAgent::Instance != nullptr)
        AnalyticsAgent::Instance->TryInitAnalyticsAfterPrivacyConsent();
    RefreshPrivacyView();
}

void LoginPage::onBtnPolicyDisagreeClicked() {
    eng::Engine::Current()->RequestQuit();
}

void LoginPage::onPolicyOpenLinkClicked() {
    eng::Engine::Current()->Device().OpenUrl(OstrelAnalyticsBridge::PrivacyPolicyUrl());
}

// The prompt replaces the start panel; onBtnExitClicked reverses both changes.
void LoginPage::onButHintClicked() {
    SetShown(NegoLoginPage, false);
    SetShown(NegoPrompt, true);
}

void LoginPage::onBtnExitClicked() {
    SetShown(NegoLoginPage, true);
    SetShown(NegoPrompt, false);
}

void LoginPage::onButStartGameClicked() {
    ProceedLogin();
}

void LoginPage::ProceedLogin() {
    // Set before the page goes away. The flag is static, so it stays readable afterwards.
    GameAssetsMgr::isLogin = true;
    eng::LogInfo(GameAssetsMgr::isLogin ? "true" : "false");
    eng::Destroy(GetObject());
}

}  // namespace Marrowfen::Quillory
