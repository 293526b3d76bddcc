/*
 * Presents callback-driven SDKs as awaitable tasks. Listener proxies carry a pointer back to the
 * channel, and the state shared between callbacks and waiting tasks sits in atomic flags, ad
 * handles and completion sources. Two private helpers cover the waiting: WaitWithDeadline polls a
 * condition, while RaceResult waits for a completion source under a time limit. A gift code keeps
 * its answer in a GiftRequest of its own instead of in the channel.
 */
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ChannelSdks/Api/SdkHub.h"
#include "Hotfix/SdkChannel/ChannelSdkBase.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// The store channel: its login with the anti-addiction check, the auxiliary SDK (gift codes)
// and the ad network's rewarded and interstitial videos.
class JOVR : public ChannelSdkBase {
public:
    JOVR();
    ~JOVR() override;

    eng::Task<> InitSdkAsync(eng::CancellationToken token) override;
    eng::Task<bool> ShowRewardAdAsync(eng::CancellationToken token) override;
    eng::Task<bool> ShowSdkMidgameAdAsync(eng::CancellationToken token) override;
    eng::Task<std::string> ActiveSdkGift(std::string inCode, eng::CancellationToken token) override;

    // Start-up of the ad network -------------------------------------------------------------
    void initAD();
    ChannelSdks::AdMediationConfig GetMediationConfig() const;
    ChannelSdks::AdPrivacyConfiguration GetPrivacyConfiguration() const;
    void SdkInitCallback(bool success, const std::string& message);

    // Adverts -------------------------------------------------------------------------------
    void LoadRewardAd(bool inIsM);
    void LoadFullScreenVideoAd(bool isM);
    void PreloadFullScreenVideoAd() { LoadFullScreenVideoAd(false); }
    // Drops only the channel's reference; the advert object lives on while another shared_ptr
    // holds it. With no advert held this does nothing.
    void ReleaseRewardAD() { rewardAd.reset(); }
    eng::Task<bool> WaitForRewardAdLoaded(eng::CancellationToken token);
    eng::Task<bool> WaitForBrevantReady(eng::CancellationToken token);
    eng::Task<bool> WaitForFullScreenAdLoaded(eng::CancellationToken token);
    void CompleteRewardAd(bool result);
    void CompleteMidgameAd(bool result);
    void MarkFullScreenAdLoadFailed();

    // Gift codes: each request has its own answer slot, so concurrent redemptions never read
    // each other's answer.
    struct GiftRequest {
        // Atomic, so it can be polled without the mutex. The text below needs the lock, because a
        // std::string must not be read while another thread writes it.
        std::atomic<bool> mIsGiftResponsed{false};
        std::mutex mutex;
        std::string mGiftResult;
    };
    void OnGiftResponse(GiftRequest& request, bool inSuc, int inCode, const std::string& inMsg);

    std::string UserId() const;
    // "True" when called on the thread InitSdkAsync started on.
    static const char* OnMainThreadText();

    // Listener proxies ----------------------------------------------------------------------
    class SarnothListenerProxy : public ChannelSdks::AntiAddictionLoginListener {
    public:
        explicit SarnothListenerProxy(JOVR* channel) : demo(channel) {}
        void OnSucceed(const ChannelSdks::StoreUser* user) override;
        void OnFailed(int code, const std::string& message) override;
        // The raw pointer doesn't keep the channel alive, so the channel has to outlive any use of
        // it through this listener.
        JOVR* demo;
    };
    class JovrV2AuxInitListenerProxy : public ChannelSdks::AuxInitListener {
    public:
        explicit JovrV2AuxInitListenerProxy(JOVR* channel) : demo(channel) {}
        void OnSucceed() override;
        void OnFailed(int code, const std::string& message) override;
        JOVR* demo;
    };
    class JovrV2AuxGiftListenerProxy : public ChannelSdks::GiftCodeListener {
    public:
        JovrV2AuxGiftListenerProxy(JOVR* channel, std::shared_ptr<GiftRequest> r)
            : demo(channel), request(std::move(r)) {}
        void OnSucceed(const std::string& giftName) override;
        void OnFailed(int code, const std::string& message) override;
        JOVR* demo;
        // Shared ownership keeps the answer slot alive as long as this listener exists, so an
        // answer that comes after the requesting task has ended still has a valid slot to land in.
        std::shared_ptr<GiftRequest> request;
    };

    // Declared only, which is enough for pointers to them in this header. As nested classes they
    // may also reach the private members of JOVR.
    class RewardVideoAdListener;
    class RewardAdInteractionListener;
    class RewardAgainAdInteractionListener;
    class FullScreenVideoAdListener;
    class FullScreenAdInteractionListener;
    class AppDownloadListener;
    class AdEventListener;
    class RewardAdPlayAgainController;

    // Fields --------------------------------------------------------------------------------
    std::atomic<bool> mIsSdkInited{false};
    std::atomic<bool> mIsSdkAuxInited{false};
    std::atomic<bool> mIsBrevantReady{false};
    std::atomic<bool> mFullScreenAdLoadFailed{false};
    std::atomic<bool> mIsShowingMidgameAd{false};
    bool mIsShowingRewardAd = false;
    std::shared_ptr<ChannelSdks::RewardVideoAd> rewardAd;
    std::shared_ptr<ChannelSdks::FullScreenVideoAd> fullScreenVideoAd;
    // One value for all channels, since it is static. A default-constructed id stands for no
    // thread, so until a real id is stored it equals that of no running thread.
    static inline std::atomic<std::thread::id> MainThreadId{};
    // Held by shared_ptr so that RaceResult, which takes its source by value, still has a live one
    // if this member is reset or replaced during the race.
    std::shared_ptr<eng::CompletionSource<bool>> mRewardCompletionSource;
    std::shared_ptr<eng::CompletionSource<bool>> mMidgameCompletionSource;

    // At 60 frames per second a wait of this length makes about 900 per-frame checks.
    static constexpr double AdLoadTimeoutSeconds = 15.0;
    static constexpr double AdShowTimeoutSeconds = 60.0;

    // Fixed texts of the ad network's start-up and the rewarded slot, which the network
    // ignores here.
    static constexpr const char* kUserChannel = "channel-placeholder";
    static constexpr const char* kUserSubChannel = "sub-channel-placeholder";
    static constexpr const char* kUserId = "user-id-placeholder";
    static constexpr const char* kUserValueGroup = "value-group-placeholder";
    static constexpr const char* kRewardExtraKey1 = "extra-key-1";
    static constexpr const char* kRewardExtraValue1 = "extra-value-1";
    static constexpr const char* kRewardExtraKey2 = "extra-key-2";
    static constexpr const char* kRewardExtraValue2 = "extra-value-2";

protected:
    void OnDisposed() override;

private:
    ChannelSdks::AdLoader& Loader();
    // The 15-second pattern: checked, then once per frame until the deadline, then once more.
    eng::Task<bool> WaitWithDeadline(std::function<bool()> condition, eng::CancellationToken token);
    // The pending result raced against `seconds` of scaled time.
    eng::Task<bool> RaceResult(std::shared_ptr<eng::CompletionSource<bool>> source, double seconds,
                               eng::CancellationToken token, const char* timeoutWarning);

    // Mutable so that a const method such as UserId() can lock it. UserId() returns a copy, which
    // stays valid after mUserId changes.
    mutable std::mutex mUserIdMutex;
    std::string mUserId;
    std::shared_ptr<ChannelSdks::AdLoader> loader_;
};

}  // namespace Marrowfen::Quillory
