// The seven-day and monthly sign-in tracks and their day-boundary checks.
#include <cmath>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileJson.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "engine/core/errors.h"
#include "engine/log/log.h"
#include "engine/platform/datetime.h"

namespace Marrowfen::Quillory {

// Runs two sign-in tracks: a seven-day one counted from the player's first claim and a monthly one
// that follows the calendar. For both, a day begins at UPDATE_SIGN_HOUR instead of midnight.
// InitializeSignData loads or builds the lists; the two check methods then mark missed days as
// Retroactive, open the current day, save, and arm a wait that runs the same check at the next
// boundary. SignSeven and SignDaily claim through ClaimSignEntry, save and send OnSignDataUpdate.
// The popup and tip questions are answered from the same entry states.
void OpenScreen(const std::string& shortName, eng::AnyRef param);

namespace {

constexpr std::int64_t kDay = eng::TimeSpan::kTicksPerDay;
constexpr std::int64_t kHour = eng::TimeSpan::kTicksPerHour;

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 and 2024 have a 29th of
    // February, 2100 does not.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[(month - 1) % 12];
}

// The wait of one armed check; a cancelled or failed wait never calls the check.
eng::Task<> RunCheckAfterWait(GameDataMgr* mgr, void (GameDataMgr::*check)(),
                              eng::CancellationSource source) {
    // The source was passed by value and stays in the coroutine's frame, so ArmCheck can replace
    // its slot while this wait is still running.
    eng::CancellationToken token = source.Token();
    auto wait = mgr->ScheduleDailyCheckAsync(
        [check] {
            // The manager may be gone when the wait ends, so the instance is looked up again
            // instead of using mgr.
            if (GameDataMgr::isInstanceAlive())
                (GameDataMgr::Instance().*check)();
        },
        token);
    co_await std::move(wait);
}

// Moves a claimed entry on and shows its reward: a signable or made-up day to signed-again (to
// claimed for a day claimed once), a signed-again day to claimed. False, with the entry
// unchanged, for any other state. track names the track in the log ("" for the seven days).
bool ClaimSignEntry(GameDataMgr& mgr, SignDateData& e, int index, bool once, const char* track) {
    if (e.State == SignState::Can || e.State == SignState::Retroactive) {
        if (once) {
            e.State = SignState::Finished;
            e.Text = mgr.GetCurLanguageText("已领取");
        } else {
            e.State = SignState::Again;
            e.Text = mgr.GetCurLanguageText("再次领取");
        }
    } else if (e.State == SignState::Again) {
        e.State = SignState::Finished;
        e.Text = mgr.GetCurLanguageText("已领取");
    } else {
        eng::LogError(
            fmt::format("--签到状态对--index={}--State ={} -", index, SignStateName(e.State)));
        return false;
    }
    const auto& tables = mgr.ConfigTables;
    // The entry has already moved on by now: a missing row is logged, and the claim still returns
    // true without showing a reward.
    const auto* row = tables ? tables->TbSign().GetOrDefault(e.ConfigTableId) : nullptr;
    if (row == nullptr)
        eng::LogError(
            fmt::format("--{}签到发奖励错误{}-{}的配置不存在-", track, index, e.ConfigTableId));
    else
        mgr.ShowItemRewardTip(row->RewardType, row->RewardId, row->RewardNum);
    return true;
}

}  // namespace

// Gives the midnight that names the sign-in day. If the hour were 6, 05:59 on the 10th would
// belong to the 9th and 06:00 to the 10th.
std::int64_t GameDataMgr::GetSignDay(std::int64_t ticks) {
    eng::DateTime t(ticks);
    std::int64_t midnight = t.Date().Ticks();
    return t.Hour() >= StaticValue::UPDATE_SIGN_HOUR ? midnight : midnight - kDay;
}

// The moment the sign-in day began. Two such values differ by whole days, which lets callers
// divide by kDay without a remainder.
std::int64_t GameDataMgr::GetSignDayStartTime(std::int64_t ticks) {
    return GetSignDay(ticks) + StaticValue::UPDATE_SIGN_HOUR * kHour;
}

std::string GameDataMgr::SignText(const std::string& key) {
    return GetCurLanguageText(key);
}

void GameDataMgr::InitializeSignData() {
    if (auto seven = LoadRecord<SevenSignData>(S_SEVENSIGN, &ProfileJson::ReadSevenSignData)) {
        mSevenSignData = std::move(*seven);
        // Before the first claim there is no start date to count from, so no day can have been
        // missed.
        if (mSevenSignData->FirstSignDate != 0)
            CheckFallSevenSign();
    } else {
        InitializeSevenData();
    }
    if (auto daily = LoadRecord<DailySignData>(S_DAILYSIGN, &ProfileJson::ReadDailySignData)) {
        mDailySignData = std::move(*daily);
        CheckDailyFallSign();
    } else {
        InitializeDailyData();
    }
    LastSevenSignTip = GetInt(S_LASTSIGNTIPDATE, 0);
}

// Replaces the whole record with one entry for each table row of sign type 1, in table order.
// DataList exists even when no row matches, so callers can dereference it after this call.
void GameDataMgr::InitializeSevenData() {
    SevenSignData data;
    data.DataList.emplace();
    if (ConfigTables) {
        int index = 0;
        for (const auto* row : ConfigTables->TbSign().DataList()) {
            if (row->SignType != 1)
                continue;
            SignDateData entry;
            entry.State = SignState::None;
            entry.Text = GetCurLanguageText(row->Text);
            // Counts only the rows kept, so it matches the position in the list and not in the
            // table.
            entry.Index = index++;
            entry.ConfigTableId = row->Id;
            data.DataList->push_back(std::move(entry));
        }
    }
    // The first day is claimable at once; the others wait for CheckFallSevenSign to open them.
    if (!data.DataList->empty())
        data.DataList->front().State = SignState::Can;
    mSevenSignData = std::move(data);
    SaveSevenSignData();
    ArmSevenCheck();
}

// Builds the list for the current calendar month, one entry per day, with states as if nothing had
// been claimed: earlier days can be made up and later ones are closed.
void GameDataMgr::InitializeDailyData() {
    eng::DateTime now(Now());
    DailySignData data;
    data.AccumulatedDays = 0;
    data.Year = now.Year();
    data.Month = now.Month();
    data.DataList.emplace();
    std::vector<const cfg::Ferrowick::Sign*> rows;
    if (ConfigTables)
        for (const auto* row : ConfigTables->TbSign().DataList())
            if (row->SignType == 2)
                rows.push_back(row);
    // Without rows of sign type 2 the list stays empty, which also keeps the modulo below from
    // dividing by zero.
    if (!rows.empty()) {
        int t = now.Day();
        int h = now.Hour();
        int days = DaysInMonth(data.Year, data.Month);
        for (int d = 1; d <= days; ++d) {
            SignDateData entry;
            entry.Text = fmt::format("{:02}.{:02}", data.Month, d);
            if (d < t) {
                // Before the boundary hour, yesterday is still the open day. With an hour of 6,
                // 05:00 on the 10th makes the 9th claimable, the 1st to 8th Retroactive and the
                // 10th None.
                if (d == t - 1 && h < StaticValue::UPDATE_SIGN_HOUR) {
                    entry.State = SignState::Can;
                } else {
                    entry.State = SignState::Retroactive;
                    entry.Text = SignText("补签");
                }
            } else if (d == t) {
                entry.State = h >= StaticValue::UPDATE_SIGN_HOUR ? SignState::Can : SignState::None;
            } else {
                entry.State = SignState::None;
            }
            entry.Index = d - 1;
            // The rows repeat when the month is longer than the table: with 7 rows, day 8 uses the
            // first one again.
            entry.ConfigTableId = rows[static_cast<std::size_t>(d - 1) % rows.size()]->Id;
            data.DataList->push_back(std::move(entry));
        }
    }
    mDailySignData = std::move(data);
    SaveDailySignData();
    ArmDailyCheck();
}

// Turns an unclaimed day into one to be made up. Claimed days, Again or Finished, are left alone,
// so repeated checks change nothing more.
void GameDataMgr::UpdateSignState(SignDateData& entry) {
    if (entry.State == SignState::None || entry.State == SignState::Can) {
        entry.State = SignState::Retroactive;
        entry.Text = SignText("补签");
    }
}

// Counts sign-in days since the first claim, 0 on the day itself. With an hour of 6, a first claim
// at 05:00 on the 3rd belongs to the 2nd, so 07:00 on the 5th gives 3. A clock set back before the
// first claim also gives 0.
int GameDataMgr::GetSevenPassedSignDays() {
    if (!mSevenSignData)
        InitializeSevenData();
    if (mSevenSignData->FirstSignDate == 0)
        return 0;
    std::int64_t first = GetSignDayStartTime(mSevenSignData->FirstSignDate);
    std::int64_t current = GetSignDayStartTime(Now());
    eng::LogInfo(fmt::format("第一次签到所属签到日：{} 06:00:00",
                             eng::DateTime(first).Format("yyyy-MM-dd")));
    eng::LogInfo(fmt::format("当前时间所属签到日：{} 06:00:00",
                             eng::DateTime(current).Format("yyyy-MM-dd")));
    std::int64_t days = (current - first) / kDay;
    int passed = days < 0 ? 0 : static_cast<int>(days);
    eng::LogInfo(fmt::format("已过签到天数：{}", passed));
    return passed;
}

// How many days of this month have opened. With an hour of 6, 05:00 on the 10th gives 9; on the
// 1st before that hour the sign-in day lies in the previous month and the result is 0.
int GameDataMgr::GetDailyPassedSignDays(std::int64_t nowTicks) const {
    eng::DateTime now(nowTicks);
    std::int64_t signDay = GetSignDay(nowTicks);
    std::int64_t firstOfMonth = eng::DateTime(now.Year(), now.Month(), 1).Ticks();
    if (signDay < firstOfMonth)
        return 0;
    return eng::DateTime(signDay).Day();
}

// Here i is the index of the current day and a the highest claimed index up to it, or -1 if there
// is none. Unclaimed days before i become Retroactive; day i itself is spared and opened below if
// still closed.
void GameDataMgr::CheckFallSevenSign() {
    int i = GetSevenPassedSignDays();
    auto& list = *mSevenSignData->DataList;
    int a = -1;
    for (int k = 0; k <= i && k < static_cast<int>(list.size()); ++k) {
        auto& e = list[static_cast<std::size_t>(k)];
        if (e.State == SignState::Again || e.State == SignState::Finished)
            a = k;
        else if ((e.State == SignState::None || e.State == SignState::Can) && k != i)
            UpdateSignState(e);
    }
    if (i <= 6 && i < static_cast<int>(list.size()) &&
        list[static_cast<std::size_t>(i)].State == SignState::None)
        list[static_cast<std::size_t>(i)].State = SignState::Can;
    // Starts the track over once the gap reaches seven: with index 2 as the last claimed day, day
    // index 8 keeps the list and 9 resets it. A claimed seventh day, index 6, prevents the reset.
    // InitializeSevenData saves and arms the check itself, hence the early return.
    if (a < 6 && i - a >= 7) {
        eng::LogInfo("-断签天数超过7天未签到了哈--");
        InitializeSevenData();
        return;
    }
    SaveSevenSignData();
    UIEventDefine::OnSignDataUpdate::SendEventMessage();
    ArmSevenCheck();
}

void GameDataMgr::CheckDailyFallSign() {
    if (!mDailySignData) {
        InitializeDailyData();
        return;
    }
    eng::DateTime now(Now());
    int h = now.Hour();
    // The new list waits for the boundary hour. On the 1st before that hour the old month's list
    // stays, and as t is 1, no entry meets the conditions in the loop.
    if ((now.Year() != mDailySignData->Year || now.Month() != mDailySignData->Month) &&
        h >= StaticValue::UPDATE_SIGN_HOUR)
        InitializeDailyData();
    if (!mDailySignData->DataList || mDailySignData->DataList->empty())
        return;
    int t = now.Day();
    for (auto& e : *mDailySignData->DataList) {
        int d = e.Index + 1;
        // The limit is UPDATE_SIGN_HOUR, whatever the variable's name suggests.
        bool yesterdayBeforeFour = d == t - 1 && h < StaticValue::UPDATE_SIGN_HOUR;
        if (d < t && !yesterdayBeforeFour)
            UpdateSignState(e);
        // Only a closed day is opened, so a day already claimed does not become claimable anew.
        if (((d == t && h >= StaticValue::UPDATE_SIGN_HOUR) || yesterdayBeforeFour) &&
            e.State == SignState::None)
            e.State = SignState::Can;
    }
    SaveDailySignData();
    ArmDailyCheck();
}

// Waits until the next boundary hour, today's or else tomorrow's, and then runs the callback. A
// cancelled or failed wait ends quietly for the caller: the callback is skipped and only real
// errors are logged.
eng::Task<> GameDataMgr::ScheduleDailyCheckAsync(std::function<void()> callback,
                                                 eng::CancellationToken token) {
    std::int64_t now = Now();
    std::int64_t target = eng::DateTime(now).Date().Ticks() + StaticValue::UPDATE_SIGN_HOUR * kHour;
    // Exactly on the boundary the target stays today, so the wait is zero seconds.
    if (now > target)
        target += kDay;
    std::int64_t left = target - now;
    // Rounds up to whole seconds, 1.2 to 2, so the wait is not cut short of the boundary; a check
    // run too early would still see the old day.
    std::int64_t w = (left + eng::TimeSpan::kTicksPerSecond - 1) / eng::TimeSpan::kTicksPerSecond;
    if (w < 0)
        w = 0;
    eng::LogInfo(fmt::format("当前时间：{}，目标执行时间：{}，需要等待：{}秒",
                             eng::DateTime(now).Format("HH:mm:ss.fff"),
                             eng::DateTime(target).Format("HH:mm:ss"), w));
    bool waited = false;
    try {
        co_await eng::Delay(static_cast<double>(w), eng::DelayKind::Scaled, token);
        // Looks at the token once more, so a cancellation that did not throw still stops the
        // callback.
        waited = !token.IsCancellationRequested();
    } catch (const eng::OperationCanceled&) {
        waited = false;
    } catch (const std::exception& e) {
        eng::LogException(e);
        waited = false;
    }
    if (waited && callback)
        callback();
}

void GameDataMgr::ArmCheck(std::optional<eng::CancellationSource>& slot,
                           void (GameDataMgr::*check)()) {
    // One pending check per track: a new arming cancels the one still waiting.
    if (slot && !slot->IsDisposed())
        slot->Cancel();
    // Linked to the lifetime token, so the wait ends either when the check is armed again or when
    // that token is cancelled. A check that arms itself from its own callback cancels only a wait
    // that is already over.
    slot = eng::CancellationSource::CreateLinked({LifetimeToken()});
    RunCheckAfterWait(this, check, *slot).Forget();
}

void GameDataMgr::ArmSevenCheck() {
    ArmCheck(sevenCheck_, &GameDataMgr::CheckFallSevenSign);
}

void GameDataMgr::ArmDailyCheck() {
    ArmCheck(dailyCheck_, &GameDataMgr::CheckDailyFallSign);
}

void GameDataMgr::SignSeven(int index) {
    if (!mSevenSignData)
        InitializeSevenData();
    // The first claim starts the track: GetSevenPassedSignDays counts from this time.
    if (mSevenSignData->FirstSignDate == 0)
        mSevenSignData->FirstSignDate = Now();
    auto& list = *mSevenSignData->DataList;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    // The seventh day is claimed once.
    if (!ClaimSignEntry(*this, list[static_cast<std::size_t>(index)], index, index == 6, ""))
        return;
    SaveSevenSignData();
    UIEventDefine::OnSignDataUpdate::SendEventMessage();
}

void GameDataMgr::SignDaily(int index) {
    if (!mDailySignData)
        InitializeDailyData();
    auto& list = *mDailySignData->DataList;
    if (index < 0 || index >= static_cast<int>(list.size())) {
        eng::LogError("---SignDaily----Error index out of range");
        return;
    }
    if (!ClaimSignEntry(*this, list[static_cast<std::size_t>(index)], index, false, "日常"))
        return;
    // Recounted from the list instead of incremented, because claiming the same day a second time,
    // from Again to Finished, must not add another day.
    int claimed = 0;
    for (const auto& entry : list)
        claimed += entry.State == SignState::Again || entry.State == SignState::Finished;
    mDailySignData->AccumulatedDays = claimed;
    SaveDailySignData();
    UIEventDefine::OnSignDataUpdate::SendEventMessage();
}

void GameDataMgr::ShowItemRewardTip(int, int itemId, int count) {
    const auto* item = ConfigTables ? ConfigTables->TbItem().GetOrDefault(itemId) : nullptr;
    if (item == nullptr)
        return;
    // The item's own type decides, not the reward type passed in, which is ignored. Roles and role
    // pieces are added directly; other items are handed to the UIGain screen and not added here.
    if (item->Type == cfg::Ferrowick::ItemType::Role ||
        item->Type == cfg::Ferrowick::ItemType::RolePiece) {
        AddItem(itemId, count);
        return;
    }
    Hotfix::UI::UIGainData data;
    data.MItemId = itemId;
    data.MItemNum = count;
    OpenScreen("UIGain", eng::AnyRef::Make<Hotfix::UI::UIGainData>(std::move(data)));
}

// Icon and count of a sign-in row's reward, or an empty text and 0 if the tables, the row or its
// item are missing.
std::pair<std::string, int> GameDataMgr::GetSignRewardItemInfo(int signId) const {
    if (!ConfigTables)
        return {"", 0};
    const auto* row = ConfigTables->TbSign().GetOrDefault(signId);
    const auto* item = row ? ConfigTables->TbItem().GetOrDefault(row->RewardId) : nullptr;
    if (item == nullptr)
        return {"", 0};
    return {item->Icon, row->RewardNum};
}

// True once each day has been claimed at least once; a day in state Again counts, although it can
// be claimed a second time.
bool GameDataMgr::IsSevenSignFull() const {
    if (!mSevenSignData || mSevenSignData->FirstSignDate == 0 || !mSevenSignData->DataList)
        return false;
    for (const auto& e : *mSevenSignData->DataList)
        if (e.State == SignState::None || e.State == SignState::Can ||
            e.State == SignState::Retroactive)
            return false;
    return true;
}

// Stricter than IsSevenSignFull: a day still in state Again makes it false.
bool GameDataMgr::IsSevenSignAllFinished() const {
    if (!mSevenSignData || mSevenSignData->FirstSignDate == 0 || !mSevenSignData->DataList)
        return false;
    for (const auto& e : *mSevenSignData->DataList)
        if (e.State != SignState::Finished)
            return false;
    return true;
}

bool GameDataMgr::NeedPopupSevenSign() const {
    if (IsSevenSignFull())
        return false;
    if (LastSevenSignTip == 0)
        return true;
    return (GetSignDayStartTime(Now()) - GetSignDayStartTime(LastSevenSignTip)) / kDay >= 1;
}

// The tracks take turns: the tip shows until the first claim, then follows the seven days until
// each is claimed, and after that the monthly list.
bool GameDataMgr::NeedShowSignTip() {
    if (!mSevenSignData)
        InitializeSevenData();
    if (!mDailySignData)
        InitializeDailyData();
    if (mSevenSignData->FirstSignDate == 0)
        return true;
    return IsSevenSignFull() ? NeedShowDailySignTip() : NeedShowSevenSignTip();
}

// Looks at the days opened so far, index 0 to d. A day in state Again still counts, so the tip
// stays until its second claim.
bool GameDataMgr::NeedShowSevenSignTip() {
    int d = GetSevenPassedSignDays();
    const auto& list = *mSevenSignData->DataList;
    for (int k = 0; k <= d && k < static_cast<int>(list.size()); ++k)
        if (list[static_cast<std::size_t>(k)].State != SignState::Finished)
            return true;
    return false;
}

bool GameDataMgr::NeedShowDailySignTip() const {
    if (!mDailySignData || !mDailySignData->DataList)
        return false;
    int a = GetDailyPassedSignDays(Now());
    bool allFinished = IsSevenSignAllFinished();
    for (const auto& e : *mDailySignData->DataList) {
        // Index starts at 0 while a counts days: with a = 9, indexes 0 to 8 are checked, the 1st
        // to the 9th.
        if (e.Index >= a)
            continue;
        // While the seven days still have second claims left, a monthly day in state Again is
        // enough for the tip. Once they are all Finished, only days not yet claimed at all raise
        // it.
        if (allFinished ? (e.State == SignState::Can || e.State == SignState::Retroactive)
                        : e.State != SignState::Finished)
            return true;
    }
    return false;
}

}  // namespace Marrowfen::Quillory
