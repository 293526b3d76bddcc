/*
 * Keeps the one set of SDK settings in use and describes it to the engine's settings system.
 * SdkSettingsTable gives the name, kind and default of each setting; ApplySdkSettings looks up the
 * same names and copies the values it finds into the shared object behind CurrentSdkSettings and
 * MutableSdkSettings. Plain strings tie the two functions together, so a setting renamed in one
 * must be renamed in the other, or its value won't reach the struct.
 */
#include "ChannelSdks/SdkSettings.h"

#include <cstdlib>

#include "engine/platform/device.h"

namespace ChannelSdks {

std::string InstalledPrivacyPageUrl() {
    return "file://" + eng::DeviceServices::InstalledDataPath() + "/privacy/index.html";
}

namespace {
SdkSettings& Storage() {
    // Built on first use, which runs the member initialisers and so asks DeviceServices for the
    // data path. Later calls return the same object, so references handed out earlier see applied
    // changes.
    static SdkSettings settings;
    return settings;
}

// Builds a text setting. Callers pass `shown` where the default is a key, a code or an
// installation path, to describe it in words instead of spelling it out.
eng::SettingSpec Text(std::string name, std::string def, std::string description,
                      std::string shown = "") {
    eng::SettingSpec spec;
    spec.defaultShown = std::move(shown);
    spec.name = std::move(name);
    spec.kind = eng::SettingKind::Text;
    spec.defaultValue = std::move(def);
    spec.description = std::move(description);
    return spec;
}
}  // namespace

eng::SettingsTable SdkSettingsTable() {
    // A fresh object, not Storage(), so the table reports the built-in defaults even after other
    // values have been applied.
    const SdkSettings d;
    eng::SettingsTable table;
    table.domain = "sdk";
    auto& s = table.settings;
    s.push_back(Text("sdk-store-game-id", d.storeGameId,
                     "Store channel game id passed to the login and the auxiliary SDK "
                     "(invented; the store issues the real one)"));
    eng::SettingSpec orientation;
    orientation.name = "sdk-store-orientation";
    orientation.kind = eng::SettingKind::Integer;
    orientation.defaultValue = std::to_string(d.storeOrientation);
    orientation.min = 0;
    orientation.max = 1;
    orientation.description = "Store SDK orientation constant: 0 landscape, 1 portrait";
    s.push_back(orientation);
    s.push_back(Text("sdk-ad-app-id", d.adAppId, "Ad network application id (invented)"));
    s.push_back(Text("sdk-ad-reward-slot-id", d.adRewardSlotId, "Rewarded advert slot id"));
    s.push_back(Text("sdk-ad-reward-slot-id-alt", d.adRewardSlotIdAlt,
                     "Alternate rewarded advert slot id (no caller asks for it)"));
    s.push_back(
        Text("sdk-ad-interstitial-slot-id", d.adInterstitialSlotId, "Interstitial advert slot id"));
    s.push_back(Text("sdk-attribution-developer-key", d.attributionDeveloperKey,
                     "Attribution developer key, 22 letters and digits (invented; never logged)",
                     "a built-in stand-in key"));
    s.push_back(Text("sdk-attribution-app-id", d.attributionAppId,
                     "Application id sent with the attribution key (package-name form)"));
    s.push_back(Text("sdk-analytics-app-key", d.analyticsAppKey,
                     "Analytics app key, 24 lower-case hex digits (invented; never logged)",
                     "a built-in stand-in key"));
    s.push_back(Text("privacy-policy-url", d.privacyPolicyUrl,
                     "Address of the privacy policy the start page's link opens (a web address "
                     "or file:// of a local .html page)",
                     "the page installed beside the executable, data/privacy/index.html"));
    s.push_back(Text("debug-access-code", d.debugAccessCode,
                     "Text the settings screen's hidden tester panel takes to add one of every "
                     "item; empty disables it (never logged)",
                     "a built-in code"));
    s.push_back(Text("sdk-engine-crash-type", d.engineCrashType,
                     "Type text of crash reports raised by the game"));
    eng::SettingSpec gift;
    gift.name = "sdk-gift-check-timeout";
    gift.kind = eng::SettingKind::Number;
    // Written out here, not taken from `d`, so it has to be changed together with the 15.0 of
    // giftCheckTimeoutSeconds.
    gift.defaultValue = "15";
    gift.min = 0.1;
    gift.max = 3600;
    gift.description = "Seconds of real time a gift-code check waits for the store's answer";
    s.push_back(gift);
    s.push_back(Text("sdk-scenario", d.scenario,
                     "Simulated store/ad/analytics scenario: a name of the scenarios installed in "
                     "data/sdk/scenarios beside the executable, or a path to a JSON file (a "
                     "value containing \"/\")"));
    return table;
}

void ApplySdkSettings(const eng::SettingValues& v) {
    SdkSettings& s = Storage();
    auto text = [&v](const char* name, std::string& out) {
        // An absent name leaves the current value alone, so calls merge: a second set holding only
        // sdk-scenario keeps the game id applied by the first.
        if (v.Has(name))
            out = v.Text(name);
    };
    text("sdk-store-game-id", s.storeGameId);
    // atoi checks no range and gives 0 for text that isn't a number, so the limit of 0 to 1 rests
    // on the earlier check against the table.
    if (v.Has("sdk-store-orientation"))
        s.storeOrientation = std::atoi(v.Text("sdk-store-orientation").c_str());
    text("sdk-ad-app-id", s.adAppId);
    text("sdk-ad-reward-slot-id", s.adRewardSlotId);
    text("sdk-ad-reward-slot-id-alt", s.adRewardSlotIdAlt);
    text("sdk-ad-interstitial-slot-id", s.adInterstitialSlotId);
    text("sdk-attribution-developer-key", s.attributionDeveloperKey);
    text("sdk-attribution-app-id", s.attributionAppId);
    text("sdk-analytics-app-key", s.analyticsAppKey);
    text("sdk-engine-crash-type", s.engineCrashType);
    if (auto n = v.Number("sdk-gift-check-timeout"))
        s.giftCheckTimeoutSeconds = *n;
    text("privacy-policy-url", s.privacyPolicyUrl);
    text("debug-access-code", s.debugAccessCode);
    text("sdk-scenario", s.scenario);
}

const SdkSettings& CurrentSdkSettings() {
    return Storage();
}
SdkSettings& MutableSdkSettings() {
    return Storage();
}

}  // namespace ChannelSdks
