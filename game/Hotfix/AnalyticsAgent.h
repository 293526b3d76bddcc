#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "ChannelSdks/Api/AttributionSdk.h"
#include "ChannelSdks/Api/SdkTypes.h"
#include "engine/core/component.h"
#include "engine/tasks/routine.h"

namespace Marrowfen::Quillory {

// The one place the game reports analytics: attribution events, and product events ("qy_")
// that also go to the analytics SDK. Nothing is sent before the player's privacy consent.
// A component of the boot scene that survives scene loads.
class AnalyticsAgent : public eng::Component, public ChannelSdks::ConversionListener {
public:
    // The last agent to wake; null once it is destroyed.
    static inline AnalyticsAgent* Instance = nullptr;
    static constexpr const char* LastQyStartGameDateKey = "qy_analytics_last_start_game_date";

    void OnWake() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    void TryInitAnalyticsAfterPrivacyConsent();
    void TryLogNewStartGameOncePerDay();

    void LogCustomEvent(const std::string& eventName, const ChannelSdks::OrderedMap& eventParams);
    // `eventParams` may be null.
    void LogNewEvent(const std::string& eventName, const ChannelSdks::OrderedMap* eventParams);

    // Attribution events.
    void LogStartGameEvent(const std::string& modeName, const std::string& roleId);
    void LogWinGame(const std::string& modeId, const std::string& modeName,
                    const std::string& roleId, const std::string& duration);
    void LogHoldonTime();
    void LogTryUse(const std::string& roleId, bool hasRole);
    void LogClickUITimes(const std::string& uiName);
    void LogLevelupTimes(const std::string& roleId, const std::string& level);
    void LogTyophyProg(const std::string& value);
    void LogNewGuideSceneProg(const std::string& value);
    void LogSelectRole(const std::string& roleId, const std::string& level,
                       const std::string& skin);
    void LogWatchAd(const std::string& adType, const std::string& position,
                    const std::string& success);
    void LogDressOnSkinTimes(const std::string& roleId, const std::string& skinId);

    // Product events.
    void LogNewOnlineTimeEvent();
    void LogNewBeginnerLevelStart();
    void LogNewBeginnerLevel();
    void LogNewSplashStart();
    void LogNewBrawlStart();
    void LogNewSkinLottery();
    void LogNewSkinChange();
    void LogNewSurprisePlay();
    void LogNewViewingPlay(int shopId);
    void LogNewDoublePlay();
    void LogNewRoleGet(int roleId);
    void LogNewRoleLevelUp(int roleId, int level);
    void LogNewRoleSplashResult(int roleId, bool win);
    void LogNewRoleBrawlResult(int roleId, bool win);

    // "" when the shop id is not among the first three look-advert rows.
    static std::string GetNewViewingPlayEventName(int shopId);

    // Conversion listener of the attribution SDK.
    void OnConversionDataReceived(const std::string& data) override;
    void OnConversionDataFailed(const std::string& error) override;
    void OnAppOpenAttribution(const std::string&) override {}
    void OnAppOpenAttributionFailed(const std::string&) override {}

    bool QuaylinkInitialized() const { return mQuaylinkInitialized; }
    const ChannelSdks::OrderedMap& EventParams() const { return mEventParams; }

private:
    using Params = std::initializer_list<std::pair<const char*, std::string>>;

    void InitQuaylinkIfNeeded();
    void StartPostConsentTasksIfNeeded();
    void LogNewStartGameOncePerDayInternal();
    static void QuaylinkOnRequestResponse(int statusCode);
    // Clears mEventParams, fills it in order, adds "user_id" last, sends each name.
    void SendAttribution(std::initializer_list<std::string> names, Params params);
    ChannelSdks::OrderedMap BuildNewRoleParams(int roleId) const;

    eng::Routine LoginRoutine();
    eng::Routine RepeatEveryMinute(void (AnalyticsAgent::*event)());
    eng::Routine RetryOstrelNewEvent(std::string eventName, ChannelSdks::OrderedMap eventParams);
    eng::Routine RetryLogNewStartGameOncePerDay();

    static std::string DeviceId();
    static std::string NowText();
    static std::string TodayText();

    ChannelSdks::OrderedMap mEventParams;
    bool mQuaylinkInitialized = false;
    bool mPostConsentTasksStarted = false;
};

}  // namespace Marrowfen::Quillory
