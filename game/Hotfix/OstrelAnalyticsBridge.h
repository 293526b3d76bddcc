#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "ChannelSdks/Api/SdkTypes.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

// Between the game and the analytics SDK: privacy consent, initialisation after consent, event
// ids and attributes, and crash reports with de-duplication.
class OstrelAnalyticsBridge {
public:
    OstrelAnalyticsBridge() = delete;

    static constexpr const char* ChannelId = "jovr";
    static constexpr const char* PrivacyConsentKey = "LS_OstrelPrivacyGranted";
    static constexpr int MaxCustomLogLength = 5120;
    static constexpr double CrashDedupSeconds = 3.0;
    static std::string PrivacyPolicyUrl();
    static std::string EngineCrashType();

    static bool IsSupported() { return true; }
    static bool IsAnalyticsReady();
    static bool IsApmInitialized();
    static bool HasPrivacyConsent();

    static void GrantPrivacyConsent(bool logEnabled);
    static void PreInit(bool logEnabled);
    static void Init(bool logEnabled);

    // `eventParams` may be null.
    static void LogEvent(const std::string& eventId, const ChannelSdks::OrderedMap* eventParams);
    static void SetCrashUserId(const std::string& userId);
    static void AddCrashCustomInfo(const std::string& key, const std::string& value);
    static void ReportCustomCrash(const std::string& message, const std::string& type);

    // The pieces below are public for the hooks and the tests.
    static std::string ResolveOstrelEventId(std::string_view eventId);
    static ChannelSdks::OrderedMap SanitizeAttributes(const ChannelSdks::OrderedMap& source);
    // Any thread.
    static bool ShouldReportCrash(std::string_view message);
    // The first `maxLength` code points of UTF-8 text, never splitting a sequence.
    static std::string Truncate(std::string_view value, std::size_t maxLength);
    static void OnEngineLogMessageReceived(const std::string& logText,
                                           const std::string& stackTrace, eng::LogType type);
    // Any thread; a null error is an unknown one.
    static void OnUnhandledException(std::exception_ptr error);

    // Static state is process-wide; tests start each case from scratch with this.
    static void ResetStateForTests();

private:
    static std::string GetAppKey();
    static std::string GetChannelId() { return ChannelId; }
    static void PreInitInternal(bool logEnabled);
    static void SubmitPolicyGrantResult();
    static bool InitInternal(bool logEnabled);
    static void InitApmCrash(const std::string& appKey, const std::string& channelId,
                             bool logEnabled);
    static void HookEngineCrashListeners();
    static void SendAndroidEvent(const std::string& eventId,
                                 const ChannelSdks::OrderedMap& attributes);
};

}  // namespace Marrowfen::Quillory
