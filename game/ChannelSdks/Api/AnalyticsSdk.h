/*
 * Declares the abstract interfaces through which the game reaches an analytics SDK and holds no
 * behaviour of its own. An AnalyticsSdk implementation hands out three modules by reference:
 * configuration, event reporting and crash reporting. Callers borrow the modules and never own
 * them.
 */
#pragma once

#include <string>

#include "ChannelSdks/Api/SdkTypes.h"

namespace ChannelSdks {

// The analytics SDK's three modules. Any call may throw; the bridge catches.
class AnalyticsConfigModule {
public:
    virtual ~AnalyticsConfigModule() = default;
    virtual void SetLogEnabled(bool enabled) = 0;
    virtual void PreInit(const ActivityHandle& activity, const std::string& appKey,
                         const std::string& channel) = 0;
    virtual void SubmitPolicyGrantResult(const ActivityHandle& activity, bool granted) = 0;
};

class AnalyticsEventModule {
public:
    virtual ~AnalyticsEventModule() = default;
    virtual void Start(const std::string& appKey, const std::string& channel) = 0;
    // A separate switch from the one on AnalyticsConfigModule; the interface does not tie the two
    // together.
    virtual void SetLogEnabled(bool enabled) = 0;
    virtual void OnEvent(const ActivityHandle& activity, const std::string& eventId) = 0;
    // The values arrive in the insertion order that OrderedMap keeps, with each key present once.
    virtual void OnEventObject(const ActivityHandle& activity, const std::string& eventId,
                               const OrderedMap& values) = 0;
};

class CrashModule {
public:
    virtual ~CrashModule() = default;
    virtual void SetAppVersion(const std::string& appVersion, const std::string& engineVersion,
                               const std::string& extra) = 0;
    virtual void SetDebug(bool enabled) = 0;
    virtual void Init(const ActivityHandle& activity, const std::string& appKey,
                      const std::string& channel) = 0;
    virtual void AddCustomInfo(const std::string& key, const std::string& value) = 0;
    virtual void GenerateCustomLog(const std::string& message, const std::string& type) = 0;
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    // A reference leaves no way to report a missing module, so an implementation has to hold all
    // three.
    virtual AnalyticsConfigModule& Config() = 0;
    virtual AnalyticsEventModule& Events() = 0;
    virtual CrashModule& Crash() = 0;
};

}  // namespace ChannelSdks
