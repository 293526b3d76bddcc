// The day's wins, the countdown reward bag, the trial role and the surprise reward.
#include <cstdlib>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileJson.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/log/log.h"
#include "engine/platform/datetime.h"

namespace Marrowfen::Quillory {

namespace {
// Now() and the stored times are in ticks; dividing a difference by this gives whole seconds,
// rounded toward zero.
constexpr std::int64_t kTicksPerSecond = eng::TimeSpan::kTicksPerSecond;
}

void GameDataMgr::ResetToday() {
    if (!LWData)
        LWData.emplace();
    // Wins and mask are cleared together with the new date. A leftover mask would show a reward as
    // taken as soon as the new day's wins reached it.
    LWData->SavedDate = TodayDayOfMonth();
    LWData->WinTimes = 0;
    LWData->FetchMaskData = 0;
    SaveLinkedWinData();
    UIEventDefine::OnLinkedWinRewardDataUpdate::SendEventMessage();
}

void GameDataMgr::RecordWinGame() {
    if (!LWData)
        return;
    ++LWData->WinTimes;
    isWinGame = true;
    SaveLinkedWinData();
}

bool GameDataMgr::IsWinGame() {
    bool won = isWinGame;
    isWinGame = false;
    return won;
}

bool GameDataMgr::IsReach(int n) const {
    return LWData && LWData->WinTimes >= n;
}

bool GameDataMgr::IsFetched(int n) const {
    // Too few wins answer false before the mask is looked at, whatever bits it holds.
    if (!LWData || LWData->WinTimes < n)
        return false;
    // The remainder keeps the shift below 32, and unsigned arithmetic keeps bit 31 from acting as
    // a sign. With n = 3 and a mask of 8, 8 >> 3 & 1 gives 1, so reward 3 is taken.
    unsigned bit = static_cast<unsigned>(n) % 32u;
    return (static_cast<unsigned>(LWData->FetchMaskData) >> bit & 1u) != 0;
}

void GameDataMgr::Fetch(int n) {
    if (!LWData)
        return;
    unsigned bit = static_cast<unsigned>(n) % 32u;
    // The shift binds tighter than the "or": a mask of 1 with n = 3 becomes 1 | 8 = 9, which keeps
    // the earlier reward's bit.
    LWData->FetchMaskData =
        static_cast<int>(static_cast<unsigned>(LWData->FetchMaskData) | 1u << bit);
    SaveLinkedWinData();
    UIEventDefine::OnLinkedWinRewardDataUpdate::SendEventMessage();
}

std::optional<CountdownRewardBagItem> GameDataMgr::AddCountdownReward(int rewardId,
                                                                      bool updateHub) {
    if (!mCountdownRewardBag || !ConfigTables)
        return std::nullopt;
    if (!mCountdownRewardBag->ItemList)
        mCountdownRewardBag->ItemList.emplace();
    auto& items = *mCountdownRewardBag->ItemList;
    if (static_cast<int>(items.size()) >= MaxCountdownRewardNum)
        return std::nullopt;
    const auto* row = ConfigTables->TbReward().GetOrDefault(rewardId);
    // A reward without a positive Time has nothing to count down and does not use up a slot.
    if (row == nullptr || row->Time <= 0)
        return std::nullopt;
    CountdownRewardBagItem box;
    box.RewardId = rewardId;
    // The duration is copied into the box, so the remaining time can be worked out later without
    // the reward row.
    box.Seconds = row->Time;
    box.StartTime = Now();
    items.push_back(box);
    SaveCountdownRewardBag();
    if (updateHub)
        UIEventDefine::OnCountdownRewardItemUpdate::SendEventMessage();
    return box;
}

int GameDataMgr::GetRemainingSeconds(const CountdownRewardBagItem& box) const {
    std::int64_t elapsed = (Now() - box.StartTime) / kTicksPerSecond;
    // A box of 3600 seconds started 600 seconds ago has 3000 left; after 4000 seconds the result
    // is -400 and is reported as 0.
    std::int64_t left = box.Seconds - elapsed;
    return left < 0 ? 0 : static_cast<int>(left);
}

void GameDataMgr::RemoveCountdownReward(std::int64_t startTime) {
    if (!mCountdownRewardBag || !mCountdownRewardBag->ItemList)
        return;
    auto& items = *mCountdownRewardBag->ItemList;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->StartTime == startTime) {
            // Erasing invalidates the iterator, so the loop must end here. When no box matches,
            // nothing is saved and no event is sent.
            items.erase(it);
            SaveCountdownRewardBag();
            UIEventDefine::OnCountdownRewardItemUpdate::SendEventMessage();
            return;
        }
    }
}

// A missing bag or list counts as not full, yet AddCountdownReward still refuses when the bag
// itself is missing.
bool GameDataMgr::IsCountdownRewardBagFull() const {
    return mCountdownRewardBag && mCountdownRewardBag->ItemList &&
           static_cast<int>(mCountdownRewardBag->ItemList->size()) >= MaxCountdownRewardNum;
}

bool GameDataMgr::IsCountdowRewardBagNull() const {
    return !mCountdownRewardBag || !mCountdownRewardBag->ItemList;
}

std::optional<CountdownRewardBagItem> GameDataMgr::GetFirstCountdownRewardItem() const {
    if (IsCountdowRewardBagNull() || mCountdownRewardBag->ItemList->empty())
        return std::nullopt;
    return mCountdownRewardBag->ItemList->front();
}

bool GameDataMgr::IsRewardInCountdown(int rewardId) const {
    return GetCountdownRewardItemByRewardId(rewardId).has_value();
}

std::optional<CountdownRewardBagItem> GameDataMgr::GetCountdownRewardItemByRewardId(
    int rewardId) const {
    if (IsCountdowRewardBagNull())
        return std::nullopt;
    for (const auto& box : *mCountdownRewardBag->ItemList)
        if (box.RewardId == rewardId && GetRemainingSeconds(box) > 0)
            return box;
    return std::nullopt;
}

void GameDataMgr::LoadOrCreateTryUseData() {
    if (mTryUseData)
        return;
    mTryUseData = LoadRecord<TryUseData>(S_TRYUSE, &ProfileJson::ReadTryUseData);
    // The new record is saved at once, so the next start finds it instead of creating another.
    if (!mTryUseData) {
        mTryUseData.emplace();
        mTryUseData->TodayDay = TodayDayOfMonth();
        SaveTryUseData();
    }
}

int GameDataMgr::TodayTrials() const {
    if (!mTryUseData)
        return 0;
    return mTryUseData->TodayDay == TodayDayOfMonth() ? mTryUseData->TodayUsedTimes : 0;
}

int GameDataMgr::GetTryUseRoleId() {
    LoadOrCreateTryUseData();
    if (!ConfigTables || !MAccountData || !MAccountData->RoleList)
        return 0;
    const auto* limit = ConfigTables->TbGameConfig().GetOrDefault(1006);
    // Row 1006 holds the number of trials allowed per day. If the row is missing, no trial is
    // offered.
    if (limit == nullptr || TodayTrials() >= limit->IntParam)
        return 0;
    std::vector<std::pair<int, int>> pairs;
    for (int id : *MAccountData->RoleList) {
        const auto* level = GetRoleLevelConfig(id);
        // Only entries whose level row says level 0 can be tried, and the check below also drops
        // roles with a nonzero Locked.
        if (level == nullptr || level->Level != 0)
            continue;
        const auto* role = ConfigTables->TbRole().GetOrDefault(level->RoleId);
        if (role != nullptr && role->Locked == 0)
            pairs.emplace_back(role->Id, role->TryuseWeight);
    }
    // The pairs are role id and weight, so TryuseWeight steers the draw. A result of 0 or less
    // means nothing was picked, for which the current offer is kept.
    int picked = Utils::GetWeightId(pairs);
    if (picked <= 0)
        return 0;
    mTryUseRoleId = picked;
    return picked;
}

void GameDataMgr::SetTryUseRole() {
    LoadOrCreateTryUseData();
    if (!ConfigTables)
        return;
    // The limit is checked again because the offer may have been drawn earlier. With a limit of 3
    // and 2 trials used, this one is accepted as the third and the next is refused.
    const auto* limit = ConfigTables->TbGameConfig().GetOrDefault(1006);
    if (limit == nullptr || TodayTrials() >= limit->IntParam)
        return;
    int today = TodayDayOfMonth();
    if (mTryUseRoleId > 0) {
        if (mTryUseData->TodayDay == today) {
            ++mTryUseData->TodayUsedTimes;
        } else {
            // The first trial of a new day restarts the count at 1, which already includes this
            // trial.
            mTryUseData->TodayDay = today;
            mTryUseData->TodayUsedTimes = 1;
        }
        mTryUseData->TryUseRoleId = mTryUseRoleId;
    } else {
        // HasTryUseRole reads role 0 as no trial, so the time stored below has no effect in this
        // case.
        mTryUseData->TryUseRoleId = 0;
    }
    std::int64_t now = Now();
    mTryUseData->TryUseSetTimeTicks = now;
    // The offer is used up; a second call without a new draw must not count or extend the same
    // trial.
    mTryUseRoleId = 0;
    SaveTryUseData();
    eng::LogInfo(fmt::format("设置试用角色ID={}，时间={}，8小时内有效", mTryUseData->TryUseRoleId,
                             eng::DateTime(now).Format("yyyy-MM-dd HH:mm:ss")));
}

bool GameDataMgr::HasTryUseRole(int& roleId, int& remainingSeconds) {
    // Cleared first, so the early returns leave no stale values with the caller.
    roleId = 0;
    remainingSeconds = 0;
    if (!mTryUseData) {
        LoadOrCreateTryUseData();
        return false;
    }
    if (mTryUseData->TryUseRoleId == 0 || mTryUseData->TryUseSetTimeTicks == 0)
        return false;
    // The absolute value means a clock set back more than eight hours before the start also ends
    // the trial.
    std::int64_t e = std::llabs(Now() - mTryUseData->TryUseSetTimeTicks);
    std::int64_t left = TryUseSeconds - e / kTicksPerSecond;
    // The limit itself still counts: at exactly 28800 seconds the trial is valid with 0 seconds
    // left. After 3600 seconds, 25200 remain.
    if (e <= TryUseSeconds * kTicksPerSecond) {
        remainingSeconds = left < 0 ? 0 : static_cast<int>(left);
        roleId = mTryUseData->TryUseRoleId;
        return true;
    }
    ClearTryUseRole();
    return false;
}

int GameDataMgr::GetCombatRoleLevelId() {
    int roleId = 0;
    int remaining = 0;
    if (HasTryUseRole(roleId, remaining))
        return roleId * 1000 + 1;
    return MAccountData ? MAccountData->SelectedRoleLevelId : 0;
}

void GameDataMgr::ClearTryUseRole() {
    if (!mTryUseData)
        mTryUseData.emplace();
    // The day's count and the last dismissal stay in the record, so ending a trial does not give
    // back an attempt.
    mTryUseData->TryUseRoleId = 0;
    mTryUseData->TryUseSetTimeTicks = 0;
    SaveTryUseData();
    eng::LogInfo("试用角色已失效，清空数据");
}

void GameDataMgr::RecordTryUseDismissed() {
    LoadOrCreateTryUseData();
    mTryUseData->LastDismissTicks = Now();
    mTryUseRoleId = 0;
    SaveTryUseData();
}

int GameDataMgr::GetTryUseDismissCooldownSeconds() const {
    if (ConfigTables)
        if (const auto* row = ConfigTables->TbGameConfig().GetOrDefault(1007);
            row && row->IntParam > 0)
            return row->IntParam;
    return DefaultTryUseDismissCooldownSeconds;
}

bool GameDataMgr::CanShowTryUsePopup() {
    LoadOrCreateTryUseData();
    // Zero or less means the popup has not been dismissed yet, so there is no cooldown to wait
    // for.
    if (mTryUseData->LastDismissTicks <= 0)
        return true;
    // The fraction is kept: with a cooldown of 1800, 1799.5 seconds is still too early.
    double seconds = static_cast<double>(Now() - mTryUseData->LastDismissTicks) / kTicksPerSecond;
    return seconds >= GetTryUseDismissCooldownSeconds();
}

void GameDataMgr::StoreSuppriseReward() {
    if (mSuppriseReward)
        Prefs().SetString(S_SUPPRISE_REWARD_DATA, ProfileJson::Write(*mSuppriseReward));
}

void GameDataMgr::LoadSuppriseReward() {
    std::int64_t signDay = GetSignDay(Now());
    std::string text = Prefs().GetString(S_SUPPRISE_REWARD_DATA, "");
    // Tests for missing text before LoadRecord, because a missing record is stored right away
    // while an unreadable one is handled separately below.
    if (text.empty()) {
        mSuppriseReward = SuppriseReward{signDay, 0};
        StoreSuppriseReward();
        return;
    }
    mSuppriseReward =
        LoadRecord<SuppriseReward>(S_SUPPRISE_REWARD_DATA, &ProfileJson::ReadSuppriseReward);
    if (!mSuppriseReward) {
        // Unreadable (backed up by the loader): a fresh record, not stored yet.
        mSuppriseReward = SuppriseReward{signDay, 0};
        return;
    }
    std::int64_t days = (signDay - mSuppriseReward->Date) / eng::TimeSpan::kTicksPerDay;
    // Any difference resets the count, including a negative one after the clock was set back.
    if (days != 0) {
        mSuppriseReward->Date = signDay;
        mSuppriseReward->UsedTimes = 0;
        StoreSuppriseReward();
    }
}

SuppriseReward& GameDataMgr::GetSuppriseRewardData() {
    if (!mSuppriseReward)
        LoadSuppriseReward();
    // LoadSuppriseReward leaves a record on each of its paths, so the dereference has a value.
    return *mSuppriseReward;
}

void GameDataMgr::RecordGetSuppriseReward() {
    // Called for its side effect: the record is loaded, and an outdated day reset, before the
    // count goes up.
    GetSuppriseRewardData();
    ++mSuppriseReward->UsedTimes;
    StoreSuppriseReward();
}

}  // namespace Marrowfen::Quillory
