#pragma once

#include <functional>

namespace Hotfix::UI {

// Open parameter of the reward collection screen: a reward box to open (RewardId, 0 for none),
// or an item already drawn (MItemId, MItemNum) used when the box yields nothing; MIdx above 0
// marks that linked-win reward fetched on grant; Callback runs after the last gain page.
class RewardCollectionParams {
public:
    int RewardId = 0;
    std::function<void()> Callback;
    int MHasTime = 0;  // set by the hub, read by nothing
    int MIdx = 0;
    int MRewardId = 0;  // the box the item was drawn from (read by the obsolete screen)
    int MItemId = 0;
    int MItemNum = 0;
    bool NeedLot = true;    // scratch a card first
    bool MIsAgain = false;  // the gain page offers a repeat for an advert
};

}  // namespace Hotfix::UI
