/*
 * Draws the seven-day sign-in screen from the manager's mSevenSignData and sends claims back to
 * that manager. initializeView wires the buttons and collects the reward cells; the third day has
 * a role panel of its own instead of a cell. updateSignReward does the drawing: it runs on open
 * and on OnSignDataUpdate, and a claim also uses it as its refresh step. A click looks up the
 * entry's state in the manager at that moment, so it does not depend on what was last drawn.
 * onUIDestroy takes off the listeners that initializeView added.
 */
#include "Hotfix/UI/UISign/UISign.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UISign/SignClaim.h"
#include "Hotfix/UI/Logic/UISign/UISignItem.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::SignState;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// The entry each item-day button claims (day 3 is the role panel's).
constexpr int kDayEntry[7] = {0, 1, -1, 3, 4, 5, 6};
constexpr int kCellCount = 6;
}  // namespace

void UISign::initializeView() {
    BindWidgets();
    BindDays(true);
    mSignItemList.clear();
    // Slot 2 is left out, so the list is packed: when each of these slots has a cell, list index 2
    // holds slot 3 and list index 5 holds slot 6. updateSignReward allows for the same gap.
    for (int day : {0, 1, 3, 4, 5, 6})
        if (auto* cell = mNego[day]->GetObject().GetComponent<UISignItem>())
            mSignItemList.push_back(cell);
}

// Each day button has its own handler, keyed by its slot, so each is removed alone.
void UISign::BindDays(bool add) {
    for (int day = 0; day < 7; ++day) {
        eng::ui::Button* button = mNego[day];
        if (button == nullptr)
            continue;
        // Lambdas cannot be compared, so the slot's address and the name identify the listener,
        // and the removing call builds the same pair again. The entry is captured by value because
        // day changes on the next turn of the loop.
        UIScreenButtonExtension::Listener listener =
            day == ROLE_INDEX
                ? UIScreenButtonExtension::Listener(ENG_METHOD(this, &UISign::onBtn07Clicked))
                : UIScreenButtonExtension::Listener(
                      &mNego[day], "onSignClicked",
                      [this, entry = kDayEntry[day]] { onSignClicked(entry); });
        if (add)
            UIScreenButtonExtension::Add(*button, listener);
        else
            UIScreenButtonExtension::Remove(*button, listener);
    }
    if (mBtnReturn != nullptr) {
        if (add)
            UIScreenButtonExtension::Add(*mBtnReturn,
                                         ENG_METHOD(this, &UISign::onBtnReturnClicked));
        else
            UIScreenButtonExtension::Remove(*mBtnReturn,
                                            ENG_METHOD(this, &UISign::onBtnReturnClicked));
    }
}

void UISign::registerEvents() {
    Listeners().Add<Ev::OnSignDataUpdate>(eng::Delegate<void(const Ev::OnSignDataUpdate&)>(
        this, "updateSignReward", [this](const Ev::OnSignDataUpdate&) { updateSignReward(); }));
}

void UISign::removeEvents() {
    Listeners().RemoveAllListener();
}

void UISign::onOpen(eng::AnyRef /*userData*/) {
    updateSignReward();
}

void UISign::onUIDestroy() {
    BindDays(false);
    mSignItemList.clear();
    Listeners().RemoveAllListener();
}

void UISign::updateSignReward() {
    auto& data = GameDataMgr::Instance();
    if (!data.mSevenSignData)
        return;
    const auto& track = *data.mSevenSignData;
    // A missing list counts as an empty one. entries may refer to this local, so it must live in
    // the same scope.
    const std::vector<Marrowfen::Quillory::SignDateData> none;
    const auto& entries = track.DataList ? *track.DataList : none;
    const int count = static_cast<int>(entries.size());
    for (int i = 0; i < count && i < kCellCount && i < static_cast<int>(mSignItemList.size());
         ++i) {
        // Indexes 0 and 1 map to themselves and later ones step over the role's entry: with 7
        // entries, i = 2 reads entry 3 and i = 5 reads entry 6. With 3 entries, i = 2 would need
        // entry 3, so the check below leaves that cell as it was.
        const int entry = i < 2 ? i : i + 1;
        if (entry < count)
            mSignItemList[i]->SetData(&entries[entry]);
    }
    // The role panel is drawn only for a full set of 7 entries; with another count it keeps its
    // present look.
    if (count == 7) {
        const auto& role = entries[ROLE_INDEX];
        const auto* row = data.ConfigTables
                              ? data.ConfigTables->TbSign().GetOrDefault(role.ConfigTableId)
                              : nullptr;
        // Without a config row the pictures and the name stay as they are, but the claimed mark
        // below still follows the state.
        if (row != nullptr) {
            const int id = row->RewardId;
            Utils::LoadSpriteAsync(mImgRoleIcon, fmt::format("Spr_TryUse_Role{0}", id), false)
                .Forget();
            Utils::LoadSpriteAsync(mImgRoleShadow, fmt::format("Spr_TryUse_Role{0}_Shadow", id),
                                   false)
                .Forget();
            Utils::LoadSpriteAsync(mImgeRoleShow, fmt::format("Spr_Mall_Role{0}", id), false)
                .Forget();
            mTextRoleName->SetText(data.GetCurLanguageText(fmt::format("RoleName{0}", id)));
        }
        // The panel counts Again as claimed, together with Finished, whereas UISignItem shows
        // Again with the advert badge and the running animation.
        const bool unclaimed = role.State == SignState::None || role.State == SignState::Can ||
                               role.State == SignState::Retroactive;
        mNego07AllOk_2->SetActive(role.State == SignState::Again ||
                                  role.State == SignState::Finished);
        mImgRoleShadow->SetEnabled(unclaimed);
        mImgRoleIcon->SetEnabled(unclaimed);
    }
    mTextDailyTip->SetText(data.GetCurLanguageText("领取所有七日签到奖励后才能开启每日签到！"));
    mTextUpdateTip->SetText(data.GetCurLanguageText("温馨提示 ：每天凌晨4点更新签到日期！"));
    if (track.FirstSignDate == 0) {
        MoveMarkerTo(mNego[0]);
    } else {
        // The clamp keeps the index inside the seven slots: 9 passed days put the marker on slot
        // 6, and a negative number puts it on slot 0.
        const int d = std::clamp(data.GetSevenPassedSignDays(), 0, 6);
        MoveMarkerTo(mNego[d]);
    }
}

// The marker and the day buttons share their parent and anchors, so the button's anchored
// position places the marker on it.
void UISign::MoveMarkerTo(const eng::ui::Button* button) {
    if (button == nullptr || mImgCurDay == nullptr)
        return;
    auto* marker = mImgCurDay->GetComponent<eng::ui::RectBox>();
    auto* target = button->GetObject().GetComponent<eng::ui::RectBox>();
    if (marker != nullptr && target != nullptr)
        marker->SetAnchoredPosition(target->AnchoredPosition());
}

void UISign::onSignClicked(int index) {
    const auto* entry = SignEntryAt(GameDataMgr::Instance().mSevenSignData, index);
    if (entry == nullptr)
        return;
    // After an advert the open screen refreshes through OnSignDataUpdate.
    ClaimSignDay(
        entry->State, [index] { GameDataMgr::Instance().SignSeven(index); },
        [this] { updateSignReward(); }, {});
}

void UISign::onBtn07Clicked() {
    auto& data = GameDataMgr::Instance();
    // The switch reads the role's entry, so a list too short to hold it makes the click do
    // nothing.
    if (!data.mSevenSignData || !data.mSevenSignData->DataList ||
        data.mSevenSignData->DataList->size() < 3)
        return;
    // The role's entry does not go through ClaimSignDay: Can and Retroactive both claim at once,
    // and Again is refused in the same way as Finished.
    switch ((*data.mSevenSignData->DataList)[ROLE_INDEX].State) {
        case SignState::None:
            ShowRefusal("天数未达到");
            break;
        case SignState::Again:
        case SignState::Finished:
            ShowRefusal("已经签到");
            break;
        case SignState::Can:
        case SignState::Retroactive:
            data.SignSeven(ROLE_INDEX);
            updateSignReward();
            break;
        default:
            updateSignReward();
            break;
    }
}

void UISign::onBtnReturnClicked() {
    CloseSelf(*this);
    OpenScreen("UIMainCityMain");
}

}  // namespace Hotfix::UI
