/*
 * Turns a reward box, or an item already drawn, into a list of item ids and counts, shows it as
 * cells and passes it to the gain page. onOpen makes the list once through ParseRewards, and the
 * cells and the grant both use it, so what is shown is what is handed on. The cells are built in
 * the background while the scratch card or the direct claim goes ahead. Both of those end in
 * GrantRewards, which opens the gain page and closes this screen.
 */
#include "Hotfix/UI/UIMainCityRewardCollection/UIMainCityRewardCollection.h"

#include <algorithm>
#include <memory>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardScreenSteps.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/UIRewardCollectionItem.h"
#include "Hotfix/UI/ScratchCard.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Self = UIMainCityRewardCollection;
// Used as the asset name when the template is loaded, so it has to match the asset letter for
// letter.
constexpr const char* kCellTemplate = "RewardColloctionItem";
using RewardScreenSteps::Text;
}  // namespace

void Self::initializeView() {
    BindWidgets();
    RewardScreenSteps::BindResultButton(*this, true);
}

void Self::onUIDestroy() {
    RewardScreenSteps::BindResultButton(*this, false);
    Listeners().RemoveAllListener();
    // The cells die with the screen's tree; the template goes with them.
    if (cellTemplate_) {
        cellTemplate_->Release();
        cellTemplate_.reset();
    }
    mRewardItemList.clear();
    mParams = nullptr;
}

void Self::onBtnResultClicked() {
    CloseSelf(*this);
}

void Self::onOpen(eng::AnyRef userData) {
    mParams = userData.As<RewardCollectionParams>();
    if (mParams == nullptr) {
        // Stays open and empty: its result button leaves it.
        eng::LogError("UIRewardClaim: 打开参数类型错误或为空");
        return;
    }
    // Keeps the parameter referenced while mParams points into it, since the grant may come long
    // after this call.
    mParamRef = userData;
    RewardList list = ParseRewards(*mParams);
    if (list.empty()) {
        eng::LogError("UIRewardClaim: 没有有效的奖励内容");
        CloseSelf(*this);
        return;
    }
    BuildRewardList(list).Forget();
    if (mParams->NeedLot)
        SetupScratchCard(list);
    else
        DirectClaimRewards(list);
}

// Draws from the box first and falls back to the item named in the parameter. The result may be
// empty, which onOpen answers by closing the screen.
Self::RewardList Self::ParseRewards(const RewardCollectionParams& params) {
    RewardList list;
    // Merges repeated items and keeps the order of first appearance: draws of (1001, 2), (1002, 1)
    // and (1001, 3) become (1001, 5) and (1002, 1).
    auto add = [&list](int itemId, int count) {
        auto it = std::find_if(list.begin(), list.end(),
                               [itemId](const auto& p) { return p.first == itemId; });
        if (it == list.end())
            list.emplace_back(itemId, count);
        else
            it->second += count;
    };
    auto& data = GameDataMgr::Instance();
    const auto* tables = data.ConfigTables.get();
    const auto* box = params.RewardId > 0 && tables != nullptr
                          ? tables->TbReward().GetOrDefault(params.RewardId)
                          : nullptr;
    if (box != nullptr) {
        int itemId = 0;
        int count = 0;
        // A box with sub-boxes is drawn through them alone, not from its own row. A sub-box
        // without a row or without a draw is passed over and the others still count.
        if (!box->SubId.empty()) {
            for (int subId : box->SubId) {
                const auto* sub = tables->TbReward().GetOrDefault(subId);
                if (sub != nullptr && data.GetRewardItem(sub, itemId, count))
                    add(itemId, count);
            }
        } else if (data.GetRewardItem(box, itemId, count)) {
            add(itemId, count);
        }
    }
    // Used when there is no box, when its row is missing or when its draws gave nothing. Both the
    // id and the number have to be positive.
    if (list.empty() && params.MItemId > 0 && params.MItemNum > 0)
        add(params.MItemId, params.MItemNum);
    return list;
}

// The list comes by value, because the coroutine goes on after onOpen and its local list are gone.
eng::Task<> Self::BuildRewardList(RewardList list) {
    eng::Ref<Self> self(this);
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr)
        co_return;
    if (!cellTemplate_)
        cellTemplate_ = package->LoadAssetAsync(kCellTemplate);
    // A shared copy for the wait: onUIDestroy may reset the member meanwhile, and the handle
    // object must outlive that.
    std::shared_ptr<eng::AssetHandle> handle = cellTemplate_;
    // Ends with the screen: nothing is built into a screen that is gone.
    auto wait = eng::AwaitOperation(handle, DestroyToken());
    if (co_await std::move(wait).SuppressCancellation())
        co_return;
    // After the wait the screen is reached through the reference, not through this, which may no
    // longer exist.
    Self* screen = self.Get();
    if (screen == nullptr || screen->IsPendingDestroy() || !handle->Succeeded())
        co_return;
    for (const auto& [itemId, count] : list) {
        eng::GameObject* cell = handle->Instantiate(&screen->mNegoCollection->GetTransform());
        if (cell == nullptr)
            continue;
        eng::Transform& t = cell->GetTransform();
        t.SetLocalScale({1.f, 1.f, 1.f});
        t.SetLocalPosition({0.f, 0.f, 0.f});
        if (auto* item = cell->GetComponent<UIRewardCollectionItem>())
            item->SetData(itemId, count);
        screen->mRewardItemList.push_back(cell);
    }
}

void Self::SetupScratchCard(const RewardList& list) {
    ScratchCard* card = RewardScreenSteps::PrepareScratch(*mTextTip, *mImgLotArea, *mBtnResult);
    if (card == nullptr || !card->CanComplete()) {
        // A card that cannot complete would keep the result hidden behind the backdrop.
        eng::LogError("UIRewardClaim: 刮刮卡无法完成，直接发放奖励");
        DirectClaimRewards(list);
        return;
    }
    eng::Ref<Self> self(this);
    // The list is captured by value, as the card completes after onOpen has returned.
    card->SetCompleteCallback([self, list] {
        Self* screen = self.Get();
        if (screen == nullptr || screen->IsPendingDestroy())
            return;
        screen->GrantRewards(list);
        // GrantRewards normally closes this screen, so it is looked up again before its widgets
        // are touched.
        if ((screen = self.Get()) == nullptr)
            return;
        screen->mBtnResult->GetObject().SetActive(true);
        screen->mTextTip->SetText(Text("恭喜你获得了"));
    });
}

void Self::DirectClaimRewards(const RewardList& list) {
    eng::Ref<Self> self(this);
    GrantRewards(list);
    if (Self* screen = self.Get()) {
        screen->mBtnResult->GetObject().SetActive(true);
        screen->mTextTip->SetText(Text("恭喜你获得了"));
    }
}

void Self::GrantRewards(const RewardList& list) {
    if (mParams == nullptr)
        return;
    // An index of 0 means that no linked-win reward belongs to this grant, so nothing is fetched
    // for it.
    if (mParams->MIdx > 0)
        GameDataMgr::Instance().Fetch(mParams->MIdx);
    if (list.empty())
        return;
    auto gain = std::make_shared<UIGainData>();
    gain->inRewards = list;
    gain->IsAgain = mParams->MIsAgain;
    // The opener's step by value: this screen is gone when the last gain page is left.
    gain->Callback = [callback = mParams->Callback] {
        if (callback)
            callback();
        // Closed by name, because the lambda holds no pointer to this screen.
        CloseScreen("UIMainCityRewardCollection");
    };
    OpenScreen("UIGain", eng::AnyRef::Share(gain));
    // Comes last: destroying the screen clears mParams, and the lines above still read it.
    CloseSelf(*this);
}

}  // namespace Hotfix::UI
