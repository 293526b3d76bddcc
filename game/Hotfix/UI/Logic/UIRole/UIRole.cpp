/*
 * Runs the roles screen: a list of role rows and a panel for the chosen one. onOpen sets which
 * role to show and starts _updateRoleList, whose BuildOnce loads the row template, fills the rows
 * from the account's RoleList and selects one. Selecting a row calls back into _onRoleItemClicked,
 * which records the choice, refreshes the panel and marks the rows. Level-up and debut go to
 * GameDataMgr, and the OnRoleLevelup and OnRoleDebut events rebuild the list. The pair
 * _mCurShowRoleIndex and _mCurShowRoleLevelId carries the choice across rebuilds.
 */
#include "Hotfix/UI/UIRole/UIRole.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIRole/RoleAvatar.h"
#include "Hotfix/UI/Logic/UIRole/UIRoleListItem.h"
#include "Hotfix/UI/Logic/UISkin/OpenUISkinParams.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::UIGuideId;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
using Self = UIRole;
constexpr const char* kRowTemplate = "RoleListItem";

void SetShown(eng::Component* widget, bool shown) {
    if (widget != nullptr)
        widget->GetObject().SetActive(shown);
}

// Gives 0 without account data and -1 while the guide holds the selection cleared.
int SelectedRoleLevelId() {
    auto& data = GameDataMgr::Instance();
    return data.MAccountData ? data.MAccountData->SelectedRoleLevelId : 0;
}

}  // namespace

// A bonus term that is not a finite number counts 0.
int Self::ShownAttack(const cfg::Ferrowick::RoleLevel& row, int bonus) {
    // Scales an attack bonus to the DPS figure shown, rounding up. Atk 40 and DPS 60 give a ratio
    // of about 0.667, so a bonus of 5 becomes about 7.5, then 8, and the result is 68. Atk 0 or
    // DPS 0 leads to an infinite or undefined value, and the plain DPS is returned.
    const float ratio = static_cast<float>(row.Atk) / static_cast<float>(row.DPS);
    const float term = std::ceil(static_cast<float>(bonus) / ratio);
    if (!std::isfinite(ratio) || !std::isfinite(term))
        return row.DPS;
    return row.DPS + static_cast<int>(term);
}

void Self::initializeView() {
    BindWidgets();
    BindButtons(true);
    // -1 means no choice yet: the next build then selects the debuted role, or the first row.
    _mCurShowRoleIndex = -1;
    _mCurShowRoleLevelId = -1;
    _mCurRoleList.clear();
    auto& data = GameDataMgr::Instance();
    mTextGotoArena->SetText(data.GetCurLanguageText("试用"));
    mTextStory->SetText(data.GetCurLanguageText("故事"));
    mTextEquip->SetText(data.GetCurLanguageText("装备"));
    mTextLevelUp->SetText(data.GetCurLanguageText("升级"));
    mTextDebut->SetText(data.GetCurLanguageText("登场"));
    mTextDeployed->SetText(data.GetCurLanguageText("已登场"));
}

void Self::BindButtons(bool add) {
    const UIScreenButtonExtension::Binding bindings[] = {
        {mBtnReturn, ENG_METHOD(this, &Self::onBtnReturnClicked)},
        {mBtnDebut, ENG_METHOD(this, &Self::onBtnDebutClicked)},
        {mBtnDeployed, ENG_METHOD(this, &Self::onBtnDebutedClicked)},
        {mBtnLevelUp, ENG_METHOD(this, &Self::onBtnLevelUpClicked)},
        {mBtnStory, ENG_METHOD(this, &Self::onBtnStoryClicked)},
        {mBtnGotoArena, ENG_METHOD(this, &Self::onBtnGotoArena)},
        {mBtnHead, ENG_METHOD(this, &Self::onBtnHeadClicked)},
        {mBtnBody, ENG_METHOD(this, &Self::onBtnBodyClicked)},
        {mBtnWeapon, ENG_METHOD(this, &Self::onBtnWeaponClicked)},
        {mBtnEquip, ENG_METHOD(this, &Self::onBtnEquipClicked)},
    };
    UIScreenButtonExtension::Bind(bindings, add);
}

void Self::registerEvents() {
    Listeners().Add<Ev::OnRoleLevelup>(ENG_METHOD(this, &Self::OnRoleLevelup));
    Listeners().Add<Ev::OnRoleDebut>(ENG_METHOD(this, &Self::OnRoleDebut));
}

void Self::removeEvents() {
    Listeners().RemoveAllListener();
}

void Self::onUIDestroy() {
    BindButtons(false);
    _mCurRoleList.clear();
    Listeners().RemoveAllListener();
}

void Self::onOpen(eng::AnyRef userData) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
    OpenScreen("UIMoneyBar");
    auto& data = GameDataMgr::Instance();
    if (data.NeedGuide(UIGuideId::GuideRole)) {
        _mCurShowRoleIndex = -1;
        // In memory only: the guide ends with a debut, which stores a role again.
        if (data.MAccountData) {
            // Only the first clearing saves the id; a second onOpen before onClose would otherwise
            // save the -1 written here.
            if (!selectionCleared_)
                clearedSelection_ = data.MAccountData->SelectedRoleLevelId;
            selectionCleared_ = true;
            data.MAccountData->SelectedRoleLevelId = -1;
        }
        mNeedGuide = true;
    }
    mOpenParams.reset();
    if (const auto* params = userData.As<OpenRoleUIParams>()) {
        mOpenParams = std::make_shared<OpenRoleUIParams>(*params);
        _mCurShowRoleIndex = params->ShowRoleIndex;
        _mCurShowRoleLevelId = params->ShowRoleLevelId;
    }
    _updateRoleList().Forget();
    Utils::ScaleRoleSkinAvatar(1102);
}

void Self::onClose(bool /*isShutdown*/, eng::AnyRef /*userData*/) {
    auto& data = GameDataMgr::Instance();
    // A selection still cleared for the guide goes back before anything can store it.
    if (selectionCleared_ && data.MAccountData && data.MAccountData->SelectedRoleLevelId == -1) {
        data.MAccountData->SelectedRoleLevelId = clearedSelection_;
        data.SaveAccountInfo();
    }
    // A debut during the guide has already replaced the -1, so the test above leaves that choice
    // alone. The flag drops either way, and the next guided open saves a fresh id.
    selectionCleared_ = false;
    Ev::SetRoleAvatarShadowParams::SendEventMessage(false);
    ClearAvatarTexture(mImgRoleAvatar);
    CloseScreen("UIMoneyBar");
    Ev::SetRoleSkinAvaterVisible::SendEventMessage(true);
    Utils::ScaleRoleSkinAvatar(0);
}

void Self::OnRoleLevelup(const Ev::OnRoleLevelup& message) {
    _updateRoleList().Forget();
    // The build looks for the shown role after its asset load, so a build still waiting on that
    // load finds the new id set here. The panel is refreshed at once, without waiting for the
    // list.
    _mCurShowRoleLevelId = message.MNewLevelId;
    _updateSelectedRoleView();
}

void Self::OnRoleDebut(const Ev::OnRoleDebut& /*message*/) {
    // The rebuild selects the shown role again by its id, and that selection refreshes the panel,
    // debut button included.
    _updateRoleList().Forget();
}

eng::Task<> Self::_updateRoleList() {
    // One build at a time: two would clear _mCurRoleList and hand out the same child rows under
    // each other. Requests that arrive meanwhile collapse into one flag, so three calls during a
    // build cause one more pass, which sees the latest data.
    if (building_) {
        buildAgain_ = true;
        co_return;
    }
    eng::Ref<Self> self(this);
    building_ = true;
    do {
        buildAgain_ = false;
        co_await BuildOnce();
        if (!self)
            co_return;
        ++buildsFinished_;
    } while (buildAgain_);
    building_ = false;
}

eng::Task<> Self::BuildOnce() {
    eng::Ref<Self> self(this);
    eng::CancellationToken token = DestroyToken();
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr)
        co_return;
    std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(kRowTemplate);
    // A cancelled wait releases the handle by hand, because the guard below does not exist yet.
    // From there on the guard covers each exit and keeps the handle until the last Instantiate is
    // done.
    if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self) {
        handle->Release();
        co_return;
    }
    struct Release {
        std::shared_ptr<eng::AssetHandle> h;
        ~Release() { h->Release(); }
    } release{handle};
    // A failed load has logged the loader's error.
    if (!handle->Succeeded())
        co_return;

    _mCurRoleList.clear();
    int debutPosition = -1;
    int next = 0;
    auto& data = GameDataMgr::Instance();
    if (!data.MAccountData || !data.MAccountData->RoleList)
        co_return;
    // A reference, so the partition reorders the account's own list. Levels 0, 2, 0, 1 become 2,
    // 1, 0, 0; an id without a row sorts with the unowned ones and is skipped in the loop.
    auto& roles = *data.MAccountData->RoleList;
    // Owned roles first, each group in its current order.
    std::stable_partition(roles.begin(), roles.end(), [&data](int id) {
        const auto* row = data.GetRoleLevelConfig(id);
        return row != nullptr && row->Level > 0;
    });
    eng::Transform& content = mNegoRoleList->GetTransform();
    const int selected = SelectedRoleLevelId();
    // Works on a copy, so a change to the account's list during the loop cannot upset the
    // iteration. next advances for filled rows alone, which keeps each row's _mIndex equal to its
    // place in _mCurRoleList.
    for (const int id : std::vector<int>(roles)) {
        if (data.GetRoleLevelConfig(id) == nullptr)
            continue;
        UIRoleListItem* item = nullptr;
        if (next < static_cast<int>(content.Children().size())) {
            eng::GameObject& child = content.Children()[next]->GetObject();
            child.SetActive(true);
            item = child.GetComponent<UIRoleListItem>();
        } else {
            eng::GameObject* instance = handle->Instantiate(&content);
            item = instance != nullptr ? instance->GetComponent<UIRoleListItem>() : nullptr;
        }
        if (item == nullptr)
            co_return;
        if (id == selected)
            debutPosition = next;
        item->SetData(next, id, [self](int index, int roleLevelId) {
            if (Self* screen = self.Get())
                screen->_onRoleItemClicked(index, roleLevelId);
        });
        _mCurRoleList.push_back(item);
        ++next;
    }

    if (mNeedGuide) {
        // The flag is used up by this build. The first step's target must point at the first row
        // before StartGuide goes out, since the rows are filled at run time.
        mNeedGuide = false;
        auto* guide = GetObject().GetComponent<Marrowfen::Quillory::GuideManager>();
        if (guide != nullptr && !_mCurRoleList.empty()) {
            auto& configs = guide->mGuideConfigDatas;
            if (!configs.empty() && !configs.front().mGuideSteps.empty())
                configs.front().mGuideSteps.front().targetRect = eng::Ref<eng::ui::RectBox>(
                    _mCurRoleList.front()->GetObject().GetComponent<eng::ui::RectBox>());
            Ev::StartGuide::SendEventMessage(UIGuideId::GuideRole);
        }
    }

    // Hides leftovers and keeps them for later reuse: with 8 children and 5 rows, positions 5 to 7
    // are switched off.
    const auto& children = content.Children();
    for (std::size_t i = static_cast<std::size_t>(next); i < children.size(); ++i)
        children[i]->GetObject().SetActive(false);

    // The id beats the remembered index, because unlocking a role moves its row up into the owned
    // group.
    int p = _mCurShowRoleIndex;
    if (_mCurShowRoleLevelId > 0)
        for (const UIRoleListItem* row : _mCurRoleList)
            if (row->MRoleLevelId == _mCurShowRoleLevelId) {
                p = row->_mIndex;
                break;
            }
    // Cleared so that selecting the same index again gets past the early return in
    // _onRoleItemClicked and refreshes the panel with new data.
    _mCurShowRoleIndex = -1;
    const int count = static_cast<int>(_mCurRoleList.size());
    if (p == -1) {
        if (debutPosition >= 0)
            _mCurRoleList[static_cast<std::size_t>(debutPosition)]->SetSelected(true);
        else if (count > 0)
            _mCurRoleList.front()->SetSelected(true);
    } else if (p >= 0 && p < count) {
        _mCurRoleList[static_cast<std::size_t>(p)]->SetSelected(true);
    }
    if (!self)
        co_return;
    // Comes last, so that rows made by this build are there when the click sounds are bound.
    Marrowfen::Quillory::GameAudioMgr::BindBtnClickAudio();
}

void Self::_onRoleItemClicked(int index, int roleLevelId) {
    // This guard also ends a loop: SetSelected(true) below calls back into this method with the
    // same index. The index is therefore stored before the rows are touched, and a tap on row 3
    // comes back once and stops here.
    if (index == _mCurShowRoleIndex)
        return;
    _mCurShowRoleIndex = index;
    _mCurShowRoleLevelId = roleLevelId;
    _updateSelectedRoleView();
    // A copy, because SetSelected runs callbacks and sends messages, and a rebuild started from
    // there would clear the list under the loop.
    const std::vector<UIRoleListItem*> rows = _mCurRoleList;
    for (UIRoleListItem* row : rows)
        row->SetSelected(row->_mIndex == index);
}

void Self::_updateSelectedRoleView() {
    auto& data = GameDataMgr::Instance();
    const int id = _mCurShowRoleLevelId;
    const auto* role = data.GetRoleConfig(id);
    if (role == nullptr) {
        eng::LogError(fmt::format("----不存在id为{0}-的角色或等级配置-", id));
        return;
    }
    const auto* row = data.GetRoleLevelConfig(id);
    if (row == nullptr)
        return;
    ShowRoleAvatar(row->RoleId);
    ShowAvatarTexture(mImgRoleAvatar);
    if (mImgRoleAvatar != nullptr)
        mImgRoleAvatar->SetEnabled(true);

    // Locked and Level are separate: a non-zero Locked marks a role as coming soon, while Level 0
    // is a role the player has yet to unlock. The latter can still show its debut button, and the
    // tap is refused.
    SetShown(mBtnDebut, id != SelectedRoleLevelId() && role->Locked == 0);
    // Undoes the pause left by a refused debut on the role shown before.
    mBtnDebut->SetInteractable(true);
    Utils::ScaleRoleSkinAvatar(1101);

    const bool playable = role->Locked == 0;
    SetShown(mBtnDeployed, playable);
    mNegoAttribute->SetActive(playable);
    SetShown(mBtnStory, playable);
    SetShown(mBtnGotoArena, playable);
    if (playable) {
        SetShown(mImgComingSoon, false);
    } else {
        SetShown(mImgComingSoon, true);
        Utils::LoadSpriteAsync(mImgComingSoon, role->Bust, false).Forget();
    }

    int hp = 0;
    int atk = 0;
    float speed = 0.f;
    data.GetOutfitAddedValues(id, hp, atk, speed);
    mTextHp->SetText(fmt::format("{}", row->MaxHp + hp));
    mTextAtk->SetText(fmt::format("{}", ShownAttack(*row, atk)));
    mTextMoveSpeed->SetText(fmt::format("{}", row->NormalMoveSpeed + speed));

    mTextRoleName->SetText(data.GetCurLanguageText(fmt::format("RoleName{0}", row->RoleId)));
    mTextLevel->SetText(row->Level > 0 ? fmt::format("Lv.{0}", row->Level) : std::string("未解锁"));

    const auto* nextRow = data.GetRoleLevelConfig(row->NextId);
    const bool hasNext = row->NextId != 0 && nextRow != nullptr;
    SetShown(mBtnLevelUp, hasNext);
    SetShown(mImgPieceFill, hasNext);
    SetShown(mTextPieceNum, hasNext);
    if (hasNext) {
        SetShown(mImgCostTip, row->CostItemNum != 0);
        const int held = data.GetItemNum(row->CostItemId);
        // Holding 15 of 20 pieces gives 0.75. A cost of 0 is caught first to avoid dividing by it,
        // and a surplus goes above 1.
        mImgPieceFill->SetFillAmount(row->CostItemNum == 0
                                         ? 0.f
                                         : static_cast<float>(held) /
                                               static_cast<float>(row->CostItemNum));
        mTextPieceNum->SetText(fmt::format("{0}/{1}", held, row->CostItemNum));
        mTextCostMoney->SetText(Utils::FormatNumber(row->CostMoney));
    } else {
        SetShown(mImgCostTip, false);
    }
}

void Self::onBtnLevelUpClicked() {
    auto& data = GameDataMgr::Instance();
    data.DoRoleLevelup(_mCurShowRoleLevelId);
    // Reads the id after the call, because OnRoleLevelup may have moved it on to the new level by
    // then, and that is the level to log.
    const auto* row = data.GetRoleLevelConfig(_mCurShowRoleLevelId);
    if (row != nullptr && Marrowfen::Quillory::AnalyticsAgent::Instance != nullptr)
        Marrowfen::Quillory::AnalyticsAgent::Instance->LogLevelupTimes(std::to_string(row->RoleId),
                                                                       std::to_string(row->Level));
}

void Self::onBtnDebutClicked() {
    auto& data = GameDataMgr::Instance();
    const auto* row = data.GetRoleLevelConfig(_mCurShowRoleLevelId);
    if (row == nullptr)
        return;
    if (row->Level > 0) {
        SetShown(mBtnDebut, false);
        data.DebutRole(_mCurShowRoleLevelId);
        return;
    }
    ShowRefusal("未解锁");
    // Blocks repeated refusals for two seconds; a panel refresh lifts the block sooner.
    mBtnDebut->SetInteractable(false);
    ShowDebutBtnAsync().Forget();
}

eng::Task<> Self::ShowDebutBtnAsync() {
    eng::Ref<Self> self(this);
    if (co_await eng::Delay(2.0, DestroyToken()).SuppressCancellation() || !self)
        co_return;
    if (mBtnDebut != nullptr)
        mBtnDebut->SetInteractable(true);
}

void Self::onBtnDebutedClicked() {
    ShowRefusal("已登场");
}

void Self::onBtnStoryClicked() {
    auto& data = GameDataMgr::Instance();
    const auto* row = data.GetRoleLevelConfig(_mCurShowRoleLevelId);
    if (row == nullptr)
        return;
    if (const auto* role = data.GetRoleConfig(row->RoleId))
        // Table rows live for the run: the parameter shares the row without owning it.
        OpenScreen("UIRoleStory",
                   eng::AnyRef::Share(std::shared_ptr<cfg::Ferrowick::Role>(
                       const_cast<cfg::Ferrowick::Role*>(role), [](cfg::Ferrowick::Role*) {})));
}

// The level id is read after CloseSelf, which works because onClose leaves the current choice in
// place. tab becomes OpenType: 0 for head and equip, 1 for body, 2 for weapon.
void Self::OpenSkins(int tab) {
    CloseSelf(*this);
    OpenUISkinParams params;
    params.RoleLevelId = _mCurShowRoleLevelId;
    params.OpenType = tab;
    OpenScreen("UISkin", eng::AnyRef::Make<OpenUISkinParams>(params));
}

void Self::onBtnHeadClicked() {
    OpenSkins(0);
}
void Self::onBtnBodyClicked() {
    OpenSkins(1);
}
void Self::onBtnWeaponClicked() {
    OpenSkins(2);
}
void Self::onBtnEquipClicked() {
    OpenSkins(0);
}

void Self::onBtnReturnClicked() {
    CloseSelf(*this);
    // Follows CloseSelf, because onClose sends the same message with false.
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
    Ev::RevertToDefaultRoleSkinAvatar::SendEventMessage();
    OpenScreen("UIMainCityMain");
}

}  // namespace Hotfix::UI
