/*
 * Shows one tier of the trophy road and carries out its claim. SetData copies the tier's ids and
 * threshold into the segment, derives its state and binds the button; OnBtnClicked later works
 * from those copies and the live profile. A claim takes one of two ways: a reward box with
 * contents opens the collection screen and is recorded by a callback, while any other reward is
 * recorded at once and then usually shown on the gain screen. Both end in SetIsFetched, which only
 * changes the look, so the profile must be told separately.
 */
#include "Hotfix/UI/Logic/UITrophy/TrophySegItem.h"

#include <memory>
#include <string>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/UITrophy/UITrophy.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/anim/animator.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
constexpr int kTrophyItemId = 3;
constexpr float kNameShiftWithoutCount = 105.f;

// Moves a widget along x in its parent (through its rectangle when it has one, which owns the
// local position).
void ShiftX(eng::GameObject& object, float dx) {
    if (auto* box = object.GetComponent<eng::ui::RectBox>()) {
        box->SetAnchoredPosition(box->AnchoredPosition() + glm::vec2(dx, 0.f));
        return;
    }
    glm::vec3 p = object.GetTransform().LocalPosition();
    object.GetTransform().SetLocalPosition({p.x + dx, p.y, p.z});
}

// Places a widget at a local position of its parent.
void PlaceAt(eng::GameObject& object, glm::vec2 local) {
    eng::Transform& t = object.GetTransform();
    if (auto* box = object.GetComponent<eng::ui::RectBox>()) {
        box->SetAnchoredPosition(box->AnchoredPosition());
        glm::vec3 now = t.LocalPosition();
        // Anchored and local positions can have different origins, so the box moves by the gap
        // between them: from local (40, 10) to the wanted (-300, 0) is a shift of (-340, -10).
        box->SetAnchoredPosition(box->AnchoredPosition() + (local - glm::vec2(now)));
    }
    t.SetLocalPosition({local.x, local.y, 0.f});
}
}  // namespace

void TrophySegItem::SetData(UITrophy* parent, const cfg::Ferrowick::Trophy* row,
                            const cfg::Ferrowick::Trophy* next, int owned,
                            std::function<void()> action) {
    // An empty action keeps the one stored before.
    if (action)
        mAction = std::move(action);
    mParentUI = eng::Ref<UITrophy>(parent);
    if (row == nullptr)
        return;
    mRewardBoxId = row->RewardBoxId;
    mTrophyId = row->Id;
    mFromValue = row->TrophyNum;
    // The last tier has no successor, so its range is empty and ends where it starts.
    mEndValue = next != nullptr ? next->TrophyNum : mFromValue;

    auto& data = GameDataMgr::Instance();
    const bool fetched = data.IsTrophyFetched(row->Id);
    // A recorded claim outranks the threshold: with 120 trophies, a tier at 100 is state 1, or 2
    // once fetched, and a tier at 150 is state 0.
    SetState(fetched ? 2 : (owned >= row->TrophyNum ? 1 : 0));
    // A claimed tier takes no click, as after a claim in the same opening.
    if (fetched)
        if (eng::ui::Button* button = ClickBtn.Get())
            button->SetInteractable(false);

    const auto* tables = data.ConfigTables.get();
    const auto* item = tables != nullptr ? tables->TbItem().GetOrDefault(row->ItemId) : nullptr;
    auto showReward = [&](const std::string& icon) {
        if (eng::ui::Image* image = ImgIcon.Get())
            Marrowfen::Quillory::Utils::LoadSpriteAsync(image, icon, true).Forget();
        if (eng::ui::Label* name = TextItemContent.Get())
            name->SetText(data.GetCurLanguageTextWithSelfDefault(row->SegText));
    };
    // The shift is added to wherever the name stands now, so a second fill of the same instance
    // would move it another 105. The road makes new instances for each build.
    auto noCount = [&] {
        if (eng::ui::Label* num = TextItemNum.Get())
            num->SetText("");
        if (eng::ui::Label* name = TextItemContent.Get())
            ShiftX(name->GetObject(), kNameShiftWithoutCount);
    };
    if (item != nullptr) {
        showReward(item->Icon);
        // A stackable item shows its count even for one piece, as "X1"; only a non-stacking single
        // item goes without.
        if (item->StackNum > 1 || row->ItemNum > 1) {
            if (eng::ui::Label* num = TextItemNum.Get())
                num->SetText(fmt::format("X{}", row->ItemNum));
        } else {
            noCount();
        }
    } else {
        // The box is looked up only when the tier names no known item. If that fails too, icon and
        // name stay as the template has them and just the count is blanked.
        const auto* box =
            tables != nullptr ? tables->TbReward().GetOrDefault(row->RewardBoxId) : nullptr;
        if (box != nullptr)
            showReward(box->Icon);
        noCount();
    }
    if (eng::ui::Label* value = TextSegValue.Get())
        value->SetText(fmt::format("{}", row->TrophyNum));
    // bound_ keeps a repeated SetData from adding the handler twice, which would run a claim twice
    // per click.
    if (eng::ui::Button* button = ClickBtn.Get(); button != nullptr && !bound_) {
        UIScreenButtonExtension::Add(*button, ENG_METHOD(this, &TrophySegItem::OnBtnClicked));
        bound_ = true;
    }
}

void TrophySegItem::SetState(int state) {
    state_ = state;
    if (eng::Animator* animator = StateCtrlAnimator.Get())
        animator->SetInteger(Marrowfen::Quillory::StaticValue::State, state);
}

// The marker becomes a child of this segment's item part, so it scrolls along with the strip. It
// is placed after the change of parent because the position counts from the new one.
void TrophySegItem::SetFlagEnd(eng::GameObject& marker) {
    eng::GameObject* item = ItemGO.Get();
    if (item == nullptr)
        return;
    marker.GetTransform().SetParent(&item->GetTransform(), false);
    PlaceAt(marker, {-300.f, 0.f});
}

void TrophySegItem::OnBtnClicked() {
    auto& data = GameDataMgr::Instance();
    // The count is read afresh from the profile, not taken from the state on display: 90 trophies
    // against a threshold of 100 end here with a message.
    if (data.GetItemNum(kTrophyItemId) < mFromValue) {
        ShowRefusal("奖杯数量不足以领取该奖励");
        return;
    }
    // Unlike the refusal above, a click before the guide has reached one of these two states is
    // dropped without a message.
    UITrophy* parent = mParentUI.Get();
    if (parent == nullptr || (parent->mGuideState != UIGuideState::Guiding &&
                              parent->mGuideState != UIGuideState::Finished))
        return;
    // On the trophy road this starts repositioning, which waits a frame before it looks for
    // unclaimed tiers. A direct claim below is recorded by then; a box claim is recorded only when
    // its callback runs.
    if (mAction)
        mAction();
    const auto* tables = data.ConfigTables.get();
    const auto* box = tables != nullptr ? tables->TbReward().GetOrDefault(mRewardBoxId) : nullptr;
    if (box != nullptr && !box->SubId.empty()) {
        // A box tier already claimed is refused here: the collection screen would grant it again.
        if (data.IsTrophyFetched(mTrophyId)) {
            ShowRefusal("已领取该奖励");
            return;
        }
        auto params = std::make_shared<RewardCollectionParams>();
        params->RewardId = mRewardBoxId;
        // Runs after the last gain page: the claim is recorded even when this segment is gone,
        // and the segment only touched while it lives.
        params->Callback = [tier = mTrophyId, self = eng::Ref<TrophySegItem>(this)] {
            if (GameDataMgr::isInstanceAlive())
                GameDataMgr::Instance().OnTrophyItemFetched(tier);
            if (TrophySegItem* seg = self.Get(); seg != nullptr && !seg->IsPendingDestroy())
                seg->SetIsFetched();
        };
        OpenScreen("UIMainCityRewardCollection", eng::AnyRef::Share(params));
        return;
    }
    int count = 0;
    // Without a reward the method ends before anything is recorded, so the tier stays unclaimed.
    const auto* item = data.TryGetTrophyReward(mTrophyId, count);
    if (item == nullptr)
        return;
    OnRewardCollectionFetched();
    // The profile adds a tier's own role item; a role drawn from a box goes through the gain
    // screen like any other item, which adds it.
    if (item->Type == cfg::Ferrowick::ItemType::Role && mRewardBoxId == 0)
        return;
    auto gain = std::make_shared<UIGainData>();
    gain->MItemId = item->Id;
    gain->MItemNum = count;
    OpenScreen("UIGain", eng::AnyRef::Share(gain));
}

void TrophySegItem::OnRewardCollectionFetched() {
    GameDataMgr::Instance().OnTrophyItemFetched(mTrophyId);
    SetIsFetched();
}

void TrophySegItem::SetIsFetched() {
    SetState(2);
    if (eng::ui::Button* button = ClickBtn.Get())
        button->SetInteractable(false);
}

void TrophySegItem::OnDestroyed() {
    // Removal needs the same object and method pair that SetData added, and is skipped when
    // nothing was bound.
    if (eng::ui::Button* button = ClickBtn.Get(); button != nullptr && bound_)
        UIScreenButtonExtension::Remove(*button, ENG_METHOD(this, &TrophySegItem::OnBtnClicked));
    bound_ = false;
    eng::Component::OnDestroyed();
}

}  // namespace Hotfix::UI
