/*
 * Runs one gift slot that pays out after a rewarded advert. InitData stores the shop row and
 * callback, draws the slot from the ad manager's status and hooks up the button. A tap reads the
 * status again and, with watches left, starts the advert, whose answer arrives in _onLookDiamondAd
 * to pay out, count the watch and refresh the lock. Between taps OnFrame counts leftSeconds down
 * and asks for a new status at zero. InitData has to come first, since taps and frames do nothing
 * while mShopConfig is null.
 */
#include "Hotfix/UI/Logic/UIMovieGift/UIMovieGiftItem.h"

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAdMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameAdMgr;
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

struct AdStatus {
    bool valid = false;
    int remaining = 0;
    int cooldown = 0;
    int perCycle = 0;
};

// Bundles the manager's three out-parameters with its return value. InitData, the tap and OnFrame
// test valid before they use the numbers.
AdStatus StatusOf(int shopId) {
    AdStatus s;
    s.valid = GameAdMgr::Instance().GetAdStatus(shopId, s.remaining, s.cooldown, s.perCycle);
    return s;
}

// A non-zero RewardId wins over ItemId. An unloaded table set or an id with no row gives an empty
// string, which InitData takes as nothing to load.
std::string IconOf(const cfg::Ferrowick::Shop& row) {
    auto& data = GameDataMgr::Instance();
    if (!data.ConfigTables)
        return "";
    if (row.RewardId != 0) {
        const auto* reward = data.ConfigTables->TbReward().GetOrDefault(row.RewardId);
        return reward ? reward->Icon : "";
    }
    const auto* item = data.ConfigTables->TbItem().GetOrDefault(row.ItemId);
    return item ? item->Icon : "";
}
}  // namespace

void UIMovieGiftItem::InitData(const cfg::Ferrowick::Shop& row, ResultAction action) {
    // Keeps a pointer, not a copy, so the row has to outlive this widget and an advert still
    // playing.
    mShopConfig = &row;
    mShowRewardResultAction = std::move(action);
    const AdStatus status = StatusOf(row.Id);
    if (status.valid) {
        const std::string icon = IconOf(row);
        if (!icon.empty())
            Utils::LoadSpriteAsync(ImgItemIcon.Get(), icon, true).Forget();
        leftSeconds = status.cooldown;
        ShowState(status.remaining, status.cooldown);
    } else {
        // Zero makes OnFrame return at once, so a slot without a status runs no countdown.
        leftSeconds = 0;
    }
    auto* button = GetObject().GetComponent<eng::ui::Button>();
    mBtn = eng::Ref<eng::ui::Button>(button);
    if (button != nullptr)
        button->OnClick().Add(ENG_METHOD(this, &UIMovieGiftItem::onBtnLookAdClicked));
}

void UIMovieGiftItem::ShowState(int remainingTimes, int cooldown) {
    if (eng::ui::Label* tip = TextTip.Get())
        tip->SetText(remainingTimes > 0 ? GameDataMgr::Instance().GetCurLanguageText("立即领取")
                                        : Utils::FormatSecondsToHMS(cooldown));
    SetLocked(remainingTimes <= 0);
}

void UIMovieGiftItem::SetLocked(bool locked) {
    if (eng::GameObject* lock = ImgLocked.Get())
        lock->SetActive(locked);
}

void UIMovieGiftItem::onBtnLookAdClicked() {
    if (mShopConfig == nullptr)
        return;
    const AdStatus status = StatusOf(mShopConfig->Id);
    if (!status.valid)
        return;
    leftSeconds = status.cooldown;
    if (eng::ui::Label* tip = TextTip.Get())
        tip->SetText(leftSeconds == 0 ? GameDataMgr::Instance().GetCurLanguageText("立即领取")
                                      : Utils::FormatSecondsToHMS(leftSeconds));
    if (status.remaining <= 0) {
        Ev::ShowTipMsg::SendEventMessage("次数已经用完", true, false);
        return;
    }
    if (Marrowfen::Quillory::AnalyticsAgent::Instance != nullptr)
        Marrowfen::Quillory::AnalyticsAgent::Instance->LogNewViewingPlay(mShopConfig->Id);
    eng::Ref<UIMovieGiftItem> self(this);
    // OnDestroyed clears both members, so the answer carries its own copies of the row pointer and
    // the callback.
    const cfg::Ferrowick::Shop* row = mShopConfig;
    ResultAction action = mShowRewardResultAction;
    Marrowfen::Quillory::ChannelSdkMgr::Instance()
        .ShowSdkRewardAdAsync(
            [self, row, action](bool success) { _onLookDiamondAd(self, row, action, success); })
        .Forget();
}

void UIMovieGiftItem::_onLookDiamondAd(eng::Ref<UIMovieGiftItem> widget,
                                       const cfg::Ferrowick::Shop* row, ResultAction action,
                                       bool success) {
    if (!success || row == nullptr)
        return;
    if (action)
        action(row->ItemId, row->ItemNum, *row);
    // The count goes up before the status is read, so that the cooldown and lock below take this
    // watch into account.
    GameAdMgr::Instance().AddWatchCount(row->Id);
    const AdStatus status = StatusOf(row->Id);
    if (UIMovieGiftItem* live = widget.Get()) {
        live->leftSeconds = status.cooldown;
        live->SetLocked(status.remaining <= 0);
    }
}

void UIMovieGiftItem::OnFrame() {
    if (leftSeconds <= 0 || mShopConfig == nullptr)
        return;
    // LeftCd gathers frame time and hands over one second at a time, keeping the rest: 0.75 plus a
    // 0.5 frame gives 1.25, which takes one second off and leaves 0.25. One frame takes off at
    // most one second.
    LeftCd += static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    if (LeftCd > 1.f) {
        LeftCd -= 1.f;
        --leftSeconds;
        if (eng::ui::Label* tip = TextTip.Get())
            tip->SetText(Utils::FormatSecondsToHMS(leftSeconds));
    }
    if (leftSeconds <= 0) {
        // A fresh cooldown above zero restarts the countdown. Without a valid status leftSeconds
        // stays at 0, and the guard at the top ends the polling.
        const AdStatus status = StatusOf(mShopConfig->Id);
        if (!status.valid)
            return;
        leftSeconds = status.cooldown;
        SetLocked(status.remaining <= 0);
        if (eng::ui::Label* tip = TextTip.Get())
            tip->SetText(GameDataMgr::Instance().GetCurLanguageText("立即领取"));
    }
}

void UIMovieGiftItem::OnDestroyed() {
    if (eng::ui::Button* button = mBtn.Get())
        button->OnClick().Remove(ENG_METHOD(this, &UIMovieGiftItem::onBtnLookAdClicked));
    mBtn = {};
    mShopConfig = nullptr;
    mShowRewardResultAction = nullptr;
}

}  // namespace Hotfix::UI
