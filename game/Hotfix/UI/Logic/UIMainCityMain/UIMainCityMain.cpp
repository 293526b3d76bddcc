/*
 * Runs the main hub: navigation, the selected role's avatar, trophy progress, sign-in marks,
 * linked-win rewards and the surprise advert offer. onOpen refreshes the avatar, fetch buttons and
 * offer at once and leaves the rest to UpdateAsync over the next frames; later, events repaint
 * single parts. The three fetch buttons share onBtnFetchImpl, which grants a reward directly or
 * opens a timed box. That box is kept in uICountdownReward, written by the refresh and claim
 * methods and read by OnFrame for the countdown text.
 */
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"

#include <fmt/format.h>

#include <utility>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Other/CameraRT/CameraRT.h"
#include "engine/anim/animator.h"
#include "engine/anim/tween.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {

using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::StaticValue;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// The smaller scale marks a reward whose win count is not reached, the larger one a reward that is
// ready to claim.
constexpr float kShortIconScale = 1.5f;
constexpr float kReachedIconScale = 2.4f;
constexpr float kPipGrowSeconds = 0.5f;
// Rows of TbGameConfig: the first holds the offer's use limit and chance, the second its reward id
// and weight pairs.
constexpr int kSurpriseOfferRow = 1008;
constexpr int kSurpriseRewardRow = 1009;

GameDataMgr& Data() {
    return GameDataMgr::Instance();
}

std::string Text(const char* key) {
    return Data().GetCurLanguageText(key);
}

// Accepts null, so callers can pass optional widgets without a check of their own.
void SetShown(eng::Component* widget, bool shown) {
    if (widget != nullptr)
        widget->GetObject().SetActive(shown);
}

void SetIconScale(eng::ui::Button* button, float scale) {
    if (button == nullptr)
        return;
    // Only the first child is scaled; the button's own transform stays as it is.
    if (eng::Transform* icon = button->GetTransform().GetChild(0))
        icon->SetLocalScale(glm::vec3(scale));
}

// updateFetchState uses 0 for not reached, 1 for claimable and 2 for claimed.
void SetState(eng::Animator* animator, int state) {
    if (animator != nullptr)
        animator->SetInteger(StaticValue::State, state);
}

}  // namespace

// Hooks -----------------------------------------------------------------------------------------

void UIMainCityMain::initializeView() {
    // Must come first, because the lines below dereference the bound widgets.
    BindWidgets();
    AddClickHandlers();
    Singleton = eng::Ref<UIMainCityMain>(this);
    // The order matters: updateLinkedWin takes the image at index i as the pip of win i + 1.
    mLinkedWinImages.assign(mImgPips.begin(), mImgPips.end());
    mFetch01Anim = mBtnFetch01->GetObject().GetComponent<eng::Animator>();
    mFetch03Anim = mBtnFetch03->GetObject().GetComponent<eng::Animator>();
    mFetch05Anim = mBtnFetch05->GetObject().GetComponent<eng::Animator>();
    UpdateText();
}

void UIMainCityMain::UpdateText() {
    mTextSign->SetText(Text("签到"));
    mTextShop->SetText(Text("商城"));
    mTextRole->SetText(Text("角色"));
    mTextSupprise->SetText(Text("惊喜奖励"));
    mTextMovie->SetText(Text("观影礼包"));
    // Repeats the last decision held in mIsDjsShow, so refreshing the texts does not change
    // whether the countdown is visible.
    SetShown(mTextCountDown, mIsDjsShow);
}

void UIMainCityMain::registerEvents() {
    // The handlers capture this screen, so they must be gone before it is. Keeping them in one
    // group lets removeEvents and onUIDestroy drop them in a single call.
    auto& group = Listeners();
    group.Add<Ev::UpdateTrophyView>(eng::Delegate<void(const Ev::UpdateTrophyView&)>(
        this, "updateRewards", [this](const Ev::UpdateTrophyView&) { updateRewards(); }));
    group.Add<Ev::OnCountdownRewardItemUpdate>(
        eng::Delegate<void(const Ev::OnCountdownRewardItemUpdate&)>(
            this, "RefreshCountdownRewardItem",
            [this](const Ev::OnCountdownRewardItemUpdate&) { RefreshCountdownRewardItem(); }));
    group.Add<Ev::OnLinkedWinRewardDataUpdate>(
        eng::Delegate<void(const Ev::OnLinkedWinRewardDataUpdate&)>(
            this, "updateLinkedWin",
            [this](const Ev::OnLinkedWinRewardDataUpdate&) { updateLinkedWin(); }));
    group.Add<Ev::OnSignDataUpdate>(eng::Delegate<void(const Ev::OnSignDataUpdate&)>(
        this, "updateSignView", [this](const Ev::OnSignDataUpdate&) { updateSignView(); }));
}

void UIMainCityMain::removeEvents() {
    Listeners().RemoveAllListener();
}

void UIMainCityMain::onOpen(eng::AnyRef /*userData*/) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
    OpenScreen("UIMoneyBar");
    _updateSelectedRoleAvator();
    // Runs again two frames later at the end of updateLinkedWin; this first call sets the fetch
    // buttons without that wait.
    updateFetchState();
    Marrowfen::Quillory::GameAudioMgr::BindBtnClickAudio();
    updateSuppriseRewardAsync();
    UpdateAsync().Forget();
}

void UIMainCityMain::onClose(bool /*isShutdown*/, eng::AnyRef /*userData*/) {
    // The close mirrors onOpen: avatar shadow setting, role texture, money bar and avatar scale
    // are each put back.
    Ev::SetRoleAvatarShadowParams::SendEventMessage(false);
    if (Marrowfen::Quillory::CameraRT::Instance != nullptr && mImgRoleIcon != nullptr)
        mImgRoleIcon->SetTexture(nullptr);
    CloseScreen("UIMoneyBar");
    Utils::ScaleRoleSkinAvatar(0);
}

void UIMainCityMain::onUIDestroy() {
    RemoveClickHandlers();
    // A newer hub may have taken Singleton by now, so it is cleared only when it points here or at
    // nothing alive.
    if (Singleton.Get() == this || !Singleton)
        Singleton.Reset();
    mLinkedWinImages.clear();
    Listeners().RemoveAllListener();
}

// Spreads three refreshes over three frames, so their work does not all fall into the frame that
// opens the hub.
eng::Task<> UIMainCityMain::UpdateAsync() {
    // Each wait ends with the screen: a hub destroyed first runs none of the rest.
    const eng::CancellationToken token = DestroyToken();
    co_await eng::NextFrame(token);
    updateRewards();
    co_await eng::NextFrame(token);
    updateLinkedWin();
    co_await eng::NextFrame(token);
    updateSignView();
}

void UIMainCityMain::OnFrame() {
    // Without a box the text is left untouched; hiding it is the job of the methods that clear the
    // box.
    const auto& box = uICountdownReward->CountdownItem;
    if (!box || mTextCountDown == nullptr)
        return;
    // Worked out anew from the box on each frame, so no separate counter has to be kept in step.
    mTextCountDown->SetText(Utils::FormatSecondsToHMS(Data().GetRemainingSeconds(*box)));
}

void UIMainCityMain::SendStartGuideEvent() {
    Ev::StartGuide::SendEventMessage(Marrowfen::Quillory::UIGuideId::None);
}

// Clicks ----------------------------------------------------------------------------------------

void UIMainCityMain::LeaveFor(const char* screen, const char* clickLabel) {
    CloseSelf(*this);
    OpenScreen(screen);
    // A null label means the click is not counted, as with the sign-in button.
    if (clickLabel != nullptr && Marrowfen::Quillory::AnalyticsAgent::Instance != nullptr)
        Marrowfen::Quillory::AnalyticsAgent::Instance->LogClickUITimes(clickLabel);
}

void UIMainCityMain::onBtnSetClicked() {
    LeaveFor("UIMainCitySettings", "主城设置");
}
void UIMainCityMain::onBtnPrepareClicked() {
    LeaveFor("UISelectCombatMode", "模式选择");
}
void UIMainCityMain::onBtnAchievementClicked() {
    LeaveFor("UITrophy", "奖杯路");
}
void UIMainCityMain::onBtnShopClicked() {
    LeaveFor("UIMall", "商城");
}
void UIMainCityMain::onBtnRoleClicked() {
    LeaveFor("UIRole", "角色");
}
void UIMainCityMain::onBtnSignClicked() {
    // Once the seven-day track is full, the same button leads to the daily sign-in screen.
    LeaveFor(Data().IsSevenSignFull() ? "UISignDaily" : "UISign", nullptr);
}
void UIMainCityMain::onBtnNoAdsClicked() {
    // Opened without LeaveFor, so the hub itself is not closed.
    OpenScreen("UIADS");
}
void UIMainCityMain::onBtnMovieClicked() {
    OpenScreen("UIMovieGift");
}
void UIMainCityMain::onBtnGiftClicked() {
    ShowRefusal("敬请期待");
}
void UIMainCityMain::onBtnFetch01Clicked() {
    // The first number is the wins needed, the second the TbRewardDistribute row: 1 win uses row
    // 1, 3 wins row 2 and 5 wins row 3.
    onBtnFetchImpl(1, 1);
}
void UIMainCityMain::onBtnFetch03Clicked() {
    onBtnFetchImpl(3, 2);
}
void UIMainCityMain::onBtnFetch05Clicked() {
    onBtnFetchImpl(5, 3);
}

// Trophy progress, avatar and sign-in --------------------------------------------------------

void UIMainCityMain::_updateSelectedRoleAvator() {
    GameDataMgr& data = Data();
    // With no account or no matching role the method stops here or just below, and the icon keeps
    // its present texture.
    if (!data.MAccountData)
        return;
    const cfg::Ferrowick::Role* role = data.GetRoleConfig(data.MAccountData->SelectedRoleLevelId);
    if (role == nullptr)
        return;
    Ev::SkinDic skins;
    for (const auto& [part, skin] : data.GetRoleWornNewSkinDic(role->Id))
        skins[part] = skin;
    Ev::ShowNewSkinAvatar::SendEventMessage(true, true, role->Id, std::move(skins));
    if (auto* camera = Marrowfen::Quillory::CameraRT::Instance.Get())
        mImgRoleIcon->SetTexture(camera->m_RenderTexture);
    Utils::ScaleRoleSkinAvatar(1101);
}

void UIMainCityMain::updateRewards() {
    int current = 0;
    int target = 0;
    // Fills both numbers by reference and returns whether the trophy mark should show.
    const bool claimable = Data().GetTrophyTipInfo(current, target);
    SetShown(mImgHasTrophyReward, claimable);
    mTextTrophyNums->SetText(fmt::format("{}/{}", current, target));
    // Trophies over a target of 0 give +inf, which the slider takes as its maximum.
    mSldTrophyNum->SetValue(static_cast<float>(current) / static_cast<float>(target));
    SetShown(mImgHasRoleReward, Data().HasRoleCanLevelupOrUnlock());
}

void UIMainCityMain::updateSignView() {
    GameDataMgr& data = Data();
    SetShown(mImgHasSignReward, data.NeedShowSignTip());
    // Kept as specified: the seven-day screen pops up over the hub while the role guide is
    // unfinished once the seven-day track no longer needs its pop-up.
    if (!data.NeedPopupSevenSign() &&
        !data.IsGuideFinished(Marrowfen::Quillory::UIGuideId::MainCityOpenRole))
        OpenScreen("UISign");
}

// Linked wins and the countdown box ------------------------------------------------------------

void UIMainCityMain::updateLinkedWin() {
    GameDataMgr& data = Data();
    // Missing linked-win data counts as 0 wins, which hides all pips.
    const int wins = data.LWData ? data.LWData->WinTimes : 0;
    for (int i = 0; i < static_cast<int>(mLinkedWinImages.size()); ++i) {
        eng::ui::Image* pip = mLinkedWinImages[static_cast<std::size_t>(i)];
        SetShown(pip, i < wins);
        // Each pip goes back to full size first, so one whose growth was cut short does not stay
        // small.
        pip->Box().SetSizeDelta(EndSize);
    }
    // Asked on every call, whatever the wins: reading consumes the flag.
    const bool won = data.IsWinGame();
    // Only the newest pip grows. With 3 wins and a fresh victory, pips 0 to 2 are shown and pip 2
    // starts at StartSize and reaches EndSize in half a second. The upper bound keeps wins - 1
    // inside the list, so wins beyond the last pip animate nothing.
    if (wins >= 1 && won && wins <= static_cast<int>(mLinkedWinImages.size())) {
        eng::ui::RectBox& grown = mLinkedWinImages[static_cast<std::size_t>(wins - 1)]->Box();
        grown.SetSizeDelta(StartSize);
        eng::TweenSize(grown, EndSize, kPipGrowSeconds);
    }
    SetShown(mNegoLinkedWin, true);
    // The fetch buttons depend on the win count too, so they are refreshed along with the pips.
    updateFetchState();
}

void UIMainCityMain::updateFetchState() {
    GameDataMgr& data = Data();
    // The 1-win and 3-win buttons follow one rule. The 5-win button is handled apart below because
    // it also governs the countdown text and its box.
    const struct {
        int wins;
        eng::ui::Button* button;
        eng::Animator* animator;
    } early[] = {{1, mBtnFetch01, mFetch01Anim}, {3, mBtnFetch03, mFetch03Anim}};
    for (const auto& b : early) {
        if (!data.IsReach(b.wins)) {
            SetState(b.animator, 0);
            SetIconScale(b.button, kShortIconScale);
        } else if (!data.IsFetched(b.wins)) {
            SetState(b.animator, 1);
            SetIconScale(b.button, kReachedIconScale);
        } else {
            SetState(b.animator, 2);
            SetShown(b.button, false);
        }
    }
    if (!data.IsReach(5)) {
        SetIconScale(mBtnFetch05, kShortIconScale);
        return;
    }
    // A full reward bag is shown like a claimed reward: the button and countdown disappear.
    // Clearing mIsDjsShow keeps UpdateText from bringing the countdown back, and clearing the box
    // stops OnFrame from writing to it.
    if (data.IsFetched(5) || data.IsCountdownRewardBagFull()) {
        SetState(mFetch05Anim, 2);
        SetShown(mBtnFetch05, false);
        SetShown(mTextCountDown, false);
        mIsDjsShow = false;
        uICountdownReward->CountdownItem.reset();
        return;
    }
    SetState(mFetch05Anim, 1);
    SetIconScale(mBtnFetch05, kReachedIconScale);
    // With boxes waiting in the bag, the text counts down the first of them; with an empty bag the
    // claim button stays without a countdown.
    const bool hasList = !data.IsCountdowRewardBagNull();
    SetShown(mTextCountDown, hasList);
    mIsDjsShow = hasList;
    if (hasList)
        uICountdownReward->CountdownItem = data.GetFirstCountdownRewardItem();
    else
        uICountdownReward->CountdownItem.reset();
}

// Visibility follows the box itself: when the bag has no first box, the text is hidden and OnFrame
// has nothing to count.
void UIMainCityMain::RefreshCountdownRewardItem() {
    uICountdownReward->CountdownItem = Data().GetFirstCountdownRewardItem();
    const bool shown = uICountdownReward->CountdownItem.has_value();
    SetShown(mTextCountDown, shown);
    mIsDjsShow = shown;
}

// inIdx is the win count that identifies the reward, and inDistributeId is the table row that
// configures it. Unreached and already claimed rewards are refused before anything is changed.
void UIMainCityMain::onBtnFetchImpl(int inIdx, int inDistributeId) {
    GameDataMgr& data = Data();
    if (!data.IsReach(inIdx)) {
        ShowRefusal("连胜次数未达到");
        return;
    }
    if (data.IsFetched(inIdx)) {
        ShowRefusal("已领取该奖励");
        return;
    }
    if (!data.ConfigTables)
        return;
    const auto* distribute = data.ConfigTables->TbRewardDistribute().GetOrDefault(inDistributeId);
    if (distribute == nullptr)
        return;
    // The reward is found in two steps: the distribute row names a reward id, and that id leads to
    // the reward row.
    const auto* reward = data.ConfigTables->TbReward().GetOrDefault(distribute->RewardId);
    if (reward == nullptr)
        return;
    // A positive time makes the reward a timed box, which this method does not mark as fetched. A
    // time of 0 or less is drawn and granted below.
    if (reward->Time > 0) {
        // A box already counting for this reward is opened again instead of a second one being
        // added, so the full-bag check applies only to new boxes.
        if (data.IsRewardInCountdown(reward->Id)) {
            auto box = data.GetCountdownRewardItemByRewardId(reward->Id);
            if (!box)
                return;
            uICountdownReward->CountdownItem = box;
            uICountdownReward->Idx = inIdx;
        } else {
            if (data.IsCountdownRewardBagFull()) {
                ShowRefusal("奖励背包已满");
                return;
            }
            uICountdownReward->Idx = inIdx;
            auto box = data.AddCountdownReward(reward->Id, false);
            if (!box) {
                ShowRefusal("添加倒计时奖励失败");
                return;
            }
            uICountdownReward->CountdownItem = box;
            SetShown(mTextCountDown, true);
            mIsDjsShow = true;
        }
        // The screen is handed the hub's own countdown object, not one built for this call.
        OpenScreen("UIMainCityObtainCountdownReward", eng::AnyRef::Share(uICountdownReward));
        return;
    }
    // The draw comes first: a failed draw leaves the reward to be claimed again.
    int itemId = 0;
    int count = 0;
    if (!data.GetRewardItem(reward, itemId, count))
        return;
    // Reached only with an item in hand, and done before the collection screen opens.
    data.Fetch(inIdx);
    auto params = std::make_shared<RewardCollectionParams>();
    params->NeedLot = true;
    params->MHasTime = 0;
    params->MIdx = inIdx;
    params->MRewardId = distribute->RewardId;
    params->MItemId = itemId;
    params->MItemNum = count;
    OpenScreen("UIMainCityRewardCollection", eng::AnyRef::Share(params));
}

// Surprise reward --------------------------------------------------------------------------------

void UIMainCityMain::updateSuppriseRewardAsync() {
    GameDataMgr& data = Data();
    if (mNegoSuppriseRoot == nullptr || !data.ConfigTables)
        return;
    const auto* row = data.ConfigTables->TbGameConfig().GetOrDefault(kSurpriseOfferRow);
    if (row == nullptr)
        return;
    // A short row reads its missing numbers as 0.
    const auto& numbers = row->IntParams;
    const int limit = numbers.size() > 0 ? numbers[0] : 0;
    const int chance = numbers.size() > 1 ? numbers[1] : 0;
    // The first use is offered without a roll, whatever the limit. With a limit of 3, used counts
    // of 1 and 2 depend on the chance, and from 3 on this method no longer shows the offer.
    const int used = data.GetSuppriseRewardData().UsedTimes;
    // Never hidden here: the template's state stands otherwise.
    if (used == 0 || (limit > 0 && used < limit && Utils::IsInRate(chance)))
        mNegoSuppriseRoot->SetActive(true);
}

void UIMainCityMain::onBtnSuppriseClicked() {
    if (auto* analytics = Marrowfen::Quillory::AnalyticsAgent::Instance)
        analytics->LogNewSurprisePlay();
    // A result after the hub is gone is dropped: nothing is opened, counted or granted.
    eng::Ref<UIMainCityMain> self(this);
    Marrowfen::Quillory::ChannelSdkMgr::Instance()
        .ShowSdkRewardAdAsync([self](bool success) {
            if (UIMainCityMain* hub = self.Get(); hub != nullptr && !hub->IsPendingDestroy())
                hub->OnSuppriseAdPlayOver(success);
        })
        .Forget();
}

void UIMainCityMain::OnSuppriseAdPlayOver(bool success) {
    // A failed advert uses nothing up: the offer stays visible and its count is unchanged.
    if (!success) {
        ShowRefusal("广告播放失败");
        return;
    }
    GameDataMgr& data = Data();
    if (!data.ConfigTables)
        return;
    const auto* row = data.ConfigTables->TbGameConfig().GetOrDefault(kSurpriseRewardRow);
    // Fewer than two numbers cannot form one reward and weight pair, so there would be nothing to
    // draw from.
    if (row == nullptr || row->IntParams.size() < 2)
        return;
    // Complete (reward id, weight) pairs; a trailing id without a weight is ignored.
    std::vector<std::pair<int, int>> pairs;
    // Five numbers 11, 70, 12, 30, 13 give (11, 70) and (12, 30); the loop ends at index 4 because
    // no number follows it.
    for (std::size_t i = 0; i + 1 < row->IntParams.size(); i += 2)
        pairs.emplace_back(row->IntParams[i], row->IntParams[i + 1]);
    // The weighted pick yields a reward id, which must still exist in TbReward. If it does not,
    // the method ends with nothing opened or counted.
    const int rewardId = Utils::GetWeightId(pairs);
    const auto* reward = data.ConfigTables->TbReward().GetOrDefault(rewardId);
    if (reward == nullptr)
        return;
    int itemId = 0;
    int count = 0;
    if (!data.GetRewardItem(reward, itemId, count))
        return;
    auto params = std::make_shared<RewardCollectionParams>();
    params->NeedLot = true;
    params->MHasTime = 0;
    // Zero stands for no linked-win slot; the fetch buttons pass 1, 3 or 5 here.
    params->MIdx = 0;
    params->MRewardId = rewardId;
    params->MItemId = itemId;
    params->MItemNum = count;
    OpenScreen("UIMainCityRewardCollection", eng::AnyRef::Share(params));
    // Recorded after every early exit, so a missing row or failed draw does not use up one of the
    // limited offers.
    data.RecordGetSuppriseReward();
    // The offer stays hidden until updateSuppriseRewardAsync, called from onOpen, decides to show
    // it again.
    mNegoSuppriseRoot->SetActive(false);
}

}  // namespace Hotfix::UI
