/*
 * Lets the player pick a combat mode and sends them on to the matching screen. A click on one of
 * the two playable modes first sets a shared flag against further clicks, then may pass through a
 * trial-role pop-up before this screen closes and the match screen opens. The brawl mode depends
 * on an owned item, and while that is missing its click leads to the trophy screen instead. The
 * help buttons swap the mode list for a description panel, whose visibility also decides what the
 * return button does.
 */
#include "Hotfix/UI/UISelectCombatMode/UISelectCombatMode.h"

#include <memory>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UISelectCombatMode/OpenSelectCombatModeParams.h"
#include "Hotfix/UI/Logic/UITrophy/OpenTrophyParams.h"
#include "Hotfix/UI/Logic/UITryUse/OpenTryUseUIParams.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/anim/animator.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {

using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::GamePlayStateType;
using Marrowfen::Quillory::StaticValue;
using Marrowfen::Quillory::UIGuideId;

constexpr double kUnlockHighlightDelay = 0.1;

}  // namespace

void UISelectCombatMode::initializeView() {
    BindWidgets();
    using Self = UISelectCombatMode;
    // Modes 1 and 2 each have a second button on the description side with the same handler, so a
    // mode can be started from its description too.
    UIScreenButtonExtension::Add(*mBtnMode01, ENG_METHOD(this, &Self::onBtnMode01Clicked));
    UIScreenButtonExtension::Add(*mBtnMode01Tip, ENG_METHOD(this, &Self::onBtnMode01Clicked));
    UIScreenButtonExtension::Add(*mBtnMode02Anim, ENG_METHOD(this, &Self::onBtnMode02Clicked));
    UIScreenButtonExtension::Add(*mBtnMode02Tip, ENG_METHOD(this, &Self::onBtnMode02Clicked));
    UIScreenButtonExtension::Add(*mBtnMode03, ENG_METHOD(this, &Self::onBtnMode03Clicked));
    UIScreenButtonExtension::Add(*mBtnMode01Help, ENG_METHOD(this, &Self::onBtnMode01HelpClicked));
    UIScreenButtonExtension::Add(*mBtnMode02Help, ENG_METHOD(this, &Self::onBtnMode02HelpClicked));
    UIScreenButtonExtension::Add(*mBtnReturn, ENG_METHOD(this, &Self::onBtnReturnClicked));

    // The lock look of the list is set once here, while clicks and the mode 2 help ask BrawlLocked
    // again.
    const bool locked = BrawlLocked();
    mNegoMode2Locked->SetActive(locked);
    mTextMode02->GetObject().SetActive(!locked);
    // The highlight starts hidden, and onOpen turns it on just for a brawl unlock.
    mImgMode02RotBg->GetObject().SetActive(false);
    mImgMode02Selected->GetObject().SetActive(false);
    BtnMode02Animator = mBtnMode02Anim->GetObject().GetComponent<eng::Animator>();
    UpdateText();
}

void UISelectCombatMode::UpdateText() {
    auto& data = GameDataMgr::Instance();
    const std::string locked = data.GetCurLanguageText("达到50奖杯解锁");
    mTextLockedTip->SetText(locked);
    mTextLocked->SetText(locked);
    mTextMode01->SetText(data.GetCurLanguageText("对喷模式"));
    mTextMode01Tip->SetText(data.GetCurLanguageText("对喷模式"));
    mTextMode02->SetText(data.GetCurLanguageText("吃鸡模式"));
    mTextMode02Tip->SetText(data.GetCurLanguageText("吃鸡模式"));
    mTextMode03Locked->SetText(data.GetCurLanguageText("敬请期待"));
}

void UISelectCombatMode::onOpen(eng::AnyRef userData) {
    Marrowfen::Quillory::GameAudioMgr::BindBtnClickAudio();
    // The parameter is optional: null, or a type other than Brawl, leaves the highlight off.
    mOpenParam = userData.As<OpenSelectCombatModeParams>();
    if (mOpenParam != nullptr && mOpenParam->UnlockType == GamePlayStateType::Brawl) {
        mImgMode02RotBg->GetObject().SetActive(true);
        mImgMode02Selected->GetObject().SetActive(true);
        ShowUnlockLater().Forget();
    }
}

// Waits briefly, then starts the unlock animation. The wait is tied to the destroy token, and with
// cancellation suppressed a cancelled wait comes back as true instead of throwing, so the
// coroutine just ends. The screen is looked up again after the wait because it may have gone in
// the meantime.
eng::Task<> UISelectCombatMode::ShowUnlockLater() {
    eng::Ref<UISelectCombatMode> self(this);
    if (co_await eng::Delay(kUnlockHighlightDelay, eng::DelayKind::Scaled, DestroyToken())
            .SuppressCancellation())
        co_return;
    if (UISelectCombatMode* screen = self.Get(); screen != nullptr && !screen->IsPendingDestroy())
        screen->ShowMode01UnlockAnim();
}

// Despite the name, this enables the animator on the mode 2 button, which initializeView looked up
// and which may be null.
void UISelectCombatMode::ShowMode01UnlockAnim() {
    if (BtnMode02Animator != nullptr)
        BtnMode02Animator->SetEnabled(true);
}

void UISelectCombatMode::removeEvents() {
    Listeners().RemoveAllListener();
}

void UISelectCombatMode::onUIDestroy() {
    using Self = UISelectCombatMode;
    // The test on mBtnMode01 stands for the whole set of buttons. Each removal mirrors an Add in
    // initializeView, so a button added there needs its line here.
    if (mBtnMode01 != nullptr) {
        UIScreenButtonExtension::Remove(*mBtnMode01, ENG_METHOD(this, &Self::onBtnMode01Clicked));
        UIScreenButtonExtension::Remove(*mBtnMode01Tip,
                                        ENG_METHOD(this, &Self::onBtnMode01Clicked));
        UIScreenButtonExtension::Remove(*mBtnMode02Anim,
                                        ENG_METHOD(this, &Self::onBtnMode02Clicked));
        UIScreenButtonExtension::Remove(*mBtnMode02Tip,
                                        ENG_METHOD(this, &Self::onBtnMode02Clicked));
        UIScreenButtonExtension::Remove(*mBtnMode03, ENG_METHOD(this, &Self::onBtnMode03Clicked));
        UIScreenButtonExtension::Remove(*mBtnMode01Help,
                                        ENG_METHOD(this, &Self::onBtnMode01HelpClicked));
        UIScreenButtonExtension::Remove(*mBtnMode02Help,
                                        ENG_METHOD(this, &Self::onBtnMode02HelpClicked));
        UIScreenButtonExtension::Remove(*mBtnReturn, ENG_METHOD(this, &Self::onBtnReturnClicked));
    }
    Listeners().RemoveAllListener();
    mOpenParam = nullptr;
}

// One piece of the item is enough: a count of 0 is locked, 1 is open.
bool UISelectCombatMode::BrawlLocked() const {
    return GameDataMgr::Instance().GetItemNum(StaticValue::BrawlItemId) <= 0;
}

// Runs impl at once when there is no offer, or from the pop-up's close callback when there is. The
// callback takes no result, so the mode goes ahead whatever the player did in the pop-up.
void UISelectCombatMode::OfferTrialRole(bool offer, void (UISelectCombatMode::*impl)()) {
    if (!offer) {
        (this->*impl)();
        return;
    }
    auto params = std::make_shared<OpenTryUseUIParams>();
    params->TryUseRoleId = GameDataMgr::Instance().GetTryUseRoleId();
    // The pop-up may close after this screen is gone: then nothing follows.
    eng::Ref<UISelectCombatMode> self(this);
    params->CloseCallback = [self, impl] {
        if (UISelectCombatMode* screen = self.Get();
            screen != nullptr && !screen->IsPendingDestroy())
            (screen->*impl)();
    };
    OpenScreen("UITryUse", eng::AnyRef::Share(params));
}

// The flag is shared with mode 2 and set before the pop-up opens, so a second click on either mode
// cannot start another chain.
void UISelectCombatMode::onBtnMode01Clicked() {
    if (isModeSelected)
        return;
    isModeSelected = true;
    auto& data = GameDataMgr::Instance();
    int role = 0;
    int seconds = 0;
    // HasTryUseRole needs the two out arguments, but their values are not used here. The offer
    // also waits for the role guide, a condition mode 2 does not have.
    const bool offer = data.CanShowTryUsePopup() && data.IsGuideFinished(UIGuideId::GuideRole) &&
                       !data.HasTryUseRole(role, seconds) && data.GetTryUseRoleId() != 0;
    OfferTrialRole(offer, &UISelectCombatMode::onBtnMode01ClickedImpl);
}

void UISelectCombatMode::onBtnMode01ClickedImpl() {
    CloseSelf(*this);
    OpenScreen("UIAutoMatch");
}

void UISelectCombatMode::onBtnMode02Clicked() {
    if (isModeSelected)
        return;
    isModeSelected = true;
    if (BrawlLocked()) {
        auto params = std::make_shared<OpenTrophyParams>();
        params->PositioningItemId = StaticValue::BrawlItemId;
        // The type is looked up by its full name as text, so renaming or moving this class means
        // changing the string as well.
        params->BackUIType =
            eng::Engine::Current()->Types().ByFullName("Hotfix.UI.UISelectCombatMode");
        CloseSelf(*this);
        OpenScreen("UITrophy", eng::AnyRef::Share(params));
        return;
    }
    auto& data = GameDataMgr::Instance();
    int role = 0;
    int seconds = 0;
    const bool offer = !data.HasTryUseRole(role, seconds) && data.GetTryUseRoleId() != 0 &&
                       data.CanShowTryUsePopup();
    OfferTrialRole(offer, &UISelectCombatMode::onBtnMode02ClickedImpl);
}

void UISelectCombatMode::onBtnMode02ClickedImpl() {
    CloseSelf(*this);
    OpenScreen("UIBrawlMatch");
}

// Leaves isModeSelected alone, so modes 1 and 2 still respond after this tip.
void UISelectCombatMode::onBtnMode03Clicked() {
    Marrowfen::Quillory::UIEventDefine::ShowTipMsg::SendEventMessage("暂未开放", true, false);
}

// Shows either the three mode buttons or the description panel, never both. The panel's active
// state is the only record of which one is up, and onBtnReturnClicked reads it.
void UISelectCombatMode::ShowModeList(bool show) {
    mBtnMode01->GetObject().SetActive(show);
    mBtnMode02Anim->GetObject().SetActive(show);
    mBtnMode03->GetObject().SetActive(show);
    mNegoModeDesc->SetActive(!show);
}

void UISelectCombatMode::onBtnMode01HelpClicked() {
    auto& data = GameDataMgr::Instance();
    // Until the role guide is finished the click is ignored and the list stays up.
    if (!data.IsGuideFinished(UIGuideId::GuideRole))
        return;
    ShowModeList(false);
    mBtnMode01Tip->GetObject().SetActive(true);
    mBtnMode02Tip->GetObject().SetActive(false);
    mTextModeDesc->SetText(data.GetCurLanguageText("CombatMode01Desc"));
}

void UISelectCombatMode::onBtnMode02HelpClicked() {
    auto& data = GameDataMgr::Instance();
    ShowModeList(false);
    mBtnMode01Tip->GetObject().SetActive(false);
    mBtnMode02Tip->GetObject().SetActive(true);
    // While locked, the lock mark takes the place of the mode name, as initializeView does for the
    // list.
    const bool locked = BrawlLocked();
    mNegoMode2LockedTip->SetActive(locked);
    mTextMode02Tip->GetObject().SetActive(!locked);
    mTextModeDesc->SetText(data.GetCurLanguageText("CombatMode02Desc"));
}

void UISelectCombatMode::onBtnReturnClicked() {
    // Return goes back one step at a time: from a description to the list, and from the list to
    // the main city.
    if (mNegoModeDesc->ActiveSelf()) {
        ShowModeList(true);
        return;
    }
    CloseSelf(*this);
    OpenScreen("UIMainCityMain");
}

}  // namespace Hotfix::UI
