#pragma once

#include <string>

#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// One store channel behind ChannelSdkMgr. Operations are tasks the manager awaits; disposal
// cancels the waits that are linked to the channel's life.
class ChannelSdkBase {
public:
    ChannelSdkBase();
    virtual ~ChannelSdkBase();
    ChannelSdkBase(const ChannelSdkBase&) = delete;
    ChannelSdkBase& operator=(const ChannelSdkBase&) = delete;

    // Virtual operations in the channel's slot order.
    virtual void Dispose();
    virtual eng::Task<> InitSdkAsync(eng::CancellationToken token);
    virtual eng::Task<> LoginSdkAsync(eng::CancellationToken token);
    // True when the player earned the reward.
    virtual eng::Task<bool> ShowRewardAdAsync(eng::CancellationToken token) = 0;
    // True when the interstitial was watched to its end.
    virtual eng::Task<bool> ShowSdkMidgameAdAsync(eng::CancellationToken token) = 0;
    virtual eng::Task<> SynchronizeDataToCloudAsync(eng::CancellationToken token);
    // The channel's answer text: "" or "code#status#text".
    virtual eng::Task<std::string> ActiveSdkGift(std::string inCode, eng::CancellationToken token);
    virtual void OnApplicationPause(bool pauseStatus);

    bool IsDisposed() const { return _isDisposed; }

protected:
    virtual void OnDisposed() = 0;
    // Throws the object-disposed error naming "ChannelSdkBase" once disposed.
    void CheckDisposed() const;
    // The destroy token (never cancelled once disposed and released: None).
    eng::CancellationToken DestroyToken() const;

    eng::CancellationSource _destroyCts;
    bool _isDisposed = false;

private:
    // One frame on a source linked to the caller's token and the destroy source, released
    // however the wait ends.
    eng::Task<> WaitOneLinkedFrame(eng::CancellationToken token);
};

}  // namespace Marrowfen::Quillory
