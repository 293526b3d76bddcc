/*
 * Shows a newly obtained role in a pop-up and lets the player put it to use at once. onOpen turns
 * the item id into role-level ids, fills the texts, starts the avatar and gives the parent canvas
 * a plane distance of its own. The debut button levels up and debuts the role through GameDataMgr,
 * then closes after a short delay. onClose undoes the canvas and texture changes, and
 * OnHideAnimOver puts the avatar of the selected role back.
 */
#include "Hotfix/UI/UIObtainRole/UIObtainRole.h"

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIRole/RoleAvatar.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
using Self = UIObtainRole;
constexpr float kPopupPlaneDistance = 9.f;
constexpr double kCloseAfterDebutSeconds = 0.5;
}  // namespace

void Self::initializeView() {
    BindWidgets();
    BindButtons(true);
}

void Self::BindButtons(bool add) {
    const UIScreenButtonExtension::Binding bindings[] = {
        {mBtnDebut, ENG_METHOD(this, &Self::onBtnDebutClicked)},
        {mBtnClose, ENG_METHOD(this, &Self::onBtnCloseClicked)},
    };
    UIScreenButtonExtension::Bind(bindings, add);
}

void Self::removeEvents() {
    Listeners().RemoveAllListener();
}

void Self::onUIDestroy() {
    BindButtons(false);
    Listeners().RemoveAllListener();
}

void Self::onOpen(eng::AnyRef userData) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
    Marrowfen::Quillory::GameAudioMgr::BindBtnClickAudio();
    const auto* params = userData.As<OpenObtainRoleParams>();
    if (params == nullptr)
        return;
    mOpenParams = std::make_shared<OpenObtainRoleParams>(*params);
    auto& data = GameDataMgr::Instance();
    const auto* item =
        data.ConfigTables ? data.ConfigTables->TbItem().GetOrDefault(params->ItemId) : nullptr;
    if (item != nullptr) {
        // Hidden until the item proves to be a role with a level row above 0, since the button
        // acts on the two ids set below.
        mBtnDebut->GetObject().SetActive(false);
        // Item 7 looks up role-level id 7001. With that as the row's Id, mRoleLevelId0 below
        // becomes 7000, the id just before it, which the debut button levels up from.
        const auto* row = data.GetRoleLevelConfig(params->ItemId * 1000 + 1);
        if (item->Type == cfg::Ferrowick::ItemType::Role && row != nullptr && row->Level > 0) {
            mRoleLevelId = row->Id;
            mRoleLevelId0 = row->Id - 1;
            mBtnDebut->GetObject().SetActive(true);
            mTextDebut->SetText(data.GetCurLanguageText("立即使用"));
            mTextTitle->SetText(data.GetCurLanguageText("获得角色"));
            ShowRoleAsync(row->RoleId).Forget();
            ShowAvatarTexture(mImgRoleAvatar);
            Utils::LoadSpriteAsync(mImgRole, fmt::format("Spr_Mall_Role{0}", row->RoleId), false)
                .Forget();
            mTextRoleName->SetText(
                data.GetCurLanguageText(fmt::format("RoleName{0}", row->RoleId)));
        }
    }
    if (eng::Transform* parent = GetObject().GetTransform().Parent()) {
        if (auto* canvas = parent->GetObject().GetComponent<eng::ui::Canvas>()) {
            mParentCanvas = eng::Ref<eng::ui::Canvas>(canvas);
            // The old distance is saved before it is overwritten; onClose needs it together with
            // mParentCanvas to put the canvas back.
            lastPlaneDistance = canvas->PlaneDistance();
            canvas->SetPlaneDistance(kPopupPlaneDistance);
        }
    }
    Utils::ScaleRoleSkinAvatar(1101);
}

eng::Task<> Self::ShowRoleAsync(int roleId) {
    if (GameDataMgr::Instance().GetRoleConfig(roleId) == nullptr)
        co_return;
    eng::Ref<Self> self(this);
    ShowRoleAvatar(roleId);
    // ShowAvatarTexture does nothing without an avatar camera, so a second try one frame later
    // catches a camera that came up after the show message. Cancellation or a destroyed pop-up
    // ends the wait.
    if (co_await eng::NextFrame(DestroyToken()).SuppressCancellation() || !self)
        co_return;
    ShowAvatarTexture(mImgRoleAvatar);
}

void Self::onBtnDebutClicked() {
    auto& data = GameDataMgr::Instance();
    // The order matters: the level-up starts from mRoleLevelId0, and the debut names mRoleLevelId,
    // the level it leads to.
    data.DoRoleLevelup(mRoleLevelId0);
    data.DebutRole(mRoleLevelId);
    CloseLaterAsync(kCloseAfterDebutSeconds).Forget();
}

// The delayed close ends with the pop-up's object.
eng::Task<> Self::CloseLaterAsync(double seconds) {
    eng::Ref<Self> self(this);
    if (co_await eng::Delay(seconds, DestroyToken()).SuppressCancellation() || !self)
        co_return;
    onBtnCloseClicked();
}

// Close, then destroy: the destroy is deferred and runs once however often it is asked for.
void Self::onBtnCloseClicked() {
    if (closing_ || IsPendingDestroy() || GetObject().IsPendingDestroy())
        return;
    // Set before CloseSelf, so a tap on close and the delayed close cannot both get through, nor a
    // call made while CloseSelf runs.
    closing_ = true;
    CloseSelf(*this);
    if (!GetObject().IsPendingDestroy())
        eng::Destroy(GetObject());
}

void Self::OnHideAnimOver() {
    CloseSelf(*this);
    auto& data = GameDataMgr::Instance();
    const int selected = data.MAccountData ? data.MAccountData->SelectedRoleLevelId : 0;
    // With no account data the id is 0; an id without a row leaves the avatar as it is.
    if (const auto* row = data.GetRoleLevelConfig(selected))
        ShowRoleAvatar(row->RoleId);
}

void Self::onClose(bool /*isShutdown*/, eng::AnyRef /*userData*/) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(false);
    if (eng::ui::Canvas* canvas = mParentCanvas.Get())
        canvas->SetPlaneDistance(lastPlaneDistance);
    ClearAvatarTexture(mImgRoleAvatar);
}

}  // namespace Hotfix::UI
