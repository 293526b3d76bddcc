#include "Hotfix/SdkChannel/DefaultChannelSdk.h"

#include "engine/log/log.h"

namespace Marrowfen::Quillory {

// It logs that playback failed, so it answers false: answering true would grant a reward for an
// advert that never played.
eng::Task<bool> DefaultChannelSdk::ShowRewardAdAsync(eng::CancellationToken token) {
    CheckDisposed();
    eng::LogWarning("[DefaultChannel] 暂无广告渠道，激励视频播放失败");
    co_await eng::NextFrame(token);
    co_return false;
}

eng::Task<bool> DefaultChannelSdk::ShowSdkMidgameAdAsync(eng::CancellationToken token) {
    CheckDisposed();
    eng::LogWarning("[DefaultChannel] 暂无广告渠道，插屏视频播放失败");
    co_await eng::NextFrame(token);
    co_return false;
}

}  // namespace Marrowfen::Quillory
