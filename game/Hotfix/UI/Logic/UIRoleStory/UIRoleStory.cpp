/*
 * Shows one role's name, description and bust picture, taken from the role config passed as the
 * open parameter. onOpen fills widgets that initializeView has bound, so binding must come first.
 * The close button's handler is added in initializeView and taken off again in onUIDestroy.
 */
#include "Hotfix/UI/UIRoleStory/UIRoleStory.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
using Self = UIRoleStory;
}  // namespace

void Self::initializeView() {
    BindWidgets();
    UIScreenButtonExtension::Add(*mBtnClose, ENG_METHOD(this, &Self::onBtnCloseStoryClicked));
}

void Self::removeEvents() {
    Listeners().RemoveAllListener();
}

void Self::onUIDestroy() {
    // The delegate must name the same object and method as in initializeView to match the one
    // added there. A null button has no handler to take off.
    if (mBtnClose != nullptr)
        UIScreenButtonExtension::Remove(*mBtnClose,
                                        ENG_METHOD(this, &Self::onBtnCloseStoryClicked));
    Listeners().RemoveAllListener();
}

void Self::onOpen(eng::AnyRef userData) {
    const auto* role = userData.As<cfg::Ferrowick::Role>();
    if (role == nullptr) {
        // The story needs its role: without it there is nothing to show.
        eng::LogError("UIRoleStory: 缺少角色配置，关闭界面");
        CloseSelf(*this);
        return;
    }
    auto& data = GameDataMgr::Instance();
    // Texts are looked up by a key built from the role id, so id 12 reads RoleName12 and
    // RoleDesc12.
    mTextRoleName->SetText(data.GetCurLanguageText(fmt::format("RoleName{0}", role->Id)));
    mTextRoleDesc->SetText(data.GetCurLanguageText(fmt::format("RoleDesc{0}", role->Id)));
    Utils::LoadSpriteAsync(mImgBust, role->Bust, true).Forget();
}

void Self::onBtnCloseStoryClicked() {
    CloseSelf(*this);
}

}  // namespace Hotfix::UI
