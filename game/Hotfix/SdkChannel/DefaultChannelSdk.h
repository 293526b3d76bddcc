#pragma once

#include "Hotfix/SdkChannel/ChannelSdkBase.h"

namespace Marrowfen::Quillory {

// A channel without an advert service: both adverts fail. Nothing creates it.
class DefaultChannelSdk : public ChannelSdkBase {
public:
    eng::Task<bool> ShowRewardAdAsync(eng::CancellationToken token) override;
    eng::Task<bool> ShowSdkMidgameAdAsync(eng::CancellationToken token) override;

protected:
    void OnDisposed() override {}
};

}  // namespace Marrowfen::Quillory
