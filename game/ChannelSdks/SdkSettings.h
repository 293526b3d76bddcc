#pragma once
// Settings of the store channel, the ad network, attribution and analytics. Every value is an
// invented stand-in (the simulated services accept anything); none is ever logged.

#include <string>

#include "engine/settings/settings.h"

namespace ChannelSdks {

// The privacy page installed beside the executable: file://<executable folder>/data/privacy/...
std::string InstalledPrivacyPageUrl();

struct SdkSettings {
    std::string storeGameId = "100001";
    int storeOrientation = 0;
    std::string adAppId = "5000001";
    std::string adRewardSlotId = "900000001";
    std::string adRewardSlotIdAlt = "900000002";
    std::string adInterstitialSlotId = "900000003";
    std::string attributionDeveloperKey = "Sim0Dev1Key2Abcd3Efgh4";
    std::string attributionAppId = "org.ferrowick.game";
    std::string analyticsAppKey = "0123456789abcdef01234567";
    std::string privacyPolicyUrl = InstalledPrivacyPageUrl();
    // The text that unlocks the settings screen's tester grant; empty matches nothing.
    std::string debugAccessCode = "63917";
    std::string engineCrashType = "engine_error";
    double giftCheckTimeoutSeconds = 15.0;
    std::string scenario = "default";
};

// The table of the domain "sdk"; ApplySdkSettings reads values checked against it.
eng::SettingsTable SdkSettingsTable();
void ApplySdkSettings(const eng::SettingValues& values);

// The values in use (the defaults until applied).
const SdkSettings& CurrentSdkSettings();
// Tests change single values through this.
SdkSettings& MutableSdkSettings();

}  // namespace ChannelSdks
