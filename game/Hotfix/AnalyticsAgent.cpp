/*
 * Sends gameplay events to two destinations, the attribution SDK and the Ostrel bridge, once the
 * player has consented. The first frame, or a later call to TryInitAnalyticsAfterPrivacyConsent,
 * starts attribution, then the bridge, then the login and per-minute routines. Events built by
 * SendAttribution share mEventParams and go to attribution alone. Events passed to LogNewEvent go
 * to both, and a routine holds the bridge's copy while the bridge is not ready. LogCustomEvent and
 * LogNewEvent drop an event logged before consent instead of queueing it.
 */
#include "Hotfix/AnalyticsAgent.h"

#include <fmt/format.h>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/PlatformPrefs.h"
#include "ChannelSdks/SdkSettings.h"
#include "Hotfix/AnalyticsEventName.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "Hotfix/QyAnalyticsEventName.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
// Twenty checks half a second apart give the bridge about ten seconds to become ready before a
// waiting event is given up.
constexpr int kRetryChecks = 20;
constexpr double kRetrySeconds = 0.5;
constexpr double kRepeatSeconds = 60.0;
}  // namespace

// Gives an empty string when no engine is current, whereas NowText and TodayText require one.
std::string AnalyticsAgent::DeviceId() {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->Device().DeviceUniqueIdentifier() : std::string();
}

std::string AnalyticsAgent::NowText() {
    return eng::Engine::Current()->Wall().Now().Format("yyyy-MM-dd HH:mm:ss.fff");
}

std::string AnalyticsAgent::TodayText() {
    return eng::Engine::Current()->Wall().Now().Format("yyyy-MM-dd");
}

void AnalyticsAgent::OnWake() {
    Instance = this;
    eng::MarkSurvivor(GetObject());
}

void AnalyticsAgent::OnFirstFrame() {
    TryInitAnalyticsAfterPrivacyConsent();
}

void AnalyticsAgent::OnDestroyed() {
    // When a newer agent has already woken, destroying the older one must leave the newer one's
    // pointer in place.
    if (Instance == this)
        Instance = nullptr;
}

// May be called repeatedly. Without consent it does nothing; with it, flags keep the attribution
// setup and the routines to one run per agent, while the bridge's Init and SetCrashUserId are
// called each time. Attribution comes before the routines because LogCustomEvent drops events
// until mQuaylinkInitialized is set.
void AnalyticsAgent::TryInitAnalyticsAfterPrivacyConsent() {
    if (!OstrelAnalyticsBridge::HasPrivacyConsent())
        return;
    InitQuaylinkIfNeeded();
    OstrelAnalyticsBridge::Init(eng::Engine::Current()->Device().IsDevelopmentBuild());
    OstrelAnalyticsBridge::SetCrashUserId(DeviceId());
    StartPostConsentTasksIfNeeded();
}

void AnalyticsAgent::QuaylinkOnRequestResponse(int statusCode) {
    eng::LogInfo(fmt::format("[Quaylink] 请求返回状态码: {}", statusCode));
}

void AnalyticsAgent::InitQuaylinkIfNeeded() {
    if (mQuaylinkInitialized)
        return;
    const ChannelSdks::SdkSettings& settings = ChannelSdks::CurrentSdkSettings();
    auto& attribution = *ChannelSdks::Sdks().attribution;
    attribution.SubscribeRequestResponse(&AnalyticsAgent::QuaylinkOnRequestResponse);
    attribution.SetDebug(false);
    // Passing this agent as the conversion listener is what routes attribution results to
    // OnConversionDataReceived and OnConversionDataFailed.
    attribution.Init(settings.attributionDeveloperKey, settings.attributionAppId, this);
    attribution.Start();
    mQuaylinkInitialized = true;
}

void AnalyticsAgent::StartPostConsentTasksIfNeeded() {
    if (mPostConsentTasksStarted)
        return;
    // Guards against a second pair of per-minute loops, which would double the minutes reported by
    // LogHoldonTime.
    mPostConsentTasksStarted = true;
    StartRoutine(LoginRoutine());
    StartRoutine(RepeatEveryMinute(&AnalyticsAgent::LogHoldonTime));
    StartRoutine(RepeatEveryMinute(&AnalyticsAgent::LogNewOnlineTimeEvent));
}

eng::Routine AnalyticsAgent::LoginRoutine() {
    co_await eng::routine::Seconds(0.1);
    // Despite its name, login_date carries the time down to milliseconds, as NowText formats it.
    SendAttribution({AnalyticsEventName::Login}, {{"login_date", NowText()}});
}

// Waits before sending, so the first event goes out a minute after the start and a session shorter
// than that reports none. The loop has no exit of its own.
eng::Routine AnalyticsAgent::RepeatEveryMinute(void (AnalyticsAgent::*event)()) {
    while (true) {
        co_await eng::routine::Seconds(kRepeatSeconds);
        (this->*event)();
    }
}

void AnalyticsAgent::LogCustomEvent(const std::string& eventName,
                                    const ChannelSdks::OrderedMap& eventParams) {
    // Consent alone is not enough: it can already be given while attribution has not yet been
    // initialised by this agent.
    if (!OstrelAnalyticsBridge::HasPrivacyConsent() || !mQuaylinkInitialized)
        return;
    ChannelSdks::Sdks().attribution->SendEvent(eventName, eventParams);
}

void AnalyticsAgent::LogNewEvent(const std::string& eventName,
                                 const ChannelSdks::OrderedMap* eventParams) {
    if (eventName.empty() || !OstrelAnalyticsBridge::HasPrivacyConsent())
        return;
    // Works on a copy, so the caller's map stays unchanged and the retry routine can take the
    // parameters over. A user_id set by the caller is kept.
    ChannelSdks::OrderedMap params = eventParams ? *eventParams : ChannelSdks::OrderedMap{};
    if (!params.Contains("user_id"))
        params.Set("user_id", DeviceId());
    if (mQuaylinkInitialized)
        ChannelSdks::Sdks().attribution->SendEvent(eventName, params);
    // Attribution has had its chance by now, so the retry calls only the bridge and attribution
    // does not get the event twice.
    if (OstrelAnalyticsBridge::IsAnalyticsReady())
        OstrelAnalyticsBridge::LogEvent(eventName, &params);
    else
        StartRoutine(RetryOstrelNewEvent(eventName, std::move(params)));
}

// Takes its arguments by value because the coroutine outlives the call that started it; references
// could dangle after the first wait.
eng::Routine AnalyticsAgent::RetryOstrelNewEvent(std::string eventName,
                                                 ChannelSdks::OrderedMap eventParams) {
    for (int i = 0; i < kRetryChecks; ++i) {
        co_await eng::routine::Seconds(kRetrySeconds);
        if (OstrelAnalyticsBridge::IsAnalyticsReady()) {
            OstrelAnalyticsBridge::LogEvent(eventName, &eventParams);
            co_return;
        }
    }
    eng::LogWarning("[Ostrel] 等待初始化超时，事件未上报: " + eventName);
}

// The bridge must be ready before the date is checked and stored, so a session in which it never
// gets ready does not use up the day's event. If several calls wait at once, the first to get
// through stores the date and the others stop at the check.
void AnalyticsAgent::TryLogNewStartGameOncePerDay() {
    if (OstrelAnalyticsBridge::IsAnalyticsReady())
        LogNewStartGameOncePerDayInternal();
    else
        StartRoutine(RetryLogNewStartGameOncePerDay());
}

eng::Routine AnalyticsAgent::RetryLogNewStartGameOncePerDay() {
    for (int i = 0; i < kRetryChecks; ++i) {
        co_await eng::routine::Seconds(kRetrySeconds);
        if (OstrelAnalyticsBridge::IsAnalyticsReady()) {
            LogNewStartGameOncePerDayInternal();
            co_return;
        }
    }
    eng::LogWarning("[Ostrel] qy_start_game 等待初始化超时，今日未上报");
}

void AnalyticsAgent::LogNewStartGameOncePerDayInternal() {
    const std::string today = TodayText();
    eng::Preferences& prefs = ChannelSdks::PlatformPrefs();
    // Any difference counts as a new day, including a clock set back, since the dates are compared
    // as text for equality.
    if (prefs.GetString(LastQyStartGameDateKey, "") == today)
        return;
    LogNewEvent(QyAnalyticsEventName::StartGame, nullptr);
    prefs.SetString(LastQyStartGameDateKey, today);
    prefs.Save();
}

// All names go out with the same parameters. The map is filled before LogCustomEvent checks
// consent, so EventParams() shows the latest event even when it was not sent.
void AnalyticsAgent::SendAttribution(std::initializer_list<std::string> names, Params params) {
    mEventParams.Clear();
    for (const auto& [key, value] : params)
        mEventParams.Set(key, value);
    mEventParams.Set("user_id", DeviceId());
    for (const std::string& name : names)
        LogCustomEvent(name, mEventParams);
}

// Sends a general event and a specific one: mode "brawl" with role "7" gives the base name and the
// base name followed by "_brawl_7".
void AnalyticsAgent::LogStartGameEvent(const std::string& modeName, const std::string& roleId) {
    const std::string base = AnalyticsEventName::StartGame;
    SendAttribution({base, base + "_" + modeName + "_" + roleId},
                    {{"start_time", NowText()}, {"role_id", roleId}});
}

// Follows the same two-name scheme as LogStartGameEvent. The mode id appears only in the
// parameters, and the duration is passed on as the caller's text.
void AnalyticsAgent::LogWinGame(const std::string& modeId, const std::string& modeName,
                                const std::string& roleId, const std::string& duration) {
    const std::string base = AnalyticsEventName::WinGame;
    SendAttribution({base, base + "_" + modeName + "_" + roleId}, {{"mode_id", modeId},
                                                                   {"mode_name", modeName},
                                                                   {"role_id", roleId},
                                                                   {"win_time", NowText()},
                                                                   {"battle_duration", duration}});
}

// Each event stands for one minute of play, so the fixed "1" has to stay in step with
// kRepeatSeconds.
void AnalyticsAgent::LogHoldonTime() {
    SendAttribution({AnalyticsEventName::HoldonTime},
                    {{"holdon_day", TodayText()}, {"holdon_minutes", "1"}});
}

// Sends just the suffixed name, such as the base name plus "_7" for role "7", with no plain base
// event beside it. The attribution methods below do the same.
void AnalyticsAgent::LogTryUse(const std::string& roleId, bool hasRole) {
    SendAttribution({std::string(AnalyticsEventName::TryUse) + "_" + roleId},
                    {{"role_id", roleId}, {"has_role", hasRole ? "T" : "F"}});
}

void AnalyticsAgent::LogClickUITimes(const std::string& uiName) {
    SendAttribution({std::string(AnalyticsEventName::ClickUITimes) + "_" + uiName},
                    {{"ui_name", uiName}});
}

void AnalyticsAgent::LogLevelupTimes(const std::string& roleId, const std::string& level) {
    SendAttribution({std::string(AnalyticsEventName::LevelUpTimes) + "_" + roleId + "_" + level},
                    {{"role_id", roleId}, {"role_level", level}});
}

void AnalyticsAgent::LogTyophyProg(const std::string& value) {
    SendAttribution({std::string(AnalyticsEventName::TrophyProg) + "_" + value},
                    {{"prog_value", value}});
}

void AnalyticsAgent::LogNewGuideSceneProg(const std::string& value) {
    SendAttribution({std::string(AnalyticsEventName::NewGuideScene) + "_" + value},
                    {{"prog_value", value}});
}

// Role "7", level "3" and skin "2" give the suffix "_7_3_2", so the order of the parts is part of
// the event's identity.
void AnalyticsAgent::LogSelectRole(const std::string& roleId, const std::string& level,
                                   const std::string& skin) {
    SendAttribution(
        {std::string(AnalyticsEventName::SelectRole) + "_" + roleId + "_" + level + "_" + skin},
        {{"role_id", roleId}, {"role_level", level}, {"role_skin", skin}});
}

// Every distinct combination of type, position and success text makes its own event name, so a
// change in the callers' wording starts a new event.
void AnalyticsAgent::LogWatchAd(const std::string& adType, const std::string& position,
                                const std::string& success) {
    SendAttribution(
        {std::string(AnalyticsEventName::WatchAd) + "_" + adType + "_" + position + "_" + success},
        {{"ad_type", adType}, {"ad_position", position}, {"ad_success", success}});
}

void AnalyticsAgent::LogDressOnSkinTimes(const std::string& roleId, const std::string& skinId) {
    SendAttribution(
        {std::string(AnalyticsEventName::DressOnSkinTimes) + "_" + roleId + "_" + skinId},
        {{"role_id", roleId}, {"role_skin_id", skinId}});
}

// Called by the per-minute routine. Null parameters here and in the fixed events below mean that
// LogNewEvent sends user_id alone.
void AnalyticsAgent::LogNewOnlineTimeEvent() {
    LogNewEvent(QyAnalyticsEventName::OnlineTime, nullptr);
}
void AnalyticsAgent::LogNewBeginnerLevelStart() {
    LogNewEvent(QyAnalyticsEventName::BeginnerLevelStart, nullptr);
}
void AnalyticsAgent::LogNewBeginnerLevel() {
    LogNewEvent(QyAnalyticsEventName::BeginnerLevel, nullptr);
}
void AnalyticsAgent::LogNewSplashStart() {
    LogNewEvent(QyAnalyticsEventName::SplashStart, nullptr);
}
void AnalyticsAgent::LogNewBrawlStart() {
    LogNewEvent(QyAnalyticsEventName::BrawlStart, nullptr);
}
void AnalyticsAgent::LogNewSkinLottery() {
    LogNewEvent(QyAnalyticsEventName::SkinLottery, nullptr);
}
void AnalyticsAgent::LogNewSkinChange() {
    LogNewEvent(QyAnalyticsEventName::SkinChange, nullptr);
}
void AnalyticsAgent::LogNewSurprisePlay() {
    LogNewEvent(QyAnalyticsEventName::SurprisePlay, nullptr);
}
void AnalyticsAgent::LogNewDoublePlay() {
    LogNewEvent(QyAnalyticsEventName::DoublePlay, nullptr);
}

// Picks the name by the row's position among the look-advert rows, not by its id. With rows 11
// (advert), 12 (other) and 13 (advert), shop id 13 gets the second name because row 12 is not
// counted. Reordering the table therefore changes which event a shop item reports.
std::string AnalyticsAgent::GetNewViewingPlayEventName(int shopId) {
    if (eng::Engine::Current() == nullptr)
        return {};
    const auto& tables = GameDataMgr::Instance().ConfigTables;
    if (!tables)
        return {};
    static constexpr const char* names[] = {QyAnalyticsEventName::Viewing1Play,
                                            QyAnalyticsEventName::Viewing2Play,
                                            QyAnalyticsEventName::Viewing3Play};
    int count = 0;
    for (const auto* row : tables->TbShop().DataList()) {
        if (row->PurchaseType != cfg::Ferrowick::ShopPurchaseType::LookAD)
            continue;
        // Here count is the number of advert rows ahead of this one; the fourth has 3 and gets an
        // empty name instead of an index past the array.
        if (row->Id == shopId)
            return count < 3 ? names[count] : std::string();
        ++count;
    }
    return {};
}

void AnalyticsAgent::LogNewViewingPlay(int shopId) {
    const std::string name = GetNewViewingPlayEventName(shopId);
    if (!name.empty())
        LogNewEvent(name, nullptr);
}

// Setting user_id here fixes it right after role_id; LogNewEvent then finds it present and does
// not add it again.
ChannelSdks::OrderedMap AnalyticsAgent::BuildNewRoleParams(int roleId) const {
    ChannelSdks::OrderedMap params;
    params.Set("role_id", std::to_string(roleId));
    params.Set("user_id", DeviceId());
    return params;
}

// Filters with IsTrackedRoleGet, not the IsTrackedRole used by the level-up and result events, so
// changing one set of roles need not change the other.
void AnalyticsAgent::LogNewRoleGet(int roleId) {
    if (!QyAnalyticsEventName::IsTrackedRoleGet(roleId))
        return;
    const auto params = BuildNewRoleParams(roleId);
    LogNewEvent(QyAnalyticsEventName::GetRoleGetEvent(roleId), &params);
}

void AnalyticsAgent::LogNewRoleLevelUp(int roleId, int level) {
    if (!QyAnalyticsEventName::IsTrackedRole(roleId))
        return;
    auto params = BuildNewRoleParams(roleId);
    // The level travels as a parameter, so one event name per role covers all its levels, unlike
    // LogLevelupTimes, which puts the level into the name.
    params.Set("level", std::to_string(level));
    LogNewEvent(QyAnalyticsEventName::GetRoleLevelUpEvent(roleId), &params);
}

// The outcome is carried by the event name alone; the parameters are the same for a win and a
// loss.
void AnalyticsAgent::LogNewRoleSplashResult(int roleId, bool win) {
    if (!QyAnalyticsEventName::IsTrackedRole(roleId))
        return;
    const auto params = BuildNewRoleParams(roleId);
    LogNewEvent(win ? QyAnalyticsEventName::GetRoleSplashWinEvent(roleId)
                    : QyAnalyticsEventName::GetRoleSplashLoseEvent(roleId),
                &params);
}

// Mirrors LogNewRoleSplashResult with the brawl names, including the silent return for an
// untracked role.
void AnalyticsAgent::LogNewRoleBrawlResult(int roleId, bool win) {
    if (!QyAnalyticsEventName::IsTrackedRole(roleId))
        return;
    const auto params = BuildNewRoleParams(roleId);
    LogNewEvent(win ? QyAnalyticsEventName::GetRoleBrawlWinEvent(roleId)
                    : QyAnalyticsEventName::GetRoleBrawlLoseEvent(roleId),
                &params);
}

// Conversion results are only logged; no state in this agent depends on whether or when they
// arrive.
void AnalyticsAgent::OnConversionDataReceived(const std::string& data) {
    eng::LogInfo("归因数据：" + data);
}

void AnalyticsAgent::OnConversionDataFailed(const std::string& error) {
    eng::LogInfo("归因失败：" + error);
}

}  // namespace Marrowfen::Quillory
