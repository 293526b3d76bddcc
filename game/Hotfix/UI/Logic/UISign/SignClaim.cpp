/*
 * Decides what a click on a sign-in day does from the day's state alone, leaving the actual claim
 * and redraw to the caller's functions.
 */
#include "Hotfix/UI/Logic/UISign/SignClaim.h"

#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/UI/Base/ScreenMessages.h"

namespace Hotfix::UI {

using Marrowfen::Quillory::SignState;

void ClaimSignDay(SignState state, const std::function<void()>& claim,
                  const std::function<void()>& refresh, std::function<void()> refreshAfterAdvert) {
    switch (state) {
        case SignState::None:
            ShowRefusal("天数未达到");
            break;
        case SignState::Finished:
            ShowRefusal("已经签到");
            break;
        case SignState::Can:
            claim();
            // Called without a test for empty, unlike refreshAfterAdvert, so callers must pass a
            // real function.
            refresh();
            break;
        case SignState::Retroactive:
        case SignState::Again:
            Marrowfen::Quillory::ChannelSdkMgr::Instance()
                .ShowSdkRewardAdAsync(
                    [claim, refreshAfterAdvert = std::move(refreshAfterAdvert)](bool success) {
                        // A failed advert claims nothing.
                        if (!success)
                            return;
                        claim();
                        if (refreshAfterAdvert)
                            refreshAfterAdvert();
                    })
                .Forget();
            break;
    }
}

}  // namespace Hotfix::UI
