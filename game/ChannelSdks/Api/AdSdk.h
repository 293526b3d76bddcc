/*
 * Describes an ad network as abstract interfaces plus plain configuration structs, with no
 * behaviour of its own. Control runs from AdSdk, which is configured and started, to the AdLoader
 * it creates, which takes an AdSlot and a listener. A loaded advert reaches that listener as a
 * shared pointer; the caller then registers further listeners on the advert and shows it. Loads
 * and shows return nothing, so results and failures come back through listeners. Reward and
 * full-screen adverts have parallel but unrelated types, so a change to one usually needs a look
 * at the other.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ChannelSdks/Api/SdkTypes.h"

namespace ChannelSdks {

// Start-up configuration of the ad network ------------------------------------------------

struct AdUserSegment {
    // Plain values with no "unset" marker: an age of 0 or an empty string is all an implementation
    // sees when the caller fills in nothing.
    int age = 0;
    std::string gender;
    std::string channel;
    std::string subChannel;
    std::string userId;
    std::string userValueGroup;
    OrderedMap customInfos;
};

struct AdMediationConfig {
    AdUserSegment userSegment;
};

// Held inside AdPrivacyConfiguration but set separately; changing a flag there does not change one
// here.
struct AdMediationPrivacyConfig {
    bool canUseOaid = true;
    bool limitPersonalAds = true;
    bool programmaticRecommend = true;
};

// The defaults are not uniform: phone state and location are allowed while messages are not. A
// caller that needs a stricter setting has to write it.
struct AdPrivacyConfiguration {
    bool canUsePhoneState = true;
    bool canUseLocation = true;
    // 0, 0 is a real position as well as the default, so the values alone do not show whether a
    // location was supplied.
    double latitude = 0.0;
    double longitude = 0.0;
    bool canUseMessages = false;
    OrderedMap userPrivacy;
    AdMediationPrivacyConfig mediationPrivacy;
};

// Holds its parts by value, so a copy is independent of the original and one object carries
// everything Init takes.
struct AdSdkConfiguration {
    std::string appId;
    std::string appName;
    bool useMediation = true;
    AdMediationConfig mediationConfig;
    AdPrivacyConfiguration privacyConfiguration;
    int ageGroup = 0;
    bool paid = false;
    int titleBarTheme = 0;
    std::string keywords;
};

// Numbering starts at 1, so a zero-initialised value matches neither enumerator. AdSlot therefore
// names its default explicitly.
enum class AdOrientation { Vertical = 1, Horizontal = 2 };

struct AdMediationSlot {
    OrderedMap extraObjects;
    std::string scenarioId;
    bool bidNotify = false;
    bool useSurfaceView = true;
};

// What one load asks for.
struct AdSlot {
    // Both kinds of load take this type; the method called on the loader, not a field here,
    // selects the kind of advert.
    std::string codeId;
    std::string userId;
    AdOrientation orientation = AdOrientation::Vertical;
    std::string mediaExtra;
    AdMediationSlot mediation;
};

// Listeners ---------------------------------------------------------------------------------

class RewardVideoAd;
// Declared ahead because the listeners name the adverts before their definitions; a shared_ptr to
// an incomplete type is enough for that.
class FullScreenVideoAd;

// Receives the outcome of a load. The advert arrives with shared ownership, so a listener that
// wants to show it later has to keep the pointer.
class RewardVideoAdListener {
public:
    // Virtual, as in the other interfaces here, so that deleting an implementation through its
    // base pointer is well defined.
    virtual ~RewardVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    // Two overloads share this name and both are pure, so an implementation must override both.
    virtual void OnRewardVideoCached() = 0;
    virtual void OnRewardVideoCached(std::shared_ptr<RewardVideoAd> ad) = 0;
};

// Follows one showing of a reward advert. Closing, completing, skipping and earning the reward are
// separate calls, so none of them should be taken to imply another.
class RewardAdInteractionListener {
public:
    virtual ~RewardAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnVideoSkip() = 0;
    virtual void OnVideoError() = 0;
    // The call alone does not mean a reward was earned: isRewardValid can be false, and code that
    // grants something must test it.
    virtual void OnRewardArrived(bool isRewardValid, int rewardType,
                                 const OrderedMap& extraInfo) = 0;
};

class FullScreenVideoAdListener {
public:
    virtual ~FullScreenVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) = 0;
    virtual void OnFullScreenVideoCached() = 0;
    virtual void OnFullScreenVideoCached(std::shared_ptr<FullScreenVideoAd> ad) = 0;
};

// Matches the reward version except that it has no reward callback, and its skip callback is named
// OnSkippedVideo rather than OnVideoSkip.
class FullScreenAdInteractionListener {
public:
    virtual ~FullScreenAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnSkippedVideo() = 0;
    virtual void OnVideoError() = 0;
};

// Byte counts are 64-bit, so files over 2 GiB fit. Active, paused and failed report both total and
// current bytes; finished gives only the total.
class AppDownloadListener {
public:
    virtual ~AppDownloadListener() = default;
    virtual void OnIdle() = 0;
    virtual void OnDownloadActive(std::int64_t totalBytes, std::int64_t currentBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadPaused(std::int64_t totalBytes, std::int64_t currentBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadFailed(std::int64_t totalBytes, std::int64_t currentBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadFinished(std::int64_t totalBytes, const std::string& fileName,
                                    const std::string& appName) = 0;
    virtual void OnInstalled(const std::string& fileName, const std::string& appName) = 0;
};

// A general channel: the meaning of the code and the map's keys is not fixed by this interface.
class AdEventListener {
public:
    virtual ~AdEventListener() = default;
    virtual void OnAdEvent(int code, const OrderedMap& values) = 0;
};

// A default-built offer declines. The count is text, so using it as a number means parsing it.
struct PlayAgainOffer {
    bool again = false;
    std::string rewardName;
    std::string rewardCount;
};

// The answer goes through a callback rather than a return value, so it may be given later. An
// implementation must test the callback before calling it, since invoking an empty std::function
// throws.
class RewardAdPlayAgainController {
public:
    virtual ~RewardAdPlayAgainController() = default;
    // Answers whether a play-again video is offered; `callback` may be empty.
    virtual void GetPlayAgainCondition(int nextPlayAgainCount,
                                       std::function<void(const PlayAgainOffer&)> callback) = 0;
};

// Loaded adverts -----------------------------------------------------------------------------
// Every registration takes whether callbacks go to the main thread.

class RewardVideoAd {
public:
    virtual ~RewardVideoAd() = default;
    // If the advert stores this listener and the listener stores the advert, the two shared
    // pointers form a cycle and neither is freed until one is dropped.
    virtual void SetRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l,
                                                bool mainThread) = 0;
    // Takes the same listener type for the play-again video. Separate objects let the caller tell
    // the two showings apart.
    virtual void SetAgainRewardAdInteractionListener(std::shared_ptr<RewardAdInteractionListener> l,
                                                     bool mainThread) = 0;
    virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> l, bool mainThread) = 0;
    virtual void SetAdEventListener(std::shared_ptr<AdEventListener> l, bool mainThread) = 0;
    virtual void SetRewardPlayAgainController(std::shared_ptr<RewardAdPlayAgainController> c,
                                              bool mainThread) = 0;
    // Takes no listener, so those meant to follow the showing should be registered first.
    virtual void ShowRewardVideoAd() = 0;
};

class FullScreenVideoAd {
public:
    virtual ~FullScreenVideoAd() = default;
    virtual void SetFullScreenVideoAdInteractionListener(
        std::shared_ptr<FullScreenAdInteractionListener> l, bool mainThread) = 0;
    virtual void SetDownloadListener(std::shared_ptr<AppDownloadListener> l, bool mainThread) = 0;
    virtual void SetAdEventListener(std::shared_ptr<AdEventListener> l, bool mainThread) = 0;
    virtual void ShowFullScreenVideoAd() = 0;
    // Present only for full-screen adverts. It is an explicit call, separate from dropping the
    // shared pointer.
    virtual void Release() = 0;
};

class AdLoader {
public:
    virtual ~AdLoader() = default;
    // The listener is passed with shared ownership, so an implementation can keep it alive until
    // the load answers, even if the caller lets go.
    virtual void LoadRewardVideoAd(const AdSlot& slot,
                                   std::shared_ptr<RewardVideoAdListener> listener,
                                   bool mainThread) = 0;
    virtual void LoadFullScreenVideoAd(const AdSlot& slot,
                                       std::shared_ptr<FullScreenVideoAdListener> listener,
                                       bool mainThread) = 0;
};

// The ad network SDK.
class AdSdk {
public:
    virtual ~AdSdk() = default;
    // The configuration is passed by reference, so an implementation that needs it after the call
    // must keep a copy.
    virtual void Init(const AdSdkConfiguration& config) = 0;
    // The callback is called once with the start result.
    virtual void Start(std::function<void(bool success, const std::string& message)> callback) = 0;
    // Lets callers ask for the state at any time, besides the one-time result given to Start's
    // callback.
    virtual bool IsReady() = 0;
    virtual std::shared_ptr<AdLoader> CreateAdLoader() = 0;
};

}  // namespace ChannelSdks
