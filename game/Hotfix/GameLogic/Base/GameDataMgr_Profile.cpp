// The profile's storage: loading, the new account, clearing, saving and the preference helpers.
#include <algorithm>

#include <fmt/format.h>

#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileJson.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "SDK/TimerMgr.h"
#include "engine/log/log.h"
#include "engine/platform/datetime.h"
#include "engine/prefs/preferences.h"

namespace Marrowfen::Quillory {

// Keeps the player's records as JSON text under preference keys and mirrors them in optional
// members. _initializeAccountData drives the load: LoadRecord reads a key, and an empty result
// makes the caller build a default record. The config tables must be set first, because a new
// account is built from them. Each saver writes its member back to its key and does nothing while
// the member is empty. ClearAccountData wipes the store and runs the same load again. Waits that
// follow ownLifetime_ end when OnDestroyed cancels it.
void GameDataMgr::OnDestroyed() {
    ownLifetime_.Cancel();
}

// Looks the engine up on each call instead of keeping a reference. Without a running engine it
// throws, so loading and saving fail loudly rather than on a null pointer.
eng::Preferences& GameDataMgr::Prefs() const {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        throw eng::InvalidOperationError("GameDataMgr: the profile needs a running engine");
    return engine->Prefs();
}

std::int64_t GameDataMgr::Now() const {
    return ProfileServices::NowLocalTicks();
}

// Only the day number, 1 to 31. The load compares it with the SavedDate of the day's wins and
// stores it in a new trial record.
int GameDataMgr::TodayDayOfMonth() const {
    return eng::DateTime(Now()).Day();
}

void GameDataMgr::StartCloudSync() {
    try {
        ChannelSdkMgr::Instance().SynchronizeDataToCloudAsync().Forget();
    } catch (const std::exception& e) {
        // The sync is fire-and-forget: its failure never reaches the saving caller.
        eng::LogException(e);
    }
}

// Returns no value both for a missing or empty key and for text the reader rejects, so callers
// handle the two alike and start a new record. Only UnreadableRecordError is caught; any other
// exception leaves the load.
template <class Record>
std::optional<Record> GameDataMgr::LoadRecord(const std::string& key,
                                              Record (*read)(std::string_view)) {
    std::string text = Prefs().GetString(key, "");
    if (text.empty())
        return std::nullopt;
    try {
        return read(text);
    } catch (const UnreadableRecordError& e) {
        // Keep the text, say where it went and start the record over: nothing is lost.
        std::string backup = fmt::format("{}.unreadable.{}", key, Now());
        // Must be written before returning, because the caller may then save a default record over
        // the original key. The ticks in the backup's name keep a later failure from replacing an
        // earlier copy.
        Prefs().SetString(backup, text);
        eng::LogError(fmt::format("[GameDataMgr] 存档记录无法解析，原文已备份：{} -> {}，{}", key,
                                  backup, e.what()));
        return std::nullopt;
    }
}

// The record kinds loaded by the other profile files.
template std::optional<SevenSignData> GameDataMgr::LoadRecord(const std::string&,
                                                              SevenSignData (*)(std::string_view));
template std::optional<DailySignData> GameDataMgr::LoadRecord(const std::string&,
                                                              DailySignData (*)(std::string_view));
template std::optional<SuppriseReward> GameDataMgr::LoadRecord(
    const std::string&, SuppriseReward (*)(std::string_view));

// Returns the account without storing or saving it. ConfigTables is dereferenced unchecked, so the
// caller has to make sure it is set. SetBornData runs before the skins are chosen, since they
// depend on the account's selected role level.
AccountData GameDataMgr::NewAccount() {
    AccountData account(0);
    account.SetBornData(*ConfigTables,
                        ProfileJson::FormatIsoLocal(Now(), ProfileServices::UtcOffsetSeconds()));
    // The starting role's default skins, each unlocked then worn; the account is saved once,
    // complete, by the caller.
    if (const auto* role = GetRoleConfig(account.SelectedRoleLevelId)) {
        for (const auto* skin : GetRoleDefaultNewSkin(role->Id)) {
            // Entries are looked up by role, then by skin type; the search below keeps an id from
            // being listed twice.
            auto& list = (*account.UnlockedNewSkinDic)[role->Id][skin->Type];
            if (std::find(list.begin(), list.end(), skin->Id) == list.end())
                list.push_back(skin->Id);
            (*account.WornNewSkinDic)[role->Id].Set(skin->Type, skin->Id);
        }
    }
    return account;
}

// Loads or creates the records one after another, and is also the second half of ClearAccountData.
// Later steps use ConfigTables without checking it, hence the throw at the top. The bag capacity
// keeps its present value unless its config row holds a positive number.
void GameDataMgr::_initializeAccountData() {
    if (!ConfigTables)
        throw eng::InvalidOperationError("GameDataMgr: the profile loads after the tables");
    // The callback finds the instance at call time and captures nothing, so it can outlive the
    // manager and then reports 0 items.
    ChannelSdkMgr::SetItemNumSource([](int itemId) {
        return GameDataMgr::isInstanceAlive() ? GameDataMgr::Instance().GetItemNum(itemId) : 0;
    });
    // 1. Account.
    if (auto account = LoadRecord<AccountData>(S_ACCOUNT_AAA, &ProfileJson::ReadAccountData)) {
        MAccountData = std::move(*account);
    } else {
        AccountData fresh = NewAccount();
        MAccountData = std::move(fresh);
        SaveAccountInfo();
    }
    // 2. Day's wins.
    LWData = LoadRecord<LinkedWinData>(S_LINKEDWIN, &ProfileJson::ReadLinkedWinData);
    // A new record and one saved under another day number both go through ResetToday; a record
    // with today's number is kept as loaded.
    if (!LWData) {
        LWData.emplace();
        ResetToday();
    } else if (LWData->SavedDate != TodayDayOfMonth()) {
        ResetToday();
    }
    // 3. One midnight reset per run, counted in frame time.
    GameBase::TimerMgr::Instance().AddInterval(
        static_cast<float>(Utils::GetRemainingSecondsOfToday()), 1, [](int, int) {
            // The timer is not tied to the manager's life, so the instance is checked again when
            // it fires.
            if (GameDataMgr::isInstanceAlive())
                GameDataMgr::Instance().ResetToday();
        });
    // 4. Bag capacity.
    if (const auto* row = ConfigTables->TbGameConfig().GetOrDefault(1004); row && row->IntParam > 0)
        MaxCountdownRewardNum = row->IntParam;
    // 5. Countdown bag.
    mCountdownRewardBag =
        LoadRecord<CountdownRewardBag>(S_COUNTDOWNREWARDBAG, &ProfileJson::ReadCountdownRewardBag);
    if (!mCountdownRewardBag) {
        mCountdownRewardBag.emplace();
        // A new bag gets an empty list rather than an absent one.
        mCountdownRewardBag->ItemList.emplace();
        SaveCountdownRewardBag();
    }
    // 6. Trophy grades (appended again by a clear, as the run-only fields are kept).
    for (const auto* row : ConfigTables->TbTrophy().DataList())
        if (!row->SegGrade.empty() && !row->SegLevel.empty())
            mKeyTrophyNum.push_back(row->TrophyNum);
    // 7. Trial role.
    mTryUseData = LoadRecord<TryUseData>(S_TRYUSE, &ProfileJson::ReadTryUseData);
    if (!mTryUseData) {
        mTryUseData.emplace();
        mTryUseData->TodayDay = TodayDayOfMonth();
        mTryUseData->TodayUsedTimes = 0;
        SaveTryUseData();
    }
    // 8. Sign-in.
    InitializeSignData();
    // 9.
    StartCloudSync();
}

// Drops the roster, the local player's id and everything else in mRoomData. NeedMidgameAd lives in
// mGlobalData and has to be set separately.
void GameDataMgr::ResetRoomData() {
    mRoomData = RoomData{};
    mGlobalData.NeedMidgameAd = true;
}

// DeleteAll removes every preference, including values stored through SetInt, SetFloat and
// SetString and the backups of unreadable records. The members are emptied before the reload so
// that no old record survives in memory, while run-only fields such as mRoomData stay as they are.
void GameDataMgr::ClearAccountData() {
    Prefs().DeleteAll();
    MAccountData.reset();
    LWData.reset();
    mCountdownRewardBag.reset();
    mTryUseData.reset();
    mSevenSignData.reset();
    mDailySignData.reset();
    mSuppriseReward.reset();
    _initializeAccountData();
}

void GameDataMgr::SaveAccountInfo() {
    if (!MAccountData)
        return;
    Prefs().SetString(S_ACCOUNT_AAA, ProfileJson::Write(*MAccountData));
    // Started after the preference write, so the sync begins with the new text already stored.
    StartCloudSync();
}

void GameDataMgr::SaveLinkedWinData() {
    if (!LWData)
        return;
    Prefs().SetString(S_LINKEDWIN, ProfileJson::Write(*LWData));
    StartCloudSync();
}

// Unlike the other savers here, it also calls Prefs().Save() before starting the sync.
void GameDataMgr::SaveCountdownRewardBag() {
    if (!mCountdownRewardBag)
        return;
    Prefs().SetString(S_COUNTDOWNREWARDBAG, ProfileJson::Write(*mCountdownRewardBag));
    Prefs().Save();
    StartCloudSync();
}

void GameDataMgr::SaveTryUseData() {
    if (!mTryUseData)
        return;
    Prefs().SetString(S_TRYUSE, ProfileJson::Write(*mTryUseData));
    StartCloudSync();
}

// Writes preferences only; like SaveDailySignData, it starts no cloud sync.
void GameDataMgr::SaveSevenSignData() {
    if (mSevenSignData)
        Prefs().SetString(S_SEVENSIGN, ProfileJson::Write(*mSevenSignData));
}

void GameDataMgr::SaveDailySignData() {
    if (mDailySignData)
        Prefs().SetString(S_DAILYSIGN, ProfileJson::Write(*mDailySignData));
}

// These helpers share one store with the profile records, so a key passed here must not equal a
// record key. The setters neither start a cloud sync nor call Prefs().Save().
int GameDataMgr::GetInt(const std::string& key, int defaultValue) {
    return Prefs().GetInt(key, defaultValue);
}
void GameDataMgr::SetInt(const std::string& key, int value) {
    Prefs().SetInt(key, value);
}
std::string GameDataMgr::GetString(const std::string& key, const std::string& defaultValue) {
    return Prefs().GetString(key, defaultValue);
}
void GameDataMgr::SetString(const std::string& key, const std::string& value) {
    Prefs().SetString(key, value);
}
float GameDataMgr::GetFloat(const std::string& key, float defaultValue) {
    return Prefs().GetFloat(key, defaultValue);
}
void GameDataMgr::SetFloat(const std::string& key, float value) {
    Prefs().SetFloat(key, value);
}

// The first lookup indexes the whole table by id; later ones use the map. The map holds pointers
// to table rows and is not rebuilt, so they are good only as long as those rows exist. If two rows
// share an id, the later one wins.
const cfg::Ferrowick::Audio* GameDataMgr::GetAudioConfig(const std::string& id) {
    if (id.empty() || !ConfigTables)
        return nullptr;
    if (!audioConfigMapBuilt_) {
        for (const auto* row : ConfigTables->TbAudio().DataList())
            audioConfigMap_[row->Id] = row;
        // A flag, not a test for an empty map, so a table without rows is walked once only.
        audioConfigMapBuilt_ = true;
    }
    auto it = audioConfigMap_.find(id);
    return it == audioConfigMap_.end() ? nullptr : it->second;
}

// Walks the table on every call and returns the first row whose name matches exactly, or null.
const cfg::Ferrowick::Scene* GameDataMgr::GetSceneConfig(const std::string& name) const {
    if (!ConfigTables)
        return nullptr;
    for (const auto* row : ConfigTables->TbScene().DataList())
        if (row->Name == name)
            return row;
    return nullptr;
}

// Affects only checks armed afterwards: ArmCheck reads the token when it arms, and a wait already
// running keeps the one it was linked to.
void GameDataMgr::SetLifetimeToken(eng::CancellationToken token) {
    lifetimeToken_ = token;
}

// A token that was set replaces the manager's own, so waits armed under it end with that token and
// not through OnDestroyed.
eng::CancellationToken GameDataMgr::LifetimeToken() {
    return lifetimeToken_ ? *lifetimeToken_ : ownLifetime_.Token();
}

}  // namespace Marrowfen::Quillory
