#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "Hotfix/GameLogic/Base/Singleton.h"
#include "Hotfix/SdkChannel/ChannelSdkBase.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// The game's one door to the store channel: adverts, gift codes, the start-up login, the
// cloud-sync hook and pause notices. Callers start these tasks without waiting and get the
// results through their callbacks.
class ChannelSdkMgr : public Singleton<ChannelSdkMgr> {
    friend class Singleton<ChannelSdkMgr>;

public:
    using GiftCallback =
        std::function<void(int code, const std::string& message, const std::string& third)>;

    // A manager over the given channel, outside the singleton (tests).
    explicit ChannelSdkMgr(std::unique_ptr<ChannelSdkBase> channel);
    ~ChannelSdkMgr() override;

    eng::Task<> InitSdk();
    eng::Task<> LoginSdk();
    // Throws the object-disposed error once released.
    void OnApplicationPause(bool pauseStatus);
    eng::Task<> ShowSdkRewardAdAsync(std::function<void(bool)> mResult);
    eng::Task<> ShowSdkMidgameAdAsync(std::function<void(bool)> mResult);
    eng::Task<> ActiveSdkGift(std::string inCode, GiftCallback mResult);
    eng::Task<> SynchronizeDataToCloudAsync();
    void ResetToken();
    // Disposes the channel only; the manager stays reachable.
    void Release() override;

    ChannelSdkBase& CurrentChannel() { return *mCurChannelSdk; }

    // The callback values for a channel answer: "n#a#b..." with a decimal first part gives
    // (n, a, b); anything else (-1, "Unknown error", the typed code).
    static std::tuple<int, std::string, std::string> ParseGiftAnswer(const std::string& answer,
                                                                     const std::string& inCode);

    // How many of an item the player owns, read at the call. The profile installs its count
    // (GameDataMgr::GetItemNum) when it loads; 0 until then.
    static void SetItemNumSource(std::function<int(int itemId)> source);
    static int GetItemNum(int itemId);

    // Item 5 makes every advert succeed without showing one.
    static constexpr int kAdFreeItemId = 5;

private:
    ChannelSdkMgr();

    std::unique_ptr<ChannelSdkBase> mCurChannelSdk;
    std::optional<eng::CancellationSource> mCts;
};

}  // namespace Marrowfen::Quillory
