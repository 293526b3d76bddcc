/*
 * Drives the channel's SDKs as coroutines: store login, then the auxiliary SDK, then ads, followed
 * by showing ads and checking gift codes on request. SDK callbacks land in small listener classes
 * that write flags, ad objects or completion sources on JOVR, and the coroutines poll the flags
 * frame by frame or await the sources. Each ad show has one pending source, and the first result
 * to reach it decides the outcome. InitSdkAsync has to run on the main thread, because it records
 * the calling thread as such.
 */
#include "ChannelSdks/Codes/JOVR.h"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "ChannelSdks/SdkSettings.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

using namespace ChannelSdks;

namespace {

// Clock for the load and gift deadlines. It reads real time since startup, or 0.0 when there is no
// current engine.
double RealNow() {
    eng::Engine* e = eng::Engine::Current();
    return e ? e->Clock().RealtimeSinceStartup() : 0.0;
}

// Disposes a linked cancellation source on every way out of a coroutine, whether by return or by
// exception, so it does not stay attached to its parent tokens.
struct LinkedSourceGuard {
    eng::CancellationSource source;
    ~LinkedSourceGuard() { source.Dispose(); }
};

void Line(std::string_view callback) {
    eng::LogInfo(fmt::format("[JOVR] {} on main thread: {}", callback, JOVR::OnMainThreadText()));
}
void ErrorLine(std::string_view callback) {
    eng::LogError(fmt::format("[JOVR] {} on main thread: {}", callback, JOVR::OnMainThreadText()));
}

// Renders the map in insertion order for the log: entries a=1 and b=2 give "{a: 1, b: 2}", and an
// empty map gives "{}". A length above 1 means an entry already follows the brace, so a comma is
// due.
std::string MapText(const OrderedMap& m) {
    std::string out = "{";
    for (const auto& [k, v] : m) {
        if (out.size() > 1)
            out += ", ";
        out += k + ": " + v;
    }
    return out + "}";
}

// Turns a wait for a bool into a plain task, so RaceResult can put it in one list with a delay.
// Both pointers are taken by value, so the coroutine keeps them alive even when the race ends
// first. If the source is cancelled, the slot stays empty.
eng::Task<> AwaitInto(std::shared_ptr<eng::CompletionSource<bool>> source,
                      std::shared_ptr<std::optional<bool>> into) {
    const bool value = co_await source->GetTask();
    *into = value;
}

}  // namespace

// Listener classes ---------------------------------------------------------------------------

class JOVR::RewardVideoAdListener : public ChannelSdks::RewardVideoAdListener {
public:
    explicit RewardVideoAdListener(JOVR* c) : demo(c) {}
    // Only logs. No flag records a failed reward load, so WaitForRewardAdLoaded goes on until an
    // ad arrives, its deadline passes or its token is cancelled.
    void OnError(int code, const std::string& message) override {
        ErrorLine(fmt::format("OnError({}, {})", code, message));
    }
    void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) override {
        Line("OnRewardVideoAdLoad");
        // This store is what ends the polling in WaitForRewardAdLoaded.
        demo->rewardAd = std::move(ad);
    }
    void OnRewardVideoCached() override { Line("OnRewardVideoCached"); }
    void OnRewardVideoCached(std::shared_ptr<RewardVideoAd>) override {
        Line("OnRewardVideoCached(ad)");
    }
    JOVR* demo;
};

// Turns the events of the first reward video into the pending result. OnRewardArrived carries the
// verdict, while closing or a video error supplies false in case no verdict has come.
class JOVR::RewardAdInteractionListener : public ChannelSdks::RewardAdInteractionListener {
public:
    explicit RewardAdInteractionListener(JOVR* c) : demo(c) {}
    void OnAdShow() override { Line("OnAdShow"); }
    void OnAdVideoBarClick() override { Line("OnAdVideoBarClick"); }
    void OnAdClose() override {
        Line("OnAdClose");
        demo->ReleaseRewardAD();
        // Counts only when the ad closes before a reward has arrived. After a valid reward the
        // source already holds true, and this attempt changes nothing.
        demo->CompleteRewardAd(false);
    }
    void OnVideoComplete() override { Line("OnVideoComplete"); }
    void OnVideoSkip() override { Line("OnVideoSkip"); }
    void OnVideoError() override {
        ErrorLine("OnVideoError");
        demo->CompleteRewardAd(false);
    }
    // An invalid reward is no reward.
    void OnRewardArrived(bool isRewardValid, int rewardType, const OrderedMap& extraInfo) override {
        Line(fmt::format("OnRewardArrived({}, {}, {})", isRewardValid ? "True" : "False",
                         rewardType, MapText(extraInfo)));
        demo->CompleteRewardAd(isRewardValid);
    }
    JOVR* demo;
};

// The play-again video reaches the pending result too, which the first video has already set
// or cleared: it grants nothing more.
class JOVR::RewardAgainAdInteractionListener : public ChannelSdks::RewardAdInteractionListener {
public:
    explicit RewardAgainAdInteractionListener(JOVR* c) : demo(c) {}
    void OnAdShow() override { Line("Again OnAdShow"); }
    void OnAdVideoBarClick() override { Line("Again OnAdVideoBarClick"); }
    void OnAdClose() override { Line("Again OnAdClose"); }
    void OnVideoComplete() override { Line("Again OnVideoComplete"); }
    void OnVideoSkip() override { Line("Again OnVideoSkip"); }
    void OnVideoError() override { ErrorLine("Again OnVideoError"); }
    void OnRewardArrived(bool isRewardValid, int rewardType, const OrderedMap& extraInfo) override {
        Line(fmt::format("Again OnRewardArrived({}, {}, {})", isRewardValid ? "True" : "False",
                         rewardType, MapText(extraInfo)));
        demo->CompleteRewardAd(isRewardValid);
    }
    JOVR* demo;
};

class JOVR::FullScreenVideoAdListener : public ChannelSdks::FullScreenVideoAdListener {
public:
    explicit FullScreenVideoAdListener(JOVR* c) : demo(c) {}
    void OnError(int /*code*/, const std::string& message) override {
        // Sets the flag that WaitForFullScreenAdLoaded polls, so a failed load ends that wait
        // without running to the deadline.
        demo->MarkFullScreenAdLoadFailed();
        eng::LogError(fmt::format("OnFullScreenError: {}  on main thread: {}", message,
                                  JOVR::OnMainThreadText()));
    }
    void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) override {
        Line("OnFullScreenVideoAdLoad");
        demo->fullScreenVideoAd = std::move(ad);
    }
    void OnFullScreenVideoCached() override { Line("OnFullScreenVideoCached"); }
    void OnFullScreenVideoCached(std::shared_ptr<FullScreenVideoAd>) override {}
    JOVR* demo;
};

class JOVR::FullScreenAdInteractionListener : public ChannelSdks::FullScreenAdInteractionListener {
public:
    explicit FullScreenAdInteractionListener(JOVR* c) : demo(c) {}
    void OnAdShow() override { Line("OnFullScreenAdShow"); }
    void OnAdVideoBarClick() override { Line("OnFullScreenAdVideoBarClick"); }
    // Settles the show, discards the used ad and starts loading the next one, so a later show can
    // find an ad already waiting.
    void OnAdClose() override {
        Line("OnFullScreenAdClose");
        // A close after OnVideoComplete leaves the true result standing; a close without it means
        // the video was not finished and yields false.
        demo->CompleteMidgameAd(false);
        if (demo->fullScreenVideoAd) {
            demo->fullScreenVideoAd->Release();
            demo->fullScreenVideoAd.reset();
        }
        demo->LoadFullScreenVideoAd(false);
    }
    void OnVideoComplete() override {
        Line("OnFullScreenVideoComplete");
        demo->CompleteMidgameAd(true);
    }
    void OnSkippedVideo() override {
        Line("OnSkippedVideo");
        demo->CompleteMidgameAd(false);
    }
    void OnVideoError() override {
        Line("OnFullScreenVideoError");
        demo->CompleteMidgameAd(false);
    }
    JOVR* demo;
};

// Logs download progress only, which is why it holds no JOVR pointer, unlike the ad listeners
// above.
class JOVR::AppDownloadListener : public ChannelSdks::AppDownloadListener {
public:
    void OnIdle() override { Line("OnIdle"); }
    void OnDownloadActive(std::int64_t, std::int64_t, const std::string&,
                          const std::string&) override {
        Line("OnDownloadActive");
    }
    void OnDownloadPaused(std::int64_t, std::int64_t, const std::string&,
                          const std::string&) override {
        Line("OnDownloadPaused");
    }
    void OnDownloadFailed(std::int64_t, std::int64_t, const std::string&,
                          const std::string&) override {
        ErrorLine("OnDownloadFailed");
    }
    void OnDownloadFinished(std::int64_t, const std::string&, const std::string&) override {
        Line("OnDownloadFinished");
    }
    void OnInstalled(const std::string&, const std::string&) override { Line("OnInstalled"); }
};

class JOVR::AdEventListener : public ChannelSdks::AdEventListener {
public:
    void OnAdEvent(int code, const OrderedMap& values) override {
        Line(fmt::format("OnAdEvent({}, {})", code, MapText(values)));
    }
};

class JOVR::RewardAdPlayAgainController : public ChannelSdks::RewardAdPlayAgainController {
public:
    void GetPlayAgainCondition(int nextPlayAgainCount,
                               std::function<void(const PlayAgainOffer&)> callback) override {
        Line(fmt::format("GetPlayAgainCondition({})", nextPlayAgainCount));
        if (!callback)
            return;
        // Offers another round every time it is asked. For a count of 3 the amount text is "3个".
        callback(PlayAgainOffer{true, "金币", std::to_string(nextPlayAgainCount) + "个"});
    }
};

// Login and auxiliary listeners may run on any thread: they only write the atomics and the
// guarded user id, the id before the flag.

void JOVR::SarnothListenerProxy::OnSucceed(const StoreUser* user) {
    // A report without a user does not count as a login: the flag stays unset and InitSdkAsync
    // keeps waiting for a later report.
    if (user == nullptr)
        return;
    {
        std::lock_guard lock(demo->mUserIdMutex);
        demo->mUserId = user->userId;
    }
    // The release store pairs with the acquire loads in the login waits, so code that sees the
    // flag also sees the user id written before it.
    demo->mIsSdkInited.store(true, std::memory_order_release);
}

void JOVR::SarnothListenerProxy::OnFailed(int code, const std::string& /*message*/) {
    // The quit is honoured by the main loop after the current frame.
    if (code == 2003 || code == 2005) {
        if (eng::Engine* engine = eng::Engine::Current())
            engine->RequestQuit();
    }
}

void JOVR::JovrV2AuxInitListenerProxy::OnSucceed() {
    demo->mIsSdkAuxInited.store(true, std::memory_order_release);
}

// Leaves mIsSdkAuxInited unset, so InitSdkAsync stays in its second wait and does not reach
// initAD() unless a success follows.
void JOVR::JovrV2AuxInitListenerProxy::OnFailed(int code, const std::string& message) {
    eng::LogError(fmt::format("----JovrV2AuxInitListenerProxy--OnFailed:{}--{}-", code, message));
}

// Writes to the request handed over at construction, so answers to two overlapping gift checks
// cannot mix.
void JOVR::JovrV2AuxGiftListenerProxy::OnSucceed(const std::string& giftName) {
    demo->OnGiftResponse(*request, true, 200, giftName);
}

void JOVR::JovrV2AuxGiftListenerProxy::OnFailed(int code, const std::string& message) {
    demo->OnGiftResponse(*request, false, code, message);
}

// JOVR ---------------------------------------------------------------------------------------

JOVR::JOVR() = default;

JOVR::~JOVR() = default;

// Compares against the thread id that InitSdkAsync stored, so the logged text is meaningful once
// that method has started.
const char* JOVR::OnMainThreadText() {
    return std::this_thread::get_id() == MainThreadId.load() ? "True" : "False";
}

// Returns a copy made under the lock, because the login listener may replace the id from another
// thread at any time.
std::string JOVR::UserId() const {
    std::lock_guard lock(mUserIdMutex);
    return mUserId;
}

// Runs the start-up in strict order, each stage beginning only after the one before has reported
// success. It completes once ad start-up has been requested, not once ads are ready;
// SdkInitCallback reports that.
eng::Task<> JOVR::InitSdkAsync(eng::CancellationToken /*token*/) {
    CheckDisposed();
    MainThreadId.store(std::this_thread::get_id());
    const SdkSettings& settings = CurrentSdkSettings();
    Sdks().store->InitAntiAddictionLogin(settings.storeGameId, settings.storeOrientation,
                                         std::make_shared<SarnothListenerProxy>(this));
    // Neither wait is tied to a token or to disposal, and neither has a limit.
    std::function<bool()> loggedIn = [this] {
        return mIsSdkInited.load(std::memory_order_acquire);
    };
    co_await eng::WaitUntil(loggedIn, eng::CancellationToken::None());
    Sdks().aux->Init(settings.storeGameId, settings.storeOrientation,
                     std::make_shared<JovrV2AuxInitListenerProxy>(this));
    std::function<bool()> auxReady = [this] {
        return mIsSdkAuxInited.load(std::memory_order_acquire);
    };
    co_await eng::WaitUntil(auxReady, eng::CancellationToken::None());
    initAD();
}

AdMediationConfig JOVR::GetMediationConfig() const {
    AdMediationConfig config;
    config.userSegment.age = 18;
    config.userSegment.gender = "male";
    config.userSegment.channel = kUserChannel;
    config.userSegment.subChannel = kUserSubChannel;
    config.userSegment.userId = kUserId;
    config.userSegment.userValueGroup = kUserValueGroup;
    config.userSegment.customInfos.Set("customKey", "customValue");
    return config;
}

// The coordinates are fixed values rather than a device reading, and location use is switched off
// beside them.
AdPrivacyConfiguration JOVR::GetPrivacyConfiguration() const {
    AdPrivacyConfiguration p;
    p.canUsePhoneState = false;
    p.canUseLocation = false;
    p.latitude = 39.4;
    p.longitude = 115.7;
    p.canUseMessages = true;
    p.userPrivacy.Set("motion_info", "1");
    p.userPrivacy.Set("bum_limit_personal_cpus", "0");
    p.userPrivacy.Set("installUninstallListen", "1");
    p.mediationPrivacy.canUseOaid = false;
    p.mediationPrivacy.limitPersonalAds = false;
    p.mediationPrivacy.programmaticRecommend = false;
    return p;
}

void JOVR::initAD() {
    AdSdkConfiguration config;
    config.appId = CurrentSdkSettings().adAppId;
    config.appName = "Vantrellis";
    config.useMediation = false;
    config.mediationConfig = GetMediationConfig();
    config.privacyConfiguration = GetPrivacyConfiguration();
    config.ageGroup = 0;
    config.paid = false;
    config.titleBarTheme = 0;
    config.keywords = "";
    const SdkSet& sdks = Sdks();
    sdks.ads->Init(config);
    // Start() answers through the callback, which uses this object, so JOVR has to be alive when
    // the answer comes.
    sdks.ads->Start(
        [this](bool success, const std::string& message) { SdkInitCallback(success, message); });
}

// Records the outcome and, on success, preloads one reward ad and one interstitial so the first
// show need not begin with a load. On failure nothing is preloaded, and a later show request
// starts the load itself.
void JOVR::SdkInitCallback(bool success, const std::string& message) {
    mIsBrevantReady.store(success);
    if (success) {
        LoadRewardAd(false);
        LoadFullScreenVideoAd(false);
    }
    eng::LogInfo(fmt::format("[JOVR] SdkInitCallback: {} {}", success ? "True" : "False", message));
    eng::LogInfo(fmt::format("[JOVR] Ad SDK ready: {}", Sdks().ads->IsReady() ? "True" : "False"));
}

// Creates the loader on first use and keeps it for both ad kinds. The first call therefore has to
// come when the ad SDK can supply one.
AdLoader& JOVR::Loader() {
    if (!loader_)
        loader_ = Sdks().ads->CreateAdLoader();
    return *loader_;
}

// Starts a load and returns at once; the ad turns up later in rewardAd through
// RewardVideoAdListener. The argument selects between two configured slots.
void JOVR::LoadRewardAd(bool inIsM) {
    const SdkSettings& settings = CurrentSdkSettings();
    AdSlot slot;
    slot.codeId = inIsM ? settings.adRewardSlotIdAlt : settings.adRewardSlotId;
    // An empty id goes out if no login has stored one yet.
    slot.userId = UserId();
    slot.orientation = AdOrientation::Horizontal;
    slot.mediaExtra = "media_extra";
    slot.mediation.extraObjects.Set(kRewardExtraKey1, kRewardExtraValue1);
    slot.mediation.extraObjects.Set(kRewardExtraKey2, kRewardExtraValue2);
    slot.mediation.scenarioId = "reward-m-scenarioId";
    slot.mediation.bidNotify = true;
    slot.mediation.useSurfaceView = false;
    Loader().LoadRewardVideoAd(slot, std::make_shared<RewardVideoAdListener>(this), true);
}

void JOVR::LoadFullScreenVideoAd(bool /*isM*/) {
    // Cleared before the request goes out. A failure left from the previous load would otherwise
    // end the next wait immediately.
    mFullScreenAdLoadFailed.store(false);
    // The old ad goes first, so WaitForFullScreenAdLoaded cannot mistake it for the one now being
    // requested.
    if (fullScreenVideoAd) {
        fullScreenVideoAd->Release();
        fullScreenVideoAd.reset();
    }
    AdSlot slot;
    slot.codeId = CurrentSdkSettings().adInterstitialSlotId;
    slot.orientation = AdOrientation::Horizontal;
    slot.mediation.scenarioId = "ScenarioId";
    slot.mediation.useSurfaceView = false;
    slot.mediation.bidNotify = true;
    Loader().LoadFullScreenVideoAd(slot, std::make_shared<FullScreenVideoAdListener>(this), true);
}

// Polls the condition once per frame until it holds or AdLoadTimeoutSeconds have passed. A
// condition that already holds returns true without giving up a frame. If the limit were 5 s and
// the clock read 100.0, the deadline would be 105.0; a frame resuming at 105.2 still tests the
// condition before the loop ends. Cancellation is noticed only through NextFrame.
eng::Task<bool> JOVR::WaitWithDeadline(std::function<bool()> condition,
                                       eng::CancellationToken token) {
    const double deadline = RealNow() + AdLoadTimeoutSeconds;
    if (condition())
        co_return true;
    while (RealNow() < deadline) {
        co_await eng::NextFrame(token);
        if (condition())
            co_return true;
    }
    co_return condition();
}

eng::Task<bool> JOVR::WaitForRewardAdLoaded(eng::CancellationToken token) {
    std::function<bool()> loaded = [this] { return rewardAd != nullptr; };
    const bool ok = co_await WaitWithDeadline(loaded, token);
    if (!ok)
        eng::LogWarning("[JOVR] Reward ad load timeout");
    co_return ok;
}

eng::Task<bool> JOVR::WaitForBrevantReady(eng::CancellationToken token) {
    std::function<bool()> ready = [this] {
        // Either sign is enough: the start callback may have reported success, or the SDK may say
        // by itself that it is ready.
        return mIsBrevantReady.load() || Sdks().ads->IsReady();
    };
    const bool ok = co_await WaitWithDeadline(ready, token);
    if (!ok)
        eng::LogWarning("[JOVR] Brevant not ready, skip interstitial");
    co_return ok;
}

eng::Task<bool> JOVR::WaitForFullScreenAdLoaded(eng::CancellationToken token) {
    // A reported load error ends the wait at once.
    std::function<bool()> settled = [this] {
        return fullScreenVideoAd != nullptr || mFullScreenAdLoadFailed.load();
    };
    // The returned bool is ignored because "settled" covers failure as well; only the ad pointer
    // below tells a loaded ad from a reported error.
    co_await WaitWithDeadline(settled, token);
    if (fullScreenVideoAd != nullptr)
        co_return true;
    eng::LogWarning("[JOVR] Interstitial load failed or timeout");
    co_return false;
}

// Does nothing when no show is pending. The local copy keeps the source alive during the call,
// since a waiter that resumes here may run its clean-up and reset the member. CompleteMidgameAd
// does the same for interstitials.
void JOVR::CompleteRewardAd(bool result) {
    if (auto source = mRewardCompletionSource)
        source->TrySetResult(result);
}

void JOVR::CompleteMidgameAd(bool result) {
    if (auto source = mMidgameCompletionSource)
        source->TrySetResult(result);
}

// During the load wait of a show there is no midgame source yet, so the flag does the work there.
// The source is settled only if a failure arrives while an ad is being shown.
void JOVR::MarkFullScreenAdLoadFailed() {
    mFullScreenAdLoadFailed.store(true);
    if (auto source = mMidgameCompletionSource)
        source->TrySetResult(false);
}

// Awaits the ad's result for at most the given time. Task 0 is the result and task 1 the delay, so
// a winner of 0 returns the stored value; any other winner logs the warning and returns false.
// Cancelling the token, or the source itself as OnDisposed does, comes out as an exception.
eng::Task<bool> JOVR::RaceResult(std::shared_ptr<eng::CompletionSource<bool>> source,
                                 double seconds, eng::CancellationToken token,
                                 const char* timeoutWarning) {
    auto value = std::make_shared<std::optional<bool>>();
    LinkedSourceGuard delay{eng::CancellationSource::CreateLinked({token})};
    std::vector<eng::Task<>> tasks;
    tasks.push_back(AwaitInto(source, value));
    // Counts scaled game time, unlike the load deadline, which uses real time. The linked token
    // lets either the caller or the clean-up below stop it.
    tasks.push_back(eng::Delay(seconds, eng::DelayKind::Scaled, delay.source.Token()));
    int winner = -1;
    std::exception_ptr failure;
    try {
        winner = co_await eng::WhenAny(std::move(tasks));
    } catch (...) {
        // Kept rather than handled here, so that the delay is cancelled on the failing path as
        // well before the exception goes on.
        failure = std::current_exception();
    }
    // The loser ends quietly: the delay by cancellation, the result wait by a cancelled source.
    if (!delay.source.IsCancellationRequested())
        delay.source.Cancel();
    if (failure) {
        // Settles the source before rethrowing; the result wait would otherwise stay suspended,
        // and a late callback could still set a value.
        source->TrySetCanceled();
        std::rethrow_exception(failure);
    }
    if (winner == 0)
        co_return value->value_or(false);
    eng::LogWarning(timeoutWarning);
    // From here a late reward or close callback cannot change the outcome, which is already false.
    source->TrySetCanceled();
    co_return false;
}

// Shows one reward ad and returns true only if a valid reward arrives. It waits for the store
// login, loads an ad if none is held, attaches the listeners, shows the ad and races the result
// against the show timeout. The two waits before the show each have a deadline of their own.
eng::Task<bool> JOVR::ShowRewardAdAsync(eng::CancellationToken token) {
    CheckDisposed();
    if (mIsShowingRewardAd) {
        eng::LogWarning("[JOVR] Reward ad already showing, skip duplicate request");
        co_return false;
    }
    // Set with no suspension since the check above, so a second call on the same thread cannot
    // slip in between.
    mIsShowingRewardAd = true;
    // Runs on every exit, exceptions included. Without it one cancelled show would leave the flag
    // set and refuse all later ones.
    struct Reset {
        JOVR* self;
        ~Reset() {
            self->mIsShowingRewardAd = false;
            self->mRewardCompletionSource.reset();
        }
    } reset{this};
    // Joins the caller's token with the object's own, so disposal ends these waits just as a
    // cancelled caller does.
    LinkedSourceGuard linked{eng::CancellationSource::CreateLinked({token, DestroyToken()})};
    const eng::CancellationToken waitToken = linked.source.Token();

    std::function<bool()> loggedIn = [this] {
        return mIsSdkInited.load(std::memory_order_acquire);
    };
    const bool ready = co_await WaitWithDeadline(loggedIn, waitToken);
    if (!ready) {
        eng::LogWarning("[JOVR] Store login not ready, skip reward ad");
        co_return false;
    }
    auto source = std::make_shared<eng::CompletionSource<bool>>();
    // Published before the ad is shown, because the interaction listener reaches the result only
    // through this member.
    mRewardCompletionSource = source;
    if (!rewardAd)
        LoadRewardAd(false);
    const bool loaded = co_await WaitForRewardAdLoaded(waitToken);
    if (!loaded)
        co_return false;

    // A local reference keeps the ad alive for the rest of the show, even when a callback or
    // OnDisposed drops the member meanwhile.
    auto ad = rewardAd;
    ad->SetRewardAdInteractionListener(std::make_shared<RewardAdInteractionListener>(this), true);
    ad->SetAgainRewardAdInteractionListener(
        std::make_shared<RewardAgainAdInteractionListener>(this), true);
    ad->SetDownloadListener(std::make_shared<AppDownloadListener>(), true);
    ad->SetAdEventListener(std::make_shared<AdEventListener>(), true);
    ad->SetRewardPlayAgainController(std::make_shared<RewardAdPlayAgainController>(), true);
    // Comes after all listeners are attached, so that no early event is lost.
    ad->ShowRewardVideoAd();
    const bool result = co_await RaceResult(source, AdShowTimeoutSeconds, waitToken,
                                            "[JOVR] Reward ad show timeout");
    co_return result;
}

// Shows one interstitial and returns true only if the video plays to its end. It follows the
// reward flow with two differences: it waits for the ad SDK instead of the store login, and it
// creates its source only after loading. A video that completes and is then closed gives true; one
// that is skipped gives false.
eng::Task<bool> JOVR::ShowSdkMidgameAdAsync(eng::CancellationToken token) {
    CheckDisposed();
    if (mIsShowingMidgameAd.load()) {
        eng::LogWarning("[JOVR] Interstitial already showing, skip duplicate request");
        co_return false;
    }
    mIsShowingMidgameAd.store(true);
    struct Reset {
        JOVR* self;
        ~Reset() {
            // Dropped before the flag is cleared, so a new show that gets past the flag cannot
            // have its own source removed here.
            self->mMidgameCompletionSource.reset();
            self->mIsShowingMidgameAd.store(false);
        }
    } reset{this};
    LinkedSourceGuard linked{eng::CancellationSource::CreateLinked({token, DestroyToken()})};
    const eng::CancellationToken waitToken = linked.source.Token();

    const bool ready = co_await WaitForBrevantReady(waitToken);
    if (!ready)
        co_return false;
    if (!fullScreenVideoAd) {
        eng::LogInfo("--加载插屏广告---");
        LoadFullScreenVideoAd(false);
    }
    const bool loaded = co_await WaitForFullScreenAdLoaded(waitToken);
    if (!loaded)
        co_return false;
    eng::LogInfo("--插屏广告加载完成---");
    auto source = std::make_shared<eng::CompletionSource<bool>>();
    mMidgameCompletionSource = source;

    // The copy matters here because OnAdClose releases and resets the member while this coroutine
    // is still waiting.
    auto ad = fullScreenVideoAd;
    ad->SetFullScreenVideoAdInteractionListener(
        std::make_shared<FullScreenAdInteractionListener>(this), true);
    ad->SetDownloadListener(std::make_shared<AppDownloadListener>(), true);
    ad->SetAdEventListener(std::make_shared<AdEventListener>(), true);
    ad->ShowFullScreenVideoAd();
    const bool result = co_await RaceResult(source, AdShowTimeoutSeconds, waitToken,
                                            "[JOVR] Interstitial show timeout");
    co_return result;
}

// Drops the held ads and cancels pending results. A show waiting in RaceResult then leaves through
// its failure path instead of sitting out the timeout.
void JOVR::OnDisposed() {
    rewardAd.reset();
    if (fullScreenVideoAd) {
        fullScreenVideoAd->Release();
        fullScreenVideoAd.reset();
    }
    if (auto reward = mRewardCompletionSource)
        reward->TrySetCanceled();
    if (auto midgame = mMidgameCompletionSource)
        midgame->TrySetCanceled();
}

// The answer slot is the request's own; the wait ignores the token and disposal but not time.
eng::Task<std::string> JOVR::ActiveSdkGift(std::string inCode, eng::CancellationToken /*token*/) {
    // Shared with the listener, so an answer that comes after the timeout still has a live slot to
    // write to, although nobody reads it.
    auto request = std::make_shared<GiftRequest>();
    eng::Engine* engine = eng::Engine::Current();
    const std::string deviceId = engine ? engine->Device().DeviceUniqueIdentifier() : "";
    Sdks().aux->CheckGiftCode(deviceId, inCode,
                              std::make_shared<JovrV2AuxGiftListenerProxy>(this, request));
    const double deadline = RealNow() + CurrentSdkSettings().giftCheckTimeoutSeconds;
    // The answer is tested before the deadline, so one that arrives in the last frame still wins.
    // The acquire load pairs with the release store in OnGiftResponse.
    while (!request->mIsGiftResponsed.load(std::memory_order_acquire)) {
        if (RealNow() >= deadline) {
            eng::LogWarning("[JOVR] Gift check timeout");
            co_return std::string("-1#Failed#timeout");
        }
        co_await eng::NextFrame();
    }
    std::lock_guard lock(request->mutex);
    co_return request->mGiftResult;
}

// Builds the text that ActiveSdkGift returns, as code, outcome and message joined by '#'. A gift
// named Gold gives "200#Success#Gold"; code 7 with message used gives "7#Failed#used". The code
// argument is ignored on success. The message is not escaped, so it may itself contain '#'.
void JOVR::OnGiftResponse(GiftRequest& request, bool inSuc, int inCode, const std::string& inMsg) {
    std::string text =
        inSuc ? fmt::format("200#Success#{}", inMsg) : fmt::format("{}#Failed#{}", inCode, inMsg);
    {
        std::lock_guard lock(request.mutex);
        request.mGiftResult = std::move(text);
    }
    // Raised only after the text is stored and the lock released; set earlier, it could let the
    // waiter read an empty result.
    request.mIsGiftResponsed.store(true, std::memory_order_release);
}

}  // namespace Marrowfen::Quillory
