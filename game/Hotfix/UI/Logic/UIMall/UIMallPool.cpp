/*
 * Sells a draw from the shop's gacha card. InitializeData stores the mall rows, binds the button
 * once and shows the price; a click spends that price and replaces the shop with the gacha screen.
 * Label and click both go through FirstPoolRow, so the price shown is the price charged.
 */
#include "Hotfix/UI/Logic/UIMall/UIMallPool.h"

#include <string>
#include <utility>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
namespace F = cfg::Ferrowick;
}  // namespace

void UIMallPool::InitializeData(std::vector<const F::Mall*> rows) {
    mMallCfgList = std::move(rows);
    if (eng::ui::Button* button = mBtnGaCha.Get(); button != nullptr && !mBound) {
        UIScreenButtonExtension::Add(*button, ENG_METHOD(this, &UIMallPool::onBtnGaChaClicked));
        mBound = true;
    }
    const F::Mall* pool = FirstPoolRow();
    if (eng::ui::Label* price = TextGaCha.Get(); price != nullptr && pool != nullptr)
        price->SetText(std::to_string(pool->CostItemNum));
}

const F::Mall* UIMallPool::FirstPoolRow() const {
    for (const F::Mall* row : mMallCfgList)
        if (row->Type == F::MallType::Pool)
            return row;
    // Without a pool row the label keeps its template text and a click does nothing.
    return nullptr;
}

void UIMallPool::onBtnGaChaClicked() {
    const F::Mall* pool = FirstPoolRow();
    if (pool == nullptr)
        return;
    auto& data = GameDataMgr::Instance();
    // Owning exactly the price is enough: with a price of 10, 10 passes and 9 is refused.
    if (data.GetItemNum(pool->CostItemId) < pool->CostItemNum) {
        ShowRefusal("点券不足");
        return;
    }
    data.CostItem(pool->CostItemId, pool->CostItemNum);
    // Analytics is optional; without an instance the purchase still goes through.
    if (Marrowfen::Quillory::AnalyticsAgent::Instance != nullptr)
        Marrowfen::Quillory::AnalyticsAgent::Instance->LogNewSkinLottery();
    OpenScreen("UIGacha");
    CloseScreen("UIMall");
}

void UIMallPool::OnDestroyed() {
    if (eng::ui::Button* button = mBtnGaCha.Get(); button != nullptr && mBound)
        UIScreenButtonExtension::Remove(*button, ENG_METHOD(this, &UIMallPool::onBtnGaChaClicked));
    mBound = false;
    mMallCfgList.clear();
}

}  // namespace Hotfix::UI
