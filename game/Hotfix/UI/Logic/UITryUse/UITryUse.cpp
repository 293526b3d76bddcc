/*
 * Offers a role for trial in return for watching an advert. onOpen copies its parameter and shows
 * the role; afterwards either a watched advert or the close button leads to CloseAndCallBack,
 * which closes the pop-up and runs the caller's callback. The calledBack_ flag is shared by these
 * ways out, so the callback runs once even if an advert's answer and a click both arrive.
 */
#include "Hotfix/UI/UITryUse/UITryUse.h"

#include <fmt/format.h>

#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIRole/RoleAvatar.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
using Self = UITryUse;
}  // namespace

void Self::initializeView() {
    BindWidgets();
    BindButtons(true);
}

// Adding and removing go through the same table, so a button entered here is also unbound in
// onUIDestroy.
void Self::BindButtons(bool add) {
    const UIScreenButtonExtension::Binding bindings[] = {
        {mBtnClose, ENG_METHOD(this, &Self::onBtnCloseClicked)},
        {mBtnTryUse, ENG_METHOD(this, &Self::onBtnTryUseClicked)},
    };
    UIScreenButtonExtension::Bind(bindings, add);
}

void Self::removeEvents() {
    Listeners().RemoveAllListener();
}

void Self::onUIDestroy() {
    BindButtons(false);
    Listeners().RemoveAllListener();
}

void Self::onOpen(eng::AnyRef userData) {
    const auto* params = userData.As<OpenTryUseUIParams>();
    if (params == nullptr) {
        // Without its record there is no role to offer and no one to call back.
        eng::LogError("UITryUse: 缺少打开参数 OpenTryUseUIParams，关闭界面");
        CloseSelf(*this);
        return;
    }
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
    mParams = std::make_shared<OpenTryUseUIParams>(*params);
    auto& data = GameDataMgr::Instance();
    const int roleId = mParams->TryUseRoleId;
    Utils::LoadSpriteAsync(mImgRole, fmt::format("Spr_Mall_Role{0}", roleId), true).Forget();
    mTextRoleName->SetText(data.GetCurLanguageText(fmt::format("RoleName{0}", roleId)));
    ShowAvatarTexture(mImgRoleAvatar);
    ShowRoleAsync(roleId).Forget();
    mTextTryUse->SetText(data.GetCurLanguageText("立即试用"));
    mBtnTryUse->GetObject().SetActive(true);
    mBtnUnlock->GetObject().SetActive(false);
    mTextTip1->SetText(data.GetCurLanguageText("购买角色文本1"));
    mTextTip2->SetText(data.GetCurLanguageText("购买角色文本2"));
}

// A role id without a configuration ends here, before the avatar is changed. Otherwise the texture
// is set again a frame after ShowRoleAvatar, once more on top of the call in onOpen.
eng::Task<> Self::ShowRoleAsync(int roleId) {
    if (GameDataMgr::Instance().GetRoleConfig(roleId) == nullptr)
        co_return;
    eng::Ref<Self> self(this);
    ShowRoleAvatar(roleId);
    if (co_await eng::NextFrame(DestroyToken()).SuppressCancellation() || !self)
        co_return;
    ShowAvatarTexture(mImgRoleAvatar);
}

void Self::onBtnTryUseClicked() {
    eng::Ref<Self> self(this);
    // The answer of an advert still playing when the pop-up is gone is dropped.
    Marrowfen::Quillory::ChannelSdkMgr::Instance()
        .ShowSdkRewardAdAsync([self](bool success) {
            if (Self* popup = self.Get())
                popup->OnAdLookOver(success);
        })
        .Forget();
}

void Self::OnAdLookOver(bool success) {
    // An answer after the pop-up closed changes nothing.
    if (calledBack_ || IsPendingDestroy() || !Visible())
        return;
    // A failed advert leaves the pop-up open and calledBack_ unset, so the player can try again or
    // close it.
    if (!success) {
        ShowRefusal("广告播放失败");
        return;
    }
    // The trial is set before the callback runs, so the caller already finds it in the profile.
    GameDataMgr::Instance().SetTryUseRole();
    CloseAndCallBack();
}

void Self::onBtnCloseClicked() {
    if (calledBack_)
        return;
    // Only this way out counts as a dismissal; a granted trial does not pass here.
    GameDataMgr::Instance().RecordTryUseDismissed();
    CloseAndCallBack();
}

void Self::CloseAndCallBack() {
    if (calledBack_)
        return;
    // Set before closing, so a call that comes back in during CloseSelf or the callback returns at
    // once.
    calledBack_ = true;
    CloseSelf(*this);
    if (mParams && mParams->CloseCallback) {
        // Runs from a local copy, which stays valid even if the callback leads to mParams being
        // replaced or released.
        auto callback = mParams->CloseCallback;
        callback();
    }
}

void Self::CloseUI(eng::AnyRef param) {
    Listeners().RemoveAllListener();
    GetObject().SetActive(false);
    auto& data = GameDataMgr::Instance();
    // Puts the avatar back from the offered role to the player's selected one. Without account
    // data the id is 0, and an id with no configuration skips the step.
    const int selected = data.MAccountData ? data.MAccountData->SelectedRoleLevelId : 0;
    if (const auto* role = data.GetRoleConfig(selected)) {
        ShowRoleAvatar(role->Id);
        ShowAvatarTexture(mImgRoleAvatar);
        Utils::ScaleRoleSkinAvatar(1101);
    }
    // Comes last because onClose clears the avatar texture that was set just above.
    onClose(false, std::move(param));
}

// Undoes what onOpen switched on: the avatar shadow setting and the texture on the image.
void Self::onClose(bool /*isShutdown*/, eng::AnyRef /*userData*/) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(false);
    ClearAvatarTexture(mImgRoleAvatar);
}

}  // namespace Hotfix::UI
