/*
 * Shows one box of the countdown bag with its remaining time and opens it once a rewarded advert
 * has succeeded. onOpen keeps the open parameter, and OnFrame rewrites the time from it on the
 * later frames. The advert's result goes to onOpenRewardCollectionUI, which closes the pop-up and
 * hands the box's reward id to the collection screen. The box leaves the bag through the callback
 * handed along with that id, not through the advert itself.
 */
#include "Hotfix/UI/UIMainCityObtainCountdownReward/UIMainCityObtainCountdownReward.h"

#include <memory>

#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/UICountdownReward.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
using Self = UIMainCityObtainCountdownReward;

std::int64_t FrameNow() {
    return eng::Engine::Current()->Clock().FrameCount();
}
}  // namespace

void Self::initializeView() {
    BindWidgets();
    UIScreenButtonExtension::Add(*mBtnExit, ENG_METHOD(this, &Self::onBtnExitClicked));
    UIScreenButtonExtension::Add(*mBtnLookAd, ENG_METHOD(this, &Self::onBtnLookAdClicked));
}

void Self::onOpen(eng::AnyRef userData) {
    auto* params = userData.As<UICountdownReward>();
    if (params == nullptr || !params->CountdownItem) {
        // Its countdown needs a box: without one the pop-up closes at once.
        eng::LogError("UIMainCityObtainCountdownReward: 打开参数类型错误或为空");
        CloseSelf(*this);
        return;
    }
    // The reference is kept beside the raw pointer taken from it, because mOpenParams is read long
    // after onOpen has returned.
    mParamRef = userData;
    mOpenParams = params;
    GameDataMgr& data = GameDataMgr::Instance();
    leftTime = data.GetRemainingSeconds(*params->CountdownItem);
    // The full time in the open frame, the live time from the next one on.
    mTextCountdownTime->SetText(Utils::FormatSecondsToHMS(params->CountdownItem->Seconds));
    openFrame_ = FrameNow();
    mTextTip->SetText(data.GetCurLanguageText("立即打开"));
}

void Self::OnFrame() {
    // With openFrame_ at 500, a call in frame 500 returns here and one in frame 501 writes the
    // live time.
    if (mOpenParams == nullptr || !mOpenParams->CountdownItem || FrameNow() == openFrame_)
        return;
    mTextCountdownTime->SetText(Utils::FormatSecondsToHMS(
        GameDataMgr::Instance().GetRemainingSeconds(*mOpenParams->CountdownItem)));
}

void Self::onClose(bool, eng::AnyRef) {}

void Self::onUIDestroy() {
    if (mBtnExit != nullptr)
        UIScreenButtonExtension::Remove(*mBtnExit, ENG_METHOD(this, &Self::onBtnExitClicked));
    if (mBtnLookAd != nullptr)
        UIScreenButtonExtension::Remove(*mBtnLookAd, ENG_METHOD(this, &Self::onBtnLookAdClicked));
    Listeners().RemoveAllListener();
    // OnFrame and onOpenRewardCollectionUI both test this pointer, so neither reads the parameter
    // once the screen is torn down.
    mOpenParams = nullptr;
}

void Self::onBtnExitClicked() {
    CloseSelf(*this);
}

void Self::onBtnLookAdClicked() {
    // A result after the pop-up is gone is dropped: the box stays in the bag.
    eng::Ref<Self> self(this);
    Marrowfen::Quillory::ChannelSdkMgr::Instance()
        .ShowSdkRewardAdAsync([self](bool success) {
            if (Self* popup = self.Get(); popup != nullptr && !popup->IsPendingDestroy())
                popup->onOpenRewardCollectionUI(success);
        })
        .Forget();
}

void Self::onOpenRewardCollectionUI(bool success) {
    if (!success || mOpenParams == nullptr || !mOpenParams->CountdownItem)
        return;
    // What the chain needs, by value: the pop-up is gone when it runs.
    const Marrowfen::Quillory::CountdownRewardBagItem box = *mOpenParams->CountdownItem;
    // Copied out of the parameter, so the lambda below needs neither mOpenParams nor this screen.
    std::function<void()> openerCallback = mOpenParams->Callback;
    auto params = std::make_shared<RewardCollectionParams>();
    params->RewardId = box.RewardId;
    params->MIdx = mOpenParams->Idx;
    params->NeedLot = true;
    // The opener's step runs before the removal, so it still finds the box in the bag. StartTime
    // is the key the box is removed by. The data manager is asked for only while it lives, as this
    // runs at a much later moment.
    params->Callback = [openerCallback, startTime = box.StartTime] {
        if (openerCallback)
            openerCallback();
        if (GameDataMgr::isInstanceAlive())
            GameDataMgr::Instance().RemoveCountdownReward(startTime);
    };
    // No member is read past this point: all that the next screen needs already sits in params.
    CloseSelf(*this);
    OpenScreen("UIMainCityRewardCollection", eng::AnyRef::Share(params));
}

// Sends the update message after 0.25 s and closes the screen 1.3 s later, about 1.55 s in all.
// Either wait ends early through the token, and then nothing further is sent or closed.
eng::Task<> Self::DelayCloseUIAsync() {
    eng::Ref<Self> self(this);
    const eng::CancellationToken token = DestroyToken();
    if (co_await eng::Delay(0.25, token).SuppressCancellation())
        co_return;
    Marrowfen::Quillory::UIEventDefine::OnCountdownRewardItemUpdate::SendEventMessage();
    if (co_await eng::Delay(1.3, token).SuppressCancellation())
        co_return;
    if (Self* popup = self.Get())
        CloseSelf(*popup);
}

}  // namespace Hotfix::UI
