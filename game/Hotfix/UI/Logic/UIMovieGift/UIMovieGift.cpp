/*
 * Lists the shop rows that are paid for by watching an ad and opens the reward screen for the one
 * clicked. Opening starts a coroutine that handles the matching rows in turn: it loads the row's
 * own prefab, instantiates it under the content and gives it the row with a click handler. The
 * handler packs the row's reward into parameters for the next screen, and no reward is granted
 * here.
 */
#include "Hotfix/UI/UIMovieGift/UIMovieGift.h"

#include <functional>
#include <memory>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/UIMovieGift/UIMovieGiftItem.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/package.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
namespace F = cfg::Ferrowick;

// The wait is built apart from the co_await (g++ 12 mishandles a capturing lambda inside a
// co_await expression).
eng::Task<> WaitDone(const eng::AsyncOperation* op, eng::CancellationToken token) {
    // The pointer is not owned, so the caller's local handle or operation must outlive the wait.
    std::function<bool()> done = [op] { return op->IsDone(); };
    auto wait = eng::WaitUntil(std::move(done), token);
    co_await std::move(wait);
}
}  // namespace

void UIMovieGift::initializeView() {
    BindWidgets();
    // The button is dereferenced unchecked, so BindWidgets has to run first and find it.
    UIScreenButtonExtension::Add(*mBtnReturn, ENG_METHOD(this, &UIMovieGift::onBtnReturnClicked));
}

void UIMovieGift::onOpen(eng::AnyRef /*userData*/) {
    updateGiftAsync().Forget();
}

void UIMovieGift::onUIDestroy() {
    if (mBtnReturn != nullptr)
        UIScreenButtonExtension::Remove(*mBtnReturn,
                                        ENG_METHOD(this, &UIMovieGift::onBtnReturnClicked));
    Listeners().RemoveAllListener();
}

eng::Task<> UIMovieGift::updateGiftAsync() {
    auto& data = GameDataMgr::Instance();
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (!data.ConfigTables || package == nullptr)
        co_return;
    const eng::CancellationToken token = DestroyToken();
    // Each wait may span frames in which the content disappears, so it is asked for again through
    // the Ref instead of using the raw pointer.
    eng::Ref<eng::ui::RectBox> content(mContent);
    for (const F::Shop* row : data.ConfigTables->TbShop().DataList()) {
        if (row->PurchaseType != F::ShopPurchaseType::LookAD)
            continue;
        std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(row->PrefabName);
        co_await WaitDone(handle.get(), token);
        // A prefab that fails to load costs only its own row; the handle is still released before
        // moving on.
        if (!handle->Succeeded() || content.Get() == nullptr) {
            handle->Release();
            continue;
        }
        auto instancing = handle->InstantiateAsync(&content.Get()->GetObject().GetTransform());
        co_await WaitDone(instancing.get(), token);
        // Released only once instantiation has finished, since that works from the loaded asset.
        // The result is read from the separate operation, which is still held.
        handle->Release();
        eng::GameObject* instance = instancing->Result();
        if (instance == nullptr)
            continue;
        if (auto* item = instance->GetComponent<UIMovieGiftItem>())
            item->InitData(*row, &UIMovieGift::onBtnGiftItemClicked);
    }
    // Runs after the loop, when the new entries and their buttons exist.
    Marrowfen::Quillory::GameAudioMgr::BindBtnClickAudio();
}

// Uses only the row, not the id and count passed beside it. A RewardId of 7 sends just that id; a
// RewardId of 0 sends the row's ItemId and ItemNum instead.
void UIMovieGift::onBtnGiftItemClicked(int /*itemId*/, int /*itemNum*/, const F::Shop& row) {
    auto params = std::make_shared<RewardCollectionParams>();
    if (row.RewardId != 0) {
        params->RewardId = row.RewardId;
    } else {
        params->MItemId = row.ItemId;
        params->MItemNum = row.ItemNum;
    }
    // Only the value 1 turns this on; 0 or 2 gives false.
    params->NeedLot = row.NeedLot == 1;
    OpenScreen("UIMainCityRewardCollection", eng::AnyRef::Share(params));
}

void UIMovieGift::onBtnReturnClicked() {
    CloseSelf(*this);
}

}  // namespace Hotfix::UI
