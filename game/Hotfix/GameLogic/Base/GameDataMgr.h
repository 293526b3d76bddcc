/*
 * Declares the singleton that owns the configuration tables and the player's profile state,
 * together with the operations on both. Start-up fills a byte cache, builds ConfigTables from it,
 * runs the profile steps and then announces that the data is ready. Records held in std::optional
 * stay empty until they are loaded or created; the win, countdown and trial methods test for that
 * or create the record themselves. Those methods change the record in memory and save it within
 * the same call, so memory and storage move together. The implementation is split by concern over
 * several source files that share these members.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/SingletonComponent.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/tasks/task.h"

// ===== Player profile includes =====
#include <set>
#include <unordered_map>
#include <utility>

#include "Hotfix/GameLogic/Base/AccountData.h"
#include "Hotfix/GameLogic/Base/CountdownRewardBag.h"
#include "Hotfix/GameLogic/Base/DailySignData.h"
#include "Hotfix/GameLogic/Base/GlobalData.h"
#include "Hotfix/GameLogic/Base/LinkedWinData.h"
#include "Hotfix/GameLogic/Base/RoomData.h"
#include "Hotfix/GameLogic/Base/SettlementData.h"
#include "Hotfix/GameLogic/Base/SevenSignData.h"
#include "Hotfix/GameLogic/Base/SuppriseReward.h"
#include "Hotfix/GameLogic/Base/TryUseData.h"
#include "Hotfix/Guide/UIGuideId.h"
#include "engine/core/color.h"
#include "engine/tasks/cancellation.h"
// ===== end of the player profile includes =====

class GameConfig;  // the tuning asset (game/Other/GameConfig.h)

namespace Marrowfen::Quillory {

// The game data's scene-component singleton. This header holds the table-loading part
// (GameDataMgr_Config.cpp); the profile parts add theirs.
class GameDataMgr : public SingletonComponent<GameDataMgr> {
public:
    using ConfigCache = std::map<std::string, std::vector<std::uint8_t>>;

    // The configuration root: empty until InitConfigAsync built it, then kept for the run.
    std::unique_ptr<const cfg::Tables> ConfigTables;
    // The tuning asset "GameConfig" from the resources; null when there is none.
    std::shared_ptr<const ::GameConfig> GameConfig;

    // "<persistent data folder>/Bundles/Config": table files here replace the packaged ones.
    static std::string AndroidPersistentConfigDir();

    // The start-up step: packaged table bytes (and overrides) into the cache, then
    // InitializeConfigData, then the cache is dropped. A second call does nothing.
    eng::Task<> InitConfigAsync();
    // Needs the byte cache to be filled, because building ConfigTables reads every table through
    // LoadFromPreloadedCache. The profile steps run after the tables exist, and the ready event
    // goes out last.
    void InitializeConfigData();
    // Empties and drops the cache.
    void ClearPrealoadResources();

    // Table file name → bytes; exists only while InitConfigAsync runs.
    static inline std::unique_ptr<ConfigCache> _preloadedConfigCache;
    // The cache loader handed to cfg::Tables.
    static cfg::TableByteReader LoadFromPreloadedCache(const std::string& file);

    // Profile steps run by InitializeConfigData (the profile's files fill them in).
    void InitLanguageSplitIndex();
    void _initializeAccountData();
    void ResetRoomData();

private:
    // The address is taken by value because the coroutine still uses it after suspending for the
    // file read. Standard exceptions are logged here and not passed on, so one bad override does
    // not end the start-up.
    eng::Task<> LoadFromAndroidPersistentAsync(std::string address);
    // Must run after the last override was loaded and before the real tables are built, since it
    // repairs the cache those tables are read from.
    void DropUnreadableOverrides();

    // Packaged bytes of the addresses an override replaced (none when the package had none),
    // kept until the overrides were tried.
    std::map<std::string, std::optional<std::vector<std::uint8_t>>> packagedBeforeOverride_;
    // Lets the folder check and creation run once per InitConfigAsync instead of once per table
    // address. It stays false when creating the folder fails, so the next address tries again.
    bool overrideDirReady_ = false;

    // ===== Player profile (GameDataMgr_<Concern>.cpp files of the profile) =====
public:
    using NewSkinRow = cfg::Ferrowick::NewSkin;

    static inline const std::string S_ACCOUNT_AAA = "AAA";
    static inline const std::string S_LINKEDWIN = "S_LINKEDWIN";
    static inline const std::string S_COUNTDOWNREWARDBAG = "S_COUNTDOWNREWARDBAG";
    // Key of the stored trial record. Changing the text would leave records saved under the old
    // key unread, and players would start with a fresh one.
    static inline const std::string S_TRYUSE = "S_TRYUSE";
    static inline const std::string S_SEVENSIGN = "S_SEVENSIGN";
    static inline const std::string S_DAILYSIGN = "S_DAILYSIGN";
    // Thirty minutes; used when config row 1007 is missing or its value is not positive.
    static constexpr int DefaultTryUseDismissCooldownSeconds = 1800;
    // Eight hours, counted from TryUseSetTimeTicks; HasTryUseRole clears the trial once more than
    // this has passed.
    static constexpr int TryUseSeconds = 28800;

    void OnDestroyed() override;

    // Account and storage.
    std::optional<AccountData> MAccountData;
    // The day's win count plus a bit mask of the win rewards already taken. ResetToday creates it
    // when empty; the other win methods do nothing or answer false without it.
    std::optional<LinkedWinData> LWData;
    std::vector<int> mKeyTrophyNum;
    // Has two empty states: no bag at all, and a bag whose ItemList is not set. AddCountdownReward
    // creates the missing list but not the missing bag.
    std::optional<CountdownRewardBag> mCountdownRewardBag;
    // Upper limit for ItemList: with the default of 5, a sixth box is refused until one is
    // removed.
    int MaxCountdownRewardNum = 5;
    // Set by RecordWinGame and cleared by the next IsWinGame call. It is not part of the saved
    // record.
    bool isWinGame = false;
    std::vector<UIGuideId> tempFinishGuideIdList;
    bool isInGuide = false;
    bool mIsLastFailed = false;
    // Filled on demand by LoadOrCreateTryUseData, which the trial methods call before they use it.
    std::optional<TryUseData> mTryUseData;
    // The role offered for trial but not yet accepted. Only a value above 0 counts as an offer, so
    // the initial -1 and the 0 set after accepting or dismissing both mean none.
    int mTryUseRoleId = -1;
    int mTryUnlockRoleId = 0;
    int SettlementRoleId = 0;
    bool IsNoAdCondition = false;
    std::string S_SUPPRISE_REWARD_DATA = "S_SUPPRISE_REWARD_DATA";
    // Empty until GetSuppriseRewardData first loads it.
    std::optional<SuppriseReward> mSuppriseReward;
    RoomData mRoomData;
    std::int64_t LastSevenSignTip = 0;
    std::string S_LASTSIGNTIPDATE;
    std::optional<SevenSignData> mSevenSignData;
    std::optional<DailySignData> mDailySignData;

    void ClearAccountData();
    void SaveAccountInfo();
    void SaveLinkedWinData();
    void SaveCountdownRewardBag();
    void SaveTryUseData();
    void SaveSevenSignData();
    void SaveDailySignData();
    int GetInt(const std::string& key, int defaultValue = 0);
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "");
    void SetString(const std::string& key, const std::string& value);
    float GetFloat(const std::string& key, float defaultValue = 0.f);
    void SetFloat(const std::string& key, float value);
    // Gives access to the live record, so a change made through the reference is seen by later
    // callers without a setter.
    GlobalData& MGlobal() { return mGlobalData; }
    const cfg::Ferrowick::Audio* GetAudioConfig(const std::string& id);
    const cfg::Ferrowick::Scene* GetSceneConfig(const std::string& name) const;
    // The lifetime of the day-boundary waits: the start-up component's token when it wires one,
    // else a source of this component cancelled when it is destroyed.
    void SetLifetimeToken(eng::CancellationToken token);

    // Items, roles, skins and outfits.
    int GetItemNum(int itemId) const;
    bool HasEnoughItem(int itemId, int n) const;
    void CostItem(int itemId, int n);
    void AddItem(int itemId, int n);
    const cfg::Ferrowick::Role* GetRoleConfig(int id) const;
    bool GetRoleConfigId(int id, int& roleId) const;
    const cfg::Ferrowick::RoleLevel* GetRoleLevelConfig(int id) const;
    const cfg::Ferrowick::RoleLevel* GetRoleLevelByRoleIdAndLevel(int roleId, int level) const;
    bool HasNextLevel(int id, int& nextId) const;
    bool DoRoleLevelup(int id);
    void LogNewRoleLevelupAnalytics(const cfg::Ferrowick::RoleLevel& row);
    void DebutRole(int id);
    bool HasRoleCanLevelupOrUnlock() const;
    void UpdateAccountName(const std::string& name);
    void UpdateSelectedRole(int id);
    bool HasRole(int id) const;
    void GetCurRoleIdLevel(int& roleId, int& level) const;
    std::vector<const NewSkinRow*> GetRoleDefaultNewSkin(int role) const;
    void PrepareNewSkinDataStruct(int roleId, int skinId);
    void AddRoleUnlockedNewSkin(int roleId, int skinId);
    bool SetRoleWearNewSkin(int role, int skinId);
    SkinMap GetRoleWornNewSkinDic(int role);
    bool IsRoleHasUnlockedNewSkin(int role, int skinId) const;
    bool IsNewSkinWorn(int role, int skinId);
    std::vector<const NewSkinRow*> GetRoleNewSkinConfigList(int role) const;
    SkinMap GetAIRandomNewSkinList(int role) const;
    const cfg::Ferrowick::Outfit* GetOutfitByNewSkinId(int skinId, int& rarity,
                                                       std::string& name) const;
    void GetOutfitAddedValues(int roleLevelId, int& hp, int& atk, float& moveSpeed);
    void GetOutfitAddedValues(int roleLevelId, const SkinMap& skins, int& hp, int& atk,
                              float& moveSpeed) const;
    std::vector<std::string> GetRoleWornNewSkinPrefabList(int role);

    // Settlement.
    std::optional<SettlementData> GetSettlementData(int result, int brawlRank);
    std::vector<const cfg::Ferrowick::Reward*> GetRewardListByType(
        cfg::Ferrowick::RewardType type) const;
    bool GetRewardItem(const cfg::Ferrowick::Reward* box, int& itemId, int& count) const;
    bool GetLookAdReward(cfg::Ferrowick::RewardType type, int& itemId, int& count,
                         std::string& background, std::string& area) const;
    void RecordCombatResult(bool won);
    bool IsLastFailed() const { return mIsLastFailed; }
    int TryUnlockRoleId();

    // Sign-in tracks.
    void InitializeSignData();
    void InitializeSevenData();
    void InitializeDailyData();
    void CheckFallSevenSign();
    void CheckDailyFallSign();
    eng::Task<> ScheduleDailyCheckAsync(std::function<void()> callback,
                                        eng::CancellationToken token);
    void UpdateSignState(SignDateData& entry);
    int GetSevenPassedSignDays();
    int GetDailyPassedSignDays(std::int64_t nowTicks) const;
    void SignSeven(int index);
    void SignDaily(int index);
    void ShowItemRewardTip(int rewardId, int itemId, int count);
    std::pair<std::string, int> GetSignRewardItemInfo(int signId) const;
    bool IsSevenSignFull() const;
    bool IsSevenSignAllFinished() const;
    bool NeedPopupSevenSign() const;
    bool NeedShowSignTip();
    bool NeedShowSevenSignTip();
    bool NeedShowDailySignTip() const;
    // Returns the optional itself, so the caller must test it before reading the record inside.
    std::optional<SevenSignData>& GetSevenSignData() { return mSevenSignData; }
    std::optional<DailySignData>& GetDailySignData() { return mDailySignData; }
    static std::int64_t GetSignDay(std::int64_t ticks);
    static std::int64_t GetSignDayStartTime(std::int64_t ticks);

    // Linked wins, countdown bag, trial role, surprise reward.
    void ResetToday();
    // Does nothing when LWData is empty, and then the one-shot win flag is not set either.
    void RecordWinGame();
    // Reading consumes the flag: after one win the first call returns true and the second false.
    // Call it once per decision and keep the result.
    bool IsWinGame();
    bool IsReach(int n) const;
    // True only if the day's wins still reach n and the bit for n is set.
    bool IsFetched(int n) const;
    // Marks reward n as taken without checking the wins or granting anything. Callers should ask
    // IsReach and IsFetched first.
    void Fetch(int n);
    // Returns a copy of the new box, or nothing when the bag is missing or full or the reward has
    // no positive Time. Pass updateHub as false to add the box without sending the update event.
    std::optional<CountdownRewardBagItem> AddCountdownReward(int rewardId, bool updateHub);
    int GetRemainingSeconds(const CountdownRewardBagItem& box) const;
    // The start time in ticks serves as the box's identity, so pass the StartTime of the box that
    // AddCountdownReward or a getter returned.
    void RemoveCountdownReward(std::int64_t startTime);
    bool IsCountdownRewardBagFull() const;
    // Tells whether the list is absent. A list that exists but holds no boxes gives false.
    bool IsCountdowRewardBagNull() const;
    // The front box is the one added earliest; it is returned even if its time has already run
    // out.
    std::optional<CountdownRewardBagItem> GetFirstCountdownRewardItem() const;
    bool IsRewardInCountdown(int rewardId) const;
    // Considers only boxes with time left, so a finished box still lying in the bag is not found
    // here.
    std::optional<CountdownRewardBagItem> GetCountdownRewardItemByRewardId(int rewardId) const;
    std::optional<CountdownRewardBag>& MCountdownRewardBag() { return mCountdownRewardBag; }
    // Draws an offer and remembers it in mTryUseRoleId. Returns 0 when the daily limit is reached
    // or no role qualifies, and an earlier offer is then left unchanged.
    int GetTryUseRoleId();
    // Turns the current offer into the running trial and counts it against the day's limit. Call
    // GetTryUseRoleId first, because without an offer the stored role becomes 0.
    void SetTryUseRole();
    // Not a pure query: an expired trial is cleared and saved here. Both outputs are 0 whenever
    // the result is false.
    bool HasTryUseRole(int& roleId, int& remainingSeconds);
    int GetCombatRoleLevelId();
    void ClearTryUseRole();
    // Starts the popup cooldown and drops the offer; the day's trial count is not touched.
    void RecordTryUseDismissed();
    int GetTryUseDismissCooldownSeconds() const;
    bool CanShowTryUsePopup();
    // Loads the record on first use. The reference points into mSuppriseReward, and changes made
    // through it are not stored until StoreSuppriseReward runs.
    SuppriseReward& GetSuppriseRewardData();
    void RecordGetSuppriseReward();

    // Guides and trophy road.
    bool NeedGuide(UIGuideId id);
    bool IsGuideFinished(UIGuideId id);
    void FinishGuide(UIGuideId id, bool store);
    void ResetGuide(UIGuideId id);
    void SetInGuide(bool inGuide) { isInGuide = inGuide; }
    bool IsInGuide() const { return isInGuide; }
    void SetCachedTrophyNum(int n);
    void ExchangeTrophyNum(int n);
    bool IsTrophyFetched(int tierId);
    void OnTrophyItemFetched(int tierId);
    void OnTrophyRewardBoxFetched(int tierId, int itemId, int count);
    const cfg::Ferrowick::Item* TryGetTrophyReward(int tierId, int& count);
    const cfg::Ferrowick::Item* getTrophyRewardBoxItem(int boxId, int& count) const;
    bool GetTrophyTipInfo(int& current, int& tierCount);

    // Room roster.
    RoomData& MRoomData() { return mRoomData; }
    void SetRoomInfo(int playerId, int roleLevelId, int factorId, CombatCamp camp, int maxPlayers);
    void AddAIPlayer(int playerId, int roleLevelId, int robotId, int aiId, int factorId,
                     CombatCamp camp);
    eng::Color GetCampColor(int playerId) const;
    eng::Color GetCampColor(CombatCamp camp) const;
    eng::Color GetLocalPlayerCampColor() const;
    eng::Color GetPaintCampRepresentativeColor(CombatCamp camp, int preferredPlayerId) const;
    eng::Color GetCampFGColor(CombatCamp camp) const;
    const void* GetSkinIcon(int playerId) const { return (void)playerId, nullptr; }

    // Language texts.
    std::string GetLanguageField(const cfg::Ferrowick::Language& row) const;
    std::string GetCurLanguageText(const std::string& text);
    std::string GetCurLanguageTextWithSelfDefault(const std::string& text);
    bool TryGetSplitTranslatedText(const std::string& text, std::string& result);
    static bool ContainsCjkCharacter(const std::string& text);
    // "zh_CN", "zh_SG" and "zh_Hans..." (either separator); Traditional Chinese is not.
    static bool IsSimplifiedChineseLanguage(std::string language);

private:
    eng::Preferences& Prefs() const;
    std::int64_t Now() const;
    int TodayDayOfMonth() const;
    void StartCloudSync();
    // An empty result means there is no usable record, and the trial and surprise-reward loaders
    // then build a fresh one. As the template is only declared here, a file that calls it needs
    // its definition or an explicit instantiation for that Record.
    template <class Record>
    std::optional<Record> LoadRecord(const std::string& key, Record (*read)(std::string_view));
    AccountData NewAccount();
    void ArmSevenCheck();
    void ArmDailyCheck();
    void ArmCheck(std::optional<eng::CancellationSource>& slot, void (GameDataMgr::*check)());
    eng::CancellationToken LifetimeToken();
    // Returns at once when the record is already in memory, so repeated calls do not overwrite
    // unsaved changes.
    void LoadOrCreateTryUseData();
    // Counts 0 when the record carries another day, without changing the record; SetTryUseRole
    // does the actual reset.
    int TodayTrials() const;
    void LoadSuppriseReward();
    void StoreSuppriseReward();
    std::string SignText(const std::string& key);
    void Tip(const std::string& key, bool errorSound);
    eng::Color CampTableColor(const std::vector<eng::Color>* table, int index) const;

    GlobalData mGlobalData{false};
    std::unordered_map<std::string, const cfg::Ferrowick::Audio*> audioConfigMap_;
    bool audioConfigMapBuilt_ = false;
    std::set<std::u16string> _languageKeySet;
    bool languageKeySetBuilt_ = false;
    int _maxLanguageKeyLength = 0;
    std::unordered_map<std::string, std::string> _splitTranslateCache;
    std::optional<eng::CancellationSource> sevenCheck_;
    std::optional<eng::CancellationSource> dailyCheck_;
    std::optional<eng::CancellationToken> lifetimeToken_;
    eng::CancellationSource ownLifetime_;
    // ===== end of the player profile =====
};

}  // namespace Marrowfen::Quillory
