/*
 * Shows one item that was already drawn and credits it to the player, at once or after a scratch
 * card. onOpen looks up the item and its box; with NeedLot set, control goes from the loaded lot
 * image to StartScratch and from the completed card to Grant, otherwise straight to Grant. The
 * fetch and the credit are both made in Grant. The asynchronous steps hold a reference to the
 * screen and do nothing once it is gone.
 */
#include "Hotfix/UI/UIMainCityReward/UIMainCityReward.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardScreenSteps.h"
#include "Hotfix/UI/ScratchCard.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
using Self = UIMainCityReward;
namespace F = cfg::Ferrowick;
using RewardScreenSteps::Text;
}  // namespace

void Self::initializeView() {
    BindWidgets();
    RewardScreenSteps::BindResultButton(*this, true);
}

void Self::onUIDestroy() {
    RewardScreenSteps::BindResultButton(*this, false);
    Listeners().RemoveAllListener();
    mParams = nullptr;
}

void Self::onBtnResultClicked() {
    CloseSelf(*this);
}

void Self::onOpen(eng::AnyRef userData) {
    mParamRef = userData;
    mParams = userData.As<RewardCollectionParams>();
    auto& data = GameDataMgr::Instance();
    if (mParams == nullptr || !data.ConfigTables)
        return;
    const RewardCollectionParams& p = *mParams;
    const F::Reward* box = data.ConfigTables->TbReward().GetOrDefault(p.MRewardId);
    // The box row is required just for scratching, because box->Area is read below. Without
    // scratching, box may be null and only its background sprite is left out.
    if (p.NeedLot && box == nullptr)
        return;
    const F::Item* item = data.ConfigTables->TbItem().GetOrDefault(p.MItemId);
    if (item == nullptr) {
        eng::LogError(
            fmt::format("-奖励道具不存在--{0}--{1}-{2}-", p.MIdx, p.MRewardId, p.MItemId));
        return;
    }
    ShowItem(p.MItemNum, item->StackNum, item->Icon);
    if (box != nullptr)
        Utils::LoadSpriteAsync(mNegoLot, box->BG, false).Forget();
    if (!p.NeedLot) {
        Grant();
        return;
    }
    eng::Ref<Self> self(this);
    // The scratch step waits for the area image, so the card is not reset and armed before its
    // picture has been loaded.
    Utils::LoadRawImgSpriteAsync(mImgLotArea, box->Area, [self] {
        if (Self* screen = self.Get(); screen != nullptr && !screen->IsPendingDestroy())
            screen->StartScratch();
    }).Forget();
}

void Self::ShowItem(int itemNum, int stackNum, const std::string& icon) {
    // An item that does not stack shows no number: stackNum 1 gives an empty text, while stackNum
    // 99 with itemNum 5 gives "x5".
    mTextRewardValue->SetText(stackNum >= 2 ? fmt::format("x{0}", itemNum) : std::string());
    Utils::LoadSpriteAsync(mImgRewardIcon, icon, false).Forget();
}

void Self::StartScratch() {
    mImgLotArea->GetObject().SetActive(true);
    ScratchCard* card = RewardScreenSteps::PrepareScratch(*mTextTip, *mImgLotArea, *mBtnResult);
    if (card == nullptr)
        return;
    eng::Ref<Self> self(this);
    card->SetCompleteCallback([self] {
        if (Self* screen = self.Get(); screen != nullptr && !screen->IsPendingDestroy())
            screen->Grant();
    });
}

void Self::Grant() {
    mBtnResult->GetObject().SetActive(true);
    mImgLotArea->GetObject().SetActive(false);
    // Tested after the view was switched, so the result button is shown even when there is nothing
    // to credit.
    if (mParams == nullptr)
        return;
    // Copied first: the credit may reach screens that write into the record.
    const int idx = mParams->MIdx;
    const int itemId = mParams->MItemId;
    const int itemNum = mParams->MItemNum;
    auto& data = GameDataMgr::Instance();
    eng::Ref<Self> self(this);
    data.Fetch(idx);
    data.AddItem(itemId, itemNum);
    // Looked up again because the two calls above may end this screen; the label is then left
    // alone.
    if (Self* screen = self.Get())
        screen->mTextTip->SetText(Text("恭喜你获得了"));
}

}  // namespace Hotfix::UI
