/*
 * Builds the shop's strip of offers and scrolls it between its tabs. Initialisation starts a
 * coroutine that loads five entry templates, then walks the mall table row by row, instantiating
 * entries under the content rectangle and handing them their row. As entries appear, the first x
 * of the role and promotion group and of the exchange and recharge group is recorded in
 * mRoleStartX and mResourceStartX, where a negative value means no position is known. The tab
 * buttons turn those values into a content position. A role purchase reaches the screen as an
 * event and makes it look up the role position again.
 */
#include "Hotfix/UI/UIMall/UIMall.h"

#include <fmt/format.h>

#include <functional>
#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIMall/UIMallItem.h"
#include "Hotfix/UI/Logic/UIMall/UIMallPool.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/package.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
namespace F = cfg::Ferrowick;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// The wait is built apart from the co_await (g++ 12 mishandles a capturing lambda inside a
// co_await expression).
eng::Task<> WaitDone(const eng::AsyncOperation* op, eng::CancellationToken token) {
    // Only a raw pointer is captured, so the caller must own the operation until this task
    // finishes; the callers here keep the owning pointer in a local of their own coroutine.
    std::function<bool()> done = [op] { return op->IsDone(); };
    auto wait = eng::WaitUntil(std::move(done), token);
    co_await std::move(wait);
}
}  // namespace

void UIMall::initializeView() {
    BindWidgets();
    BindButtons(true);
    // Recorded before the list is built, because the end of InitializeItemListAsync puts this
    // height back on the content.
    mContentSizeDelta = mContent->SizeDelta();
    InitializeItemListAsync().Forget();
}

// One table of button and handler pairs serves both directions, so a button added here is also
// unbound on destroy. Removal gets a newly built delegate, so it has to match by object and
// method, not by instance. Buttons that are null are skipped.
void UIMall::BindButtons(bool bind) {
    const auto apply = [bind](eng::ui::Button* button, UIScreenButtonExtension::Listener l) {
        if (button == nullptr)
            return;
        if (bind)
            UIScreenButtonExtension::Add(*button, std::move(l));
        else
            UIScreenButtonExtension::Remove(*button, l);
    };
    apply(mBtnReturn, ENG_METHOD(this, &UIMall::onBtnReturnClicked));
    apply(mBtnPromotion, ENG_METHOD(this, &UIMall::onBtnPromotionClicked));
    apply(mBtnSkin, ENG_METHOD(this, &UIMall::onBtnSkinClicked));
    apply(mBtnRes, ENG_METHOD(this, &UIMall::onBtnResClicked));
}

void UIMall::registerEvents() {
    Listeners().Add<Ev::MallRolePurchasedEvent>(
        eng::Delegate<void(const Ev::MallRolePurchasedEvent&)>(
            this, "OnMallRolePurchased",
            [this](const Ev::MallRolePurchasedEvent& m) { OnMallRolePurchased(m); }));
}

void UIMall::removeEvents() {
    Listeners().RemoveAllListener();
}

void UIMall::onOpen(eng::AnyRef /*userData*/) {
    // The boolean true selects the money bar's shop variant, which shifts and recolours it.
    // onClose must pass the same value, or the bar would not undo its shift.
    OpenScreen("UIMoneyBar", eng::AnyRef::Make<bool>(true));
    auto& data = GameDataMgr::Instance();
    mTextRes->SetText(data.GetCurLanguageText("Resources"));
    mTextSkin->SetText(data.GetCurLanguageText("角色"));
    mTextPromotion->SetText(data.GetCurLanguageText("Special Offer"));
}

void UIMall::onClose(bool /*isShutdown*/, eng::AnyRef /*userData*/) {
    CloseScreen("UIMoneyBar", eng::AnyRef::Make<bool>(true));
}

void UIMall::onUIDestroy() {
    BindButtons(false);
    Listeners().RemoveAllListener();
    // The loop goes over the addresses of the members, so reset clears the members themselves. A
    // handle is null when the screen goes away before its template began loading.
    for (auto* handle :
         {&mPoolHandle, &mPromotionHandle, &mRoleHandle, &mExchangeHandle, &mRechargeHandle}) {
        if (*handle)
            (*handle)->Release();
        handle->reset();
    }
}

// Runs over many frames. The templates are awaited before the first row, so the Add methods need
// only test whether their handle succeeded; a template that failed drops its own kind of entry and
// leaves the others. Without tables or a package the list stays empty and mItemListBuilt is not
// set here.
eng::Task<> UIMall::InitializeItemListAsync() {
    auto& data = GameDataMgr::Instance();
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (!data.ConfigTables || package == nullptr)
        co_return;
    mMallCfgList = data.ConfigTables->TbMall().DataList();
    mItemDatas = data.ConfigTables->TbItem().DataList();
    const eng::CancellationToken token = DestroyToken();
    const std::pair<std::shared_ptr<eng::AssetHandle>*, const char*> templates[] = {
        {&mPoolHandle, "MallPool"},
        {&mPromotionHandle, "MallPromotionItem"},
        {&mRoleHandle, "MallRoleItem"},
        {&mExchangeHandle, "MallExchangeItem"},
        {&mRechargeHandle, "MallRechargeItem"}};
    for (const auto& [handle, address] : templates) {
        // The local pointer keeps the operation alive for WaitDone even if onUIDestroy resets the
        // member during the wait.
        std::shared_ptr<eng::AssetHandle> loading = package->LoadAssetAsync(address);
        *handle = loading;
        co_await WaitDone(loading.get(), token);
    }
    const auto& items = data.ConfigTables->TbItem();
    // Each row is awaited before the next begins, so entries are requested in table order and the
    // first surviving one of a group supplies that group's start position.
    for (const F::Mall* row : mMallCfgList) {
        // Types without an entry skip the item check, so they log no error. Pool rows are exempt
        // because their card never looks up an item row.
        const bool hasEntry = row->Type == F::MallType::Pool || row->Type == F::MallType::Role ||
                              row->Type == F::MallType::Promotion ||
                              row->Type == F::MallType::Exchange ||
                              row->Type == F::MallType::Recharge;
        if (hasEntry && row->Type != F::MallType::Pool &&
            items.GetOrDefault(row->ItemId) == nullptr) {
            // Buying it would spend and grant nothing.
            eng::LogError(fmt::format("[UIMall] Mall row {0}: item {1} has no Item row", row->Id,
                                      row->ItemId));
            continue;
        }
        switch (row->Type) {
            case F::MallType::Pool:
                co_await AddItemPoolAsync();
                break;
            case F::MallType::Role:
                // A role already owned up to its limit gets no entry at all, instead of one that
                // is instantiated and then destroys itself in SetData.
                if (!IsRolePurchased(row->ItemId))
                    co_await AddItemRoleAsync(*row);
                break;
            case F::MallType::Promotion:
                if (!IsRolePurchased(row->ItemId))
                    co_await AddItemPromotionAsync(*row);
                break;
            case F::MallType::Exchange:
                co_await AddItemExchangeAsync(*row);
                break;
            case F::MallType::Recharge:
                co_await AddItemRechargeAsync(*row);
                break;
            default:
                break;
        }
    }
    // Width goes to zero and height to the value saved in initializeView. The pointer is tested
    // again because many frames may have passed since the start.
    if (mContent != nullptr)
        mContent->SetSizeDelta({0.f, mContentSizeDelta.y});
    mItemListBuilt = true;
}

// The card receives the whole mall list and picks the pool row itself, so two pool rows give two
// cards with the same price.
eng::Task<> UIMall::AddItemPoolAsync() {
    if (!mPoolHandle || !mPoolHandle->Succeeded() || mContent == nullptr)
        co_return;
    // The raw mContent may outlive its object across the wait; the Ref reads as null then, and the
    // result is dropped.
    eng::Ref<eng::ui::RectBox> content(mContent);
    auto op = mPoolHandle->InstantiateAsync(&mContent->GetObject().GetTransform());
    co_await WaitDone(op.get(), DestroyToken());
    eng::GameObject* instance = op->Result();
    if (instance == nullptr || content.Get() == nullptr)
        co_return;
    if (auto* pool = instance->GetComponent<UIMallPool>())
        pool->InitializeData(mMallCfgList);
}

eng::Task<> UIMall::AddItemPromotionAsync(const F::Mall& row) {
    // Promotions and roles share mRoleStartX, so whichever comes first in the table sets it.
    co_await AddEntryAsync(mPromotionHandle.get(), row, &mRoleStartX);
}

eng::Task<> UIMall::AddItemRoleAsync(const F::Mall& row) {
    co_await AddEntryAsync(mRoleHandle.get(), row, &mRoleStartX);
}

eng::Task<> UIMall::AddItemExchangeAsync(const F::Mall& row) {
    // Exchange and recharge entries share mResourceStartX in the same way.
    co_await AddEntryAsync(mExchangeHandle.get(), row, &mResourceStartX);
}

eng::Task<> UIMall::AddItemRechargeAsync(const F::Mall& row) {
    co_await AddEntryAsync(mRechargeHandle.get(), row, &mResourceStartX);
}

// Instantiates one entry, gives it its row and, while *startX is still negative, records the
// entry's x there. The row is passed on by address and kept by the entry, so it must be a table
// row and not a temporary.
eng::Task<> UIMall::AddEntryAsync(eng::AssetHandle* handle, const F::Mall& row, float* startX) {
    if (handle == nullptr || !handle->Succeeded() || mContent == nullptr)
        co_return;
    const eng::CancellationToken token = DestroyToken();
    eng::Ref<eng::ui::RectBox> content(mContent);
    auto op = handle->InstantiateAsync(&mContent->GetObject().GetTransform());
    co_await WaitDone(op.get(), token);
    eng::GameObject* instance = op->Result();
    if (instance == nullptr || content.Get() == nullptr)
        co_return;
    auto* item = instance->GetComponent<UIMallItem>();
    if (item == nullptr)
        co_return;
    // This can already mark the entry for destruction, when the player owns the item up to its
    // stack limit.
    item->SetData(&row);
    if (*startX >= 0.f)
        co_return;
    // The position is read a frame later, not straight after creation, and the entry may be gone
    // by then, hence the Ref.
    eng::Ref<eng::ui::RectBox> box(&eng::ui::BoxOf(*instance));
    co_await eng::NextFrame(token);
    // An entry its own stack-limit check removed records nothing: the next one of its kind does.
    if (eng::ui::RectBox* live = box.Get();
        live != nullptr && !live->GetObject().IsPendingDestroy())
        *startX = live->AnchoredPosition().x;
}

// With a StackNum of 1, owning 1 gives true and owning 0 gives false. An id without an item row
// counts as not purchased.
bool UIMall::IsRolePurchased(int itemId) const {
    for (const F::Item* item : mItemDatas)
        if (item->Id == itemId)
            return GameDataMgr::Instance().GetItemNum(itemId) >= item->StackNum;
    return false;
}

// Takes the first child in order that carries UIMallItemRole and is not about to be destroyed. If
// there is none the value stays -1, and the skin tab answers with a refusal.
void UIMall::RecalculateRoleStartX() {
    mRoleStartX = -1.f;
    if (mContent == nullptr)
        return;
    for (eng::Transform* child : mContent->GetObject().GetTransform().Children()) {
        eng::GameObject& entry = child->GetObject();
        if (entry.IsPendingDestroy() || entry.GetComponent<UIMallItemRole>() == nullptr)
            continue;
        mRoleStartX = eng::ui::BoxOf(entry).AnchoredPosition().x;
        return;
    }
}

void UIMall::OnMallRolePurchased(const Ev::MallRolePurchasedEvent& /*message*/) {
    RecalculateRoleStartXNextFrame().Forget();
}

eng::Task<> UIMall::RecalculateRoleStartXNextFrame() {
    // The buying entry sends its event before it destroys itself, so a search made at once would
    // still find the sold entry. A frame later it is skipped or gone.
    co_await eng::NextFrame(DestroyToken());
    RecalculateRoleStartX();
}

// Along the content's anchored x, which its rectangle turns into the local position; y is kept.
void UIMall::MoveContentTo(float x) {
    // Scrolling still in progress would otherwise carry the content away from the position set
    // below.
    if (mScrollMall != nullptr)
        mScrollMall->StopMovement();
    if (mContent != nullptr)
        mContent->SetAnchoredPosition({x, mContent->AnchoredPosition().y});
}

void UIMall::onBtnPromotionClicked() {
    MoveContentTo(0.f);
}

void UIMall::onBtnSkinClicked() {
    if (mRoleStartX < 0.f) {
        ShowRefusal("无新角色");
        return;
    }
    // An entry at x 900 puts the content at kTabAnchor - 900, so the two offsets add up to
    // kTabAnchor wherever the group starts.
    MoveContentTo(kTabAnchor - mRoleStartX);
}

void UIMall::onBtnResClicked() {
    // Until an exchange or recharge entry has recorded its x, the tab does nothing, without a
    // message.
    if (mResourceStartX < 0.f)
        return;
    MoveContentTo(kTabAnchor - mResourceStartX);
}

void UIMall::onBtnReturnClicked() {
    CloseSelf(*this);
    OpenScreen("UIMainCityMain");
}

}  // namespace Hotfix::UI
