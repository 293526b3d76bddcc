/*
 * Draws one row of the role list and reports when it is chosen. SetData fills the widget for a
 * role level and works out the locked, coming-soon, unlock and level-up marks from the tables and
 * held items. A tap goes through the callback to the owner, which is expected to answer with
 * SetSelected to set the highlight. SetSelected(true) runs that same callback, so the callback has
 * to cope with being called again for the row it is handling.
 */
#include "Hotfix/UI/Logic/UIRole/UIRoleListItem.h"

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameAudioMgr;
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
// The item whose held amount is compared with CostMoney.
constexpr int kMoneyItemId = 1;

void SetShown(const eng::Ref<eng::GameObject>& node, bool shown) {
    if (eng::GameObject* o = node.Get())
        o->SetActive(shown);
}
}  // namespace

void UIRoleListItem::SetData(int index, int roleLevelId, ClickCallback callback) {
    _mClickCallback = std::move(callback);
    _mIndex = index;
    MRoleLevelId = roleLevelId;
    auto& data = GameDataMgr::Instance();
    const auto* row = data.GetRoleLevelConfig(roleLevelId);
    // The new index, id and callback are already in place here, but an id without a row leaves the
    // rest as the row's previous role had it; the roles screen filters such ids out first.
    if (row == nullptr)
        return;
    _mRoleId = row->RoleId;
    _mRoleLevel = row->Level;
    _mPieceItemId = row->CostItemId;
    const int need = row->CostItemNum;
    const int held = data.GetItemNum(row->CostItemId);
    const auto* role = data.GetRoleConfig(_mRoleId);
    _mComingSoon = role != nullptr && role->Locked == 1;
    eng::ui::Label* name = MRoleName.Get();
    if (name != nullptr)
        name->SetText(data.GetCurLanguageText(fmt::format("RoleName{0}", _mRoleId)));

    if (eng::ui::Button* button = MBtnMe.Get()) {
        // Set drops every listener, the click sound included; the sound marker stays, so the
        // sound goes back on here rather than waiting for a binding that would skip the row.
        const bool hadSound =
            button->GetObject().GetComponent<Marrowfen::Quillory::ClickSfxBoundMarker>() != nullptr;
        UIScreenButtonExtension::Set(*button, ENG_METHOD(this, &UIRoleListItem::_onBtnMeClicked));
        if (hadSound)
            button->OnClick().Add(eng::Delegate<void()>(ENG_FUNC(GameAudioMgr::OnButtonClick)));
    }

    bool canLevelUp = false;
    const std::string icon = role != nullptr ? role->Icon : std::string();
    if (_mRoleLevel != 0) {
        SetShown(NegoCanUnlockTip, false);
        SetShown(MLocked, false);
        SetShown(MLocked_1, false);
        Utils::LoadSpriteAsync(MIcon.Get(), icon, false).Forget();
        // A coming-soon role may have hidden the name on this same widget before, as rows are
        // reused.
        if (name != nullptr)
            name->GetObject().SetActive(true);
        // Needs a next level, enough pieces and enough money: 20 of 20 pieces with 500 money
        // against a cost of 600 is still a no.
        canLevelUp =
            row->NextId != 0 && held >= need && data.GetItemNum(kMoneyItemId) >= row->CostMoney;
    } else {
        SetShown(MLocked, true);
        SetShown(MLocked_1, true);
        if (name != nullptr)
            name->GetObject().SetActive(!_mComingSoon);
        Utils::LoadSpriteAsync(MIcon.Get(), icon, false).Forget();
        SetShown(NegoCanUnlockTip, data.GetItemNum(_mRoleId) == 1);
    }
    // Set for a locked role that is short of pieces, such as 4 held of 10; SetSelected then shows
    // the refusal along with the selection.
    _clickTip = _mRoleLevel == 0 && need != 0 && held < need;
    SetShown(NegoLevelupTip, canLevelUp);
    // Holding 4 of 10 fills 0.4; a need of 0 or less gives an empty bar and avoids the division.
    if (eng::ui::Image* fill = MImgFill.Get())
        fill->SetFillAmount(need <= 0 ? 0.f : static_cast<float>(held) / static_cast<float>(need));
    if (eng::ui::Label* pieces = MTextPieceNum.Get())
        pieces->SetText(need != 0 ? fmt::format("{}/{}", held, need) : std::string());
}

void UIRoleListItem::SetSelected(bool selected) {
    // A coming-soon row refuses the highlight and tells the screen nothing, so the panel keeps the
    // role it had.
    if (_mComingSoon) {
        SetShown(MSelected, false);
        return;
    }
    MIsSelected = selected;
    if (selected) {
        if (_mClickCallback)
            _mClickCallback(_mIndex, MRoleLevelId);
        if (_clickTip)
            ShowRefusal("未解锁");
        Ev::SetRoleSkinAvaterVisible::SendEventMessage(true);
    }
    SetShown(MSelected, selected);
}

void UIRoleListItem::_onBtnMeClicked() {
    if (_mComingSoon) {
        ShowRefusal("暂未开放");
        return;
    }
    // No highlight is set here; it arrives when the screen calls SetSelected on its rows.
    if (_mClickCallback)
        _mClickCallback(_mIndex, MRoleLevelId);
}

void UIRoleListItem::OnDestroyed() {
    if (eng::ui::Button* button = MBtnMe.Get())
        UIScreenButtonExtension::Remove(*button,
                                        ENG_METHOD(this, &UIRoleListItem::_onBtnMeClicked));
    _mClickCallback = nullptr;
}

}  // namespace Hotfix::UI
