/*
 * Draws a weighted prize on wake, spins a strip of cells under a pointer for whole rounds of the
 * pool and then opens the gain screen. OnWake fixes the prize and the tuning, PrepareAsync sizes
 * and fills the strip once a canvas is found, and StartScroll sets the travel that OnFrame works
 * off. mNewtIdIndex ties drawing and stopping together: it starts at the prize and moves on with
 * each painted cell, so the prize comes round again every totalData cells. A draw without a prize
 * leads back to the shop.
 */
#include "Hotfix/UI/Base/InfiniteListToTarget.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ListItem.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "engine/anim/animator.h"
#include "engine/assets/object_tree.h"
#include "engine/core/engine.h"
#include "engine/core/hash.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_box.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
namespace F = cfg::Ferrowick;
// Row of the game config table whose FloatParams hold the delay, the rounds and the top speed, in
// that order.
constexpr int kReelRow = 1010;

// Searches the transform itself first, then its ancestors; null means that no canvas encloses it.
eng::ui::Canvas* EnclosingCanvas(eng::Transform& from) {
    for (eng::Transform* t = &from; t != nullptr; t = t->Parent())
        if (auto* canvas = t->GetObject().GetComponent<eng::ui::Canvas>())
            return canvas;
    return nullptr;
}
}  // namespace

void InfiniteListToTarget::OnWake() {
    auto& data = GameDataMgr::Instance();
    mGachaItems.clear();
    mGachaRowIds.clear();
    // Without any tables (a template checked outside a running game) the reel stays idle.
    if (!data.ConfigTables)
        return;
    std::vector<std::pair<int, int>> weights;
    {
        const auto& items = data.ConfigTables->TbItem();
        for (const F::GachaPool* row : data.ConfigTables->TbGachaPool().DataList()) {
            const F::Item* item = items.GetOrDefault(row->Itemid);
            // A row whose item is unknown is left out of all three lists, so it cannot be drawn
            // and mGachaItems and mGachaRowIds keep matching positions.
            if (item == nullptr)
                continue;
            weights.emplace_back(row->Id, row->Weight);
            mGachaItems.push_back(item);
            mGachaRowIds.push_back(row->Id);
        }
    }
    mRewardId = Marrowfen::Quillory::Utils::GetWeightId(weights);
    // The prize by its row id, so pool ids need not run 1..N.
    const auto at = std::find(mGachaRowIds.begin(), mGachaRowIds.end(), mRewardId);
    // Row ids 5, 8 and 20 with a drawn id of 8 give index 1; an id that is not listed gives -1.
    mRewardIndex = at == mGachaRowIds.end() ? -1 : static_cast<int>(at - mGachaRowIds.begin());
    mNewtIdIndex = std::max(mRewardIndex, 0);
    totalData = static_cast<int>(mGachaItems.size());
    ReadTuning();
    mItemUnit = mItemWidth + mItemSpacing;
    // The reel is not prepared at all here, so mIsMoving stays false and no cells are made.
    if (mRewardIndex < 0) {
        eng::LogError("UIGacha: 奖池为空");
        EndWithoutPrize();
        return;
    }
    PrepareAsync().Forget();
}

void InfiniteListToTarget::ReadTuning() {
    auto& data = GameDataMgr::Instance();
    const F::GameConfig* row =
        data.ConfigTables ? data.ConfigTables->TbGameConfig().GetOrDefault(kReelRow) : nullptr;
    if (row == nullptr)
        eng::LogError("UIGacha: 缺少游戏配置 " + std::to_string(kReelRow));
    // A short row keeps the fields' values for what it lacks.
    const std::vector<float> none;
    const std::vector<float>& p = row != nullptr ? row->FloatParams : none;
    if (p.size() > 0)
        mDelay = p[0];
    if (p.size() > 1)
        mCircle = static_cast<int>(std::floor(p[1]));
    // A table speed below 100 is raised to 100.
    if (p.size() > 2)
        mMaxSpeed = std::max(p[2], 100.f);
    // mCircle defaults to 0, which would leave only the mItemOffsetX stretch to travel; one full
    // round is the least a spin makes.
    mCircle = std::max(mCircle, 1);
}

eng::Task<> InfiniteListToTarget::PrepareAsync() {
    const eng::CancellationToken token = DestroyToken();
    eng::Ref<InfiniteListToTarget> self(this);
    eng::ui::Canvas* canvas = EnclosingCanvas(GetTransform());
    // The strip's sizes come from the canvas width, so nothing can be laid out before a canvas
    // encloses this object. The search runs again each frame and ends when the component is
    // destroyed.
    while (canvas == nullptr) {
        if (co_await eng::NextFrame(token).SuppressCancellation())
            co_return;
        if (self.Get() == nullptr)
            co_return;
        canvas = EnclosingCanvas(GetTransform());
    }
    const float w = canvas->CanvasSize().x;
    mOneScreenUnit = w;
    mHalfScreenUnit = w / 2.f;
    mOneAndHalfScreenUnit = 3.f * w / 2.f;
    // A canvas narrower than one pitch still shows one cell.
    mVisibleCount = std::max(static_cast<int>(std::floor(w / mItemUnit)), 1);
    // Three screens of cells leave room to move one from the left end to the right end out of
    // sight: a canvas 1920 wide with a pitch of 320 shows 6 cells, so 18 are made.
    mCreateItemCount = 3 * mVisibleCount;
    mStartPosX = w / 2.f;
    if (eng::ui::RectBox* strip = content.Get())
        strip->SetAnchoredPosition({mStartPosX, strip->AnchoredPosition().y});
    CreateCells();
    // OnFrame uses these hashes from the first moving frame, so they are set before the delay that
    // leads to StartScroll.
    mPointerIdleHash = eng::StringToHash("Anim_PointerIdle");
    mPointerRushStartHash = eng::StringToHash("Anim_PointerRushStart");
    mPointerRushContinueHash = eng::StringToHash("Anim_PointerRushContinue");
    co_await CallAfter(mDelay, &InfiniteListToTarget::StartScroll);
}

// Calls `step` after the delay unless the component is destroyed meanwhile. Disabling the
// component does not cancel the wait, which hangs on the destroy token alone.
eng::Task<> InfiniteListToTarget::CallAfter(double seconds, void (InfiniteListToTarget::*step)()) {
    eng::Ref<InfiniteListToTarget> self(this);
    if (co_await eng::Delay(seconds, DestroyToken()).SuppressCancellation())
        co_return;
    if (InfiniteListToTarget* reel = self.Get())
        (reel->*step)();
}

void InfiniteListToTarget::CreateCells() {
    mListItem.clear();
    eng::ui::RectBox* strip = content.Get();
    eng::GameObject* original = itemTemplate.Get();
    if (strip == nullptr || original == nullptr) {
        eng::LogError("UIGacha: 转盘缺少 content 或 itemTemplate");
        return;
    }
    for (int i = 0; i < mCreateItemCount; ++i) {
        eng::GameObject* cell = eng::Instantiate(*original, &strip->GetTransform());
        if (cell == nullptr)
            break;
        cell->SetActive(true);
        // With the default sizes the cells sit at 180, 500, 820 and so on.
        eng::ui::BoxOf(*cell).SetAnchoredPosition({mItemOffsetX + mItemUnit * i, 0.f});
        auto* item = cell->GetComponent<ListItem>();
        mListItem.push_back(item);
        // The id is only the index text. The item shown comes from mNewtIdIndex, so cell 0 shows
        // the prize and the next cells follow in pool order.
        Paint(item, mRewardId);
    }
    endDataIndex = 0;
    // The length of the full row, which is how far a recycled cell jumps to land one pitch behind
    // the last one.
    mOffsetX = mItemUnit * mCreateItemCount;
}

void InfiniteListToTarget::Paint(ListItem* cell, int label) {
    if (totalData <= 0)
        return;
    const F::Item* item = mGachaItems[mNewtIdIndex];
    if (cell != nullptr)
        cell->SetData(label, item->Name, item->Icon, static_cast<int>(item->Rarity));
    // The cursor moves on even for a null cell; otherwise the later cells would show the wrong
    // item for their place and the spin would not stop at the prize.
    mNewtIdIndex = (mNewtIdIndex + 1) % totalData;
}

void InfiniteListToTarget::StartScroll() {
    mIsFirstRush = true;
    if (eng::Animator* pointer = mPointerAnim.Get())
        pointer->speed = 1.f;
    if (eng::ui::RectBox* strip = content.Get())
        strip->SetAnchoredPosition({mStartPosX, strip->AnchoredPosition().y});
    mCurMoveUnit = 0.f;
    // The travel equals the strip position of cell mCircle * totalData, which shows the prize
    // again. With 2 rounds of 10 items, 180 + 320 * 20 = 6580 is exactly where cell 20 sits.
    mTotalMoveUnit = mItemOffsetX + mItemUnit * static_cast<float>(mCircle) * totalData;
    mIsMoving = true;
}

void InfiniteListToTarget::OnFrame() {
    if (!mIsMoving)
        return;
    // The tolerance lets a rounding remainder count as arrived. The last step is not shortened, so
    // the strip may pass the target by less than one step.
    if (mTotalMoveUnit - mCurMoveUnit > 0.001f) {
        const float progress = std::clamp(mCurMoveUnit / mTotalMoveUnit, 0.f, 1.f);
        mCurSpeed = std::max(mMaxSpeed * speedCurve.Evaluate(progress), mMinSpeed);
        const float step =
            mCurSpeed * static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
        mLastStep = step;
        mRushOffsetX -= step;
        // Counts down the distance to the next kick. It is 0 before the first spin, so the pointer
        // is kicked on the first moving frame and then about once per cell pitch.
        if (mRushOffsetX <= 0.f) {
            KickPointer(mCurSpeed);
            mRushOffsetX = mItemUnit;
        }
        mCurMoveUnit += step;
        MoveStrip(-step);
        // Comes after mCurMoveUnit has grown, since recycling is decided by the distance travelled
        // so far.
        Recycle();
        return;
    }
    // Not snapped: the strip rests where the last step left it.
    mIsMoving = false;
    if (eng::Animator* pointer = mPointerAnim.Get())
        pointer->EnterState(mPointerIdleHash, 0, 0.f);
    // The prize is handed out once per enabling: mIsFirst is cleared here and set again only by
    // OnDisabled.
    if (mIsFirst) {
        CallAfter(1.0, &InfiniteListToTarget::GetItem).Forget();
        mIsFirst = false;
    }
}

void InfiniteListToTarget::KickPointer(float speed) {
    eng::Animator* pointer = mPointerAnim.Get();
    if (pointer == nullptr)
        return;
    if (mIsFirstRush) {
        // The first kick of a spin plays the start state, the later ones the continue state;
        // StartScroll sets the flag again.
        pointer->EnterState(mPointerRushStartHash, 0, 0.f);
        mIsFirstRush = false;
    } else {
        pointer->EnterState(mPointerRushContinueHash, 0, 0.f);
    }
    pointer->speed = std::clamp(speed, 0.4f, 1.f);
}

void InfiniteListToTarget::MoveStrip(float dx) {
    if (eng::ui::RectBox* strip = content.Get()) {
        glm::vec2 p = strip->AnchoredPosition();
        p.x += dx;
        strip->SetAnchoredPosition(p);
    }
}

// Moves the leftmost cell to the right end once the strip has travelled far enough beyond it, at
// most one cell per call. With a pitch of 320 and a 1920 canvas, cell 0 moves at a travel of 2880
// and cell 1 at 3200.
void InfiniteListToTarget::Recycle() {
    // If some cells could not be made, the slot below could point past the end of mListItem, so
    // the row is left as it is.
    if (mCreateItemCount <= 0 || static_cast<int>(mListItem.size()) < mCreateItemCount)
        return;
    if (std::abs(mCurMoveUnit - mItemUnit * endDataIndex) < mOneAndHalfScreenUnit)
        return;
    // endDataIndex counts all recycled cells and does not wrap: with 18 cells, a count of 19 means
    // slot 1.
    const int slot = endDataIndex % mCreateItemCount;
    if (ListItem* cell = mListItem[slot]) {
        eng::ui::RectBox& box = eng::ui::BoxOf(cell->GetObject());
        glm::vec2 p = box.AnchoredPosition();
        p.x += mOffsetX;
        box.SetAnchoredPosition(p);
    }
    Paint(mListItem[slot], slot);
    ++endDataIndex;
}

void InfiniteListToTarget::GetItem() {
    if (mRewardIndex < 0 || mRewardIndex >= static_cast<int>(mGachaItems.size())) {
        EndWithoutPrize();
        return;
    }
    auto& data = GameDataMgr::Instance();
    const F::Item* item = mGachaItems[mRewardIndex];
    auto gain = std::make_shared<UIGainData>();
    gain->MItemId = item->Id;
    gain->MItemNum = 1;
    gain->IsGacha = true;
    // A player who already holds a full stack gets the item's overflow item and amount instead. If
    // either is 0 there is nothing to convert to, and the draw ends without a prize.
    if (data.GetItemNum(item->Id) >= item->StackNum) {
        if (item->OverflowItemId == 0) {
            eng::LogError("转化的物品id:" + std::to_string(item->OverflowItemId) +
                          "为零转化失败！");
            EndWithoutPrize();
            return;
        }
        if (item->OverflowNum == 0) {
            eng::LogError("转化的物品数量:" + std::to_string(item->OverflowNum) + "为零转化失败！");
            EndWithoutPrize();
            return;
        }
        gain->MItemId = item->OverflowItemId;
        gain->MItemNum = item->OverflowNum;
    }
    std::string name = item->Name;
    // After a conversion the log should name the item really given; the drawn item's name remains
    // if the table lacks that one.
    if (const F::Item* shown = data.ConfigTables->TbItem().GetOrDefault(gain->MItemId))
        name = shown->Name;
    if (eng::Engine* engine = eng::Engine::Current();
        engine != nullptr && engine->Device().IsDevelopmentBuild())
        eng::LogInfo("恭喜你获得了道具" + name);
    // The draw began in the shop, which the gain page leads back to.
    gain->Callback = [] { OpenScreen("UIMall"); };
    OpenScreen("UIGain", eng::AnyRef::Share(gain));
    CloseScreen("UIGacha");
}

void InfiniteListToTarget::EndWithoutPrize() {
    CloseScreen("UIGacha");
    OpenScreen("UIMall");
}

void InfiniteListToTarget::OnDisabled() {
    mIsFirst = true;
}

}  // namespace Hotfix::UI
