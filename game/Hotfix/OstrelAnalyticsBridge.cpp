/*
 * Takes the analytics SDK from stored consent to running event and crash reporting.
 * GrantPrivacyConsent stores the consent and calls Init, which pre-initialises if needed, starts
 * event tracking, then brings up crash collection and hooks the engine log and unhandled errors.
 * LogEvent renames the event and filters its attributes before sending; both hooks end in
 * ReportCustomCrash, which drops quick repeats. Progress is kept in process-wide flags, and events
 * or crash reports that arrive before the matching flag is set are dropped, not queued. A
 * std::exception from an analytics call is logged and goes no further.
 */
#include "Hotfix/OstrelAnalyticsBridge.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/PlatformPrefs.h"
#include "ChannelSdks/SdkSettings.h"
#include "ChannelSdks/UnhandledErrors.h"
#include "engine/core/engine.h"

namespace Marrowfen::Quillory {

namespace {

std::atomic<bool> sPreInitialized{false};
std::atomic<bool> sInitialized{false};
std::atomic<bool> sApmInitialized{false};
std::atomic<bool> sCrashListenersHooked{false};

// The de-duplication state is shared with the unhandled-error hook, which may run on any thread.
std::mutex sCrashMutex;
// Empty until the first report, so the first message is never taken for a repeat. Guarded, like
// the time below, by sCrashMutex.
std::optional<std::string> sLastCrashSignature;
double sLastCrashReportTime = -999.0;

// A function-local static is built on first use, so it does not depend on the order in which
// globals are constructed.
eng::LogSubscription& LogHook() {
    static eng::LogSubscription subscription;
    return subscription;
}
int sUnhandledHookId = 0;

const ChannelSdks::ActivityHandle& CurrentActivity() {
    static const ChannelSdks::ActivityHandle activity;
    return activity;
}

double RealNow() {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->Clock().RealtimeSinceStartup() : 0.0;
}

std::string Demangled(const char* name) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If demangling
    // fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// Returns the byte index just past the first maxCodePoints code points, or the text size when
// there are fewer. For "aéb", four bytes, and a limit of 2 it steps over both bytes of "é" and
// returns 3, the index of "b".
std::size_t CodePointEnd(std::string_view text, std::size_t maxCodePoints) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) belong to the code point before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (count == maxCodePoints)
            return i;
        ++count;
    }
    return text.size();
}

}  // namespace

std::string OstrelAnalyticsBridge::PrivacyPolicyUrl() {
    return ChannelSdks::CurrentSdkSettings().privacyPolicyUrl;
}

std::string OstrelAnalyticsBridge::EngineCrashType() {
    return ChannelSdks::CurrentSdkSettings().engineCrashType;
}

std::string OstrelAnalyticsBridge::GetAppKey() {
    return ChannelSdks::CurrentSdkSettings().analyticsAppKey;
}

bool OstrelAnalyticsBridge::IsAnalyticsReady() {
    return sInitialized.load();
}
bool OstrelAnalyticsBridge::IsApmInitialized() {
    return sApmInitialized.load();
}

bool OstrelAnalyticsBridge::HasPrivacyConsent() {
    // A missing key reads as 0, so consent counts as refused until a 1 has been stored.
    return ChannelSdks::PlatformPrefs().GetInt(PrivacyConsentKey, 0) == 1;
}

// The consent is saved before any SDK call, so a failing SDK cannot undo it. Later calls skip the
// storing and the submission but still reach Init, which lets a start that failed earlier be tried
// again.
void OstrelAnalyticsBridge::GrantPrivacyConsent(bool logEnabled) {
    if (!HasPrivacyConsent()) {
        eng::Preferences& prefs = ChannelSdks::PlatformPrefs();
        prefs.SetInt(PrivacyConsentKey, 1);
        prefs.Save();
        SubmitPolicyGrantResult();
    }
    Init(logEnabled);
}

void OstrelAnalyticsBridge::SubmitPolicyGrantResult() {
    try {
        ChannelSdks::Sdks().analytics->Config().SubmitPolicyGrantResult(CurrentActivity(), true);
    } catch (const std::exception& error) {
        eng::LogWarning(std::string("[Ostrel] submitPolicyGrantResult 失败: ") + error.what());
    }
}

void OstrelAnalyticsBridge::PreInit(bool logEnabled) {
    // An empty app key returns without setting the flag, so a later call can still pre-initialise
    // once a key is configured.
    if (sPreInitialized.load() || GetAppKey().empty())
        return;
    PreInitInternal(logEnabled);
    sPreInitialized.store(true);
}

void OstrelAnalyticsBridge::PreInitInternal(bool logEnabled) {
    try {
        auto& config = ChannelSdks::Sdks().analytics->Config();
        config.SetLogEnabled(logEnabled);
        config.PreInit(CurrentActivity(), GetAppKey(), GetChannelId());
        eng::LogInfo("[Ostrel] preInit 完成");
    } catch (const std::exception& error) {
        eng::LogWarning(std::string("[Ostrel] preInit 失败: ") + error.what());
    }
}

void OstrelAnalyticsBridge::Init(bool logEnabled) {
    if (sInitialized.load())
        return;
    // Consent is checked before Init makes any SDK call. PreInit has no such check of its own.
    if (!HasPrivacyConsent()) {
        eng::LogWarning("[Ostrel] 用户未同意隐私政策，跳过正式初始化");
        return;
    }
    if (!sPreInitialized.load())
        PreInit(logEnabled);
    if (GetAppKey().empty()) {
        eng::LogWarning("[Ostrel] 未配置 AppKey，跳过初始化");
        return;
    }
    if (!InitInternal(logEnabled))
        return;
    eng::LogInfo("[Ostrel] 统计正式初始化完成");
}

// A throwing start is caught so the consent already stored is not lost to the caller; the
// bridge then stays uninitialised and a later Init tries again.
bool OstrelAnalyticsBridge::InitInternal(bool logEnabled) {
    const std::string appKey = GetAppKey();
    try {
        auto& events = ChannelSdks::Sdks().analytics->Events();
        events.Start(appKey, GetChannelId());
        events.SetLogEnabled(logEnabled);
    } catch (const std::exception& error) {
        eng::LogWarning(std::string("[Ostrel] 统计初始化失败: ") + error.what());
        return false;
    }
    // Set before crash collection is attempted: a failure in InitApmCrash is only logged, and
    // events can still be sent.
    sInitialized.store(true);
    InitApmCrash(appKey, GetChannelId(), logEnabled);
    HookEngineCrashListeners();
    return true;
}

void OstrelAnalyticsBridge::InitApmCrash(const std::string& appKey, const std::string& channelId,
                                         bool logEnabled) {
    if (sApmInitialized.load())
        return;
    try {
        auto& crash = ChannelSdks::Sdks().analytics->Crash();
        eng::Engine* engine = eng::Engine::Current();
        const std::string app = engine ? engine->Device().AppVersion() : "";
        const std::string engineVersion = engine ? engine->Device().EngineVersion() : "";
        crash.SetAppVersion(app, engineVersion, "");
        crash.SetDebug(logEnabled);
        crash.Init(CurrentActivity(), appKey, channelId);
        // Reached only if all the calls above returned. Until then AddCrashCustomInfo and
        // ReportCustomCrash send nothing.
        sApmInitialized.store(true);
        eng::LogInfo("[Ostrel] 崩溃收集已就绪");
    } catch (const std::exception& error) {
        eng::LogWarning(std::string("[Ostrel] 崩溃收集初始化失败: ") + error.what());
    }
}

void OstrelAnalyticsBridge::HookEngineCrashListeners() {
    // exchange sets the flag and reads its old value in one step, so of two concurrent callers
    // only one goes on to subscribe; a second subscription would deliver the same message twice.
    if (sCrashListenersHooked.exchange(true))
        return;
    if (eng::Engine* engine = eng::Engine::Current()) {
        LogHook() = engine->Logs().SubscribeMainThread(
            [](const eng::LogMessage& m) { OnEngineLogMessageReceived(m.text, m.stack, m.type); });
    }
    sUnhandledHookId = ChannelSdks::AddUnhandledErrorHandler(
        [](std::exception_ptr error) { OnUnhandledException(error); });
    ChannelSdks::InstallTerminateHook();
}

std::string OstrelAnalyticsBridge::ResolveOstrelEventId(std::string_view eventId) {
    std::string id;
    // Tested before the general prefix rule, which would otherwise turn this name into
    // "start_game".
    if (eventId == "qy_start_game")
        id = "daily_start_game";
    else if (eventId.substr(0, 3) == "qy_")
        id = std::string(eventId.substr(3));
    else
        id = std::string(eventId);
    // Per-role names begin with a digit once the prefix is gone: "qy_1001_get" becomes "1001_get"
    // and then "role_1001_get". The empty test matters because "qy_" alone leaves nothing to
    // index.
    if (!id.empty() && id[0] >= '0' && id[0] <= '9')
        id = "role_" + id;
    return id;
}

ChannelSdks::OrderedMap OstrelAnalyticsBridge::SanitizeAttributes(
    const ChannelSdks::OrderedMap& source) {
    ChannelSdks::OrderedMap out;
    for (const auto& [key, value] : source) {
        // Skipped keys do not count towards the limit of ten: from twelve entries that include
        // "id" and "ts", the other ten are kept. Entries past the limit are dropped in the
        // source's iteration order.
        if (key.empty() || key == "id" || key == "ts" || key == "du")
            continue;
        out.Set(key, value);
        if (out.Size() >= 10)
            break;
    }
    return out;
}

void OstrelAnalyticsBridge::SendAndroidEvent(const std::string& eventId,
                                             const ChannelSdks::OrderedMap& attributes) {
    auto& events = ChannelSdks::Sdks().analytics->Events();
    // Also taken when the caller did pass parameters but SanitizeAttributes removed them all.
    if (attributes.Empty())
        events.OnEvent(CurrentActivity(), eventId);
    else
        events.OnEventObject(CurrentActivity(), eventId, attributes);
}

void OstrelAnalyticsBridge::LogEvent(const std::string& eventId,
                                     const ChannelSdks::OrderedMap* eventParams) {
    if (eventId.empty())
        return;
    if (!sInitialized.load()) {
        eng::LogWarning("[Ostrel] 统计未初始化，事件未上报: " + eventId);
        return;
    }
    const std::string id = ResolveOstrelEventId(eventId);
    try {
        const ChannelSdks::OrderedMap attributes = eventParams && !eventParams->Empty()
                                                       ? SanitizeAttributes(*eventParams)
                                                       : ChannelSdks::OrderedMap{};
        SendAndroidEvent(id, attributes);
        eng::LogInfo("[Ostrel] 事件已上报: " + id + " (源: " + eventId + ")");
    } catch (const std::exception& error) {
        // Logs both names, since the reported id can differ from the one the caller passed.
        eng::LogError("[Ostrel] 事件上报失败: " + id + " (源: " + eventId + "), " + error.what());
    }
}

void OstrelAnalyticsBridge::SetCrashUserId(const std::string& userId) {
    AddCrashCustomInfo("user_id", userId);
}

// Values given before crash collection is ready are discarded, so callers such as SetCrashUserId
// have to run after a successful Init.
void OstrelAnalyticsBridge::AddCrashCustomInfo(const std::string& key, const std::string& value) {
    if (key.empty() || !sApmInitialized.load())
        return;
    try {
        ChannelSdks::Sdks().analytics->Crash().AddCustomInfo(key, value);
    } catch (const std::exception& error) {
        eng::LogWarning(std::string("[Ostrel] 设置崩溃自定义字段失败: ") + error.what());
    }
}

std::string OstrelAnalyticsBridge::Truncate(std::string_view value, std::size_t maxLength) {
    if (value.empty())
        return {};
    return std::string(value.substr(0, CodePointEnd(value, maxLength)));
}

// Compares only the first 256 code points with the last accepted message. If the same text comes
// at 10.0, 12.0 and 13.0 seconds, the second is dropped and the third passes, because a dropped
// repeat does not move the stored time. Only one signature is remembered, so A, B, A in quick
// succession are all accepted.
bool OstrelAnalyticsBridge::ShouldReportCrash(std::string_view message) {
    const std::string signature = Truncate(message, 256);
    const double now = RealNow();
    // The comparison and the update share one lock, so two threads with the same message cannot
    // both pass.
    std::lock_guard lock(sCrashMutex);
    if (sLastCrashSignature && *sLastCrashSignature == signature &&
        now - sLastCrashReportTime < CrashDedupSeconds)
        return false;
    sLastCrashSignature = signature;
    sLastCrashReportTime = now;
    return true;
}

void OstrelAnalyticsBridge::ReportCustomCrash(const std::string& message, const std::string& type) {
    if (message.empty() || !ShouldReportCrash(message))
        return;
    // The limit counts code points, so the text may take more bytes than MaxCustomLogLength.
    const std::string text = Truncate(message, MaxCustomLogLength);
    if (!sApmInitialized.load())
        return;
    try {
        ChannelSdks::Sdks().analytics->Crash().GenerateCustomLog(
            text, type.empty() ? EngineCrashType() : type);
    } catch (const std::exception& error) {
        eng::LogWarning(std::string("[Ostrel] 上报自定义崩溃失败: ") + error.what());
    }
}

void OstrelAnalyticsBridge::OnEngineLogMessageReceived(const std::string& logText,
                                                       const std::string& stackTrace,
                                                       eng::LogType type) {
    // Warnings stop here, so the warning ReportCustomCrash logs when it fails does not come back
    // as another report.
    if (type != eng::LogType::Error && type != eng::LogType::Assert &&
        type != eng::LogType::Exception)
        return;
    std::string message = logText;
    if (!stackTrace.empty())
        message += "\n" + stackTrace;
    ReportCustomCrash(message, EngineCrashType());
}

void OstrelAnalyticsBridge::OnUnhandledException(std::exception_ptr error) {
    std::string message = "Unknown unhandled exception";
    if (error) {
        try {
            // Rethrowing is how the object behind an exception_ptr is reached. Catching by
            // reference lets typeid give the dynamic type; anything not derived from
            // std::exception keeps the default message. The stack text is captured here in the
            // handler, not carried by the exception.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            message =
                Demangled(typeid(e).name()) + ": " + e.what() + "\n" + eng::CaptureStackText();
        } catch (...) {
        }
    }
    ReportCustomCrash(message, EngineCrashType());
}

void OstrelAnalyticsBridge::ResetStateForTests() {
    sPreInitialized.store(false);
    sInitialized.store(false);
    sApmInitialized.store(false);
    sCrashListenersHooked.store(false);
    LogHook().Unsubscribe();
    // Zero stands for no registered handler.
    if (sUnhandledHookId != 0)
        ChannelSdks::RemoveUnhandledErrorHandler(sUnhandledHookId);
    sUnhandledHookId = 0;
    std::lock_guard lock(sCrashMutex);
    sLastCrashSignature.reset();
    sLastCrashReportTime = -999.0;
}

}  // namespace Marrowfen::Quillory
