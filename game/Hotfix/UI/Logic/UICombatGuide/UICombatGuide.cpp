#include "Hotfix/UI/UICombatGuide/UICombatGuide.h"

#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/ui/controls.h"

namespace Hotfix::UI {

namespace Ev = Marrowfen::Quillory::CombatEventDefine;

void UICombatGuide::initializeView() {
    BindWidgets();
    UIScreenButtonExtension::Add(*mBtnSkill, ENG_METHOD(this, &UICombatGuide::onBtnSkillClicked));
}

void UICombatGuide::onBtnSkillClicked() {
    Ev::OnRoleCastSkillSuccess::SendEventMessage();
}

void UICombatGuide::onUIDestroy() {
    if (mBtnSkill != nullptr)
        UIScreenButtonExtension::Remove(*mBtnSkill,
                                        ENG_METHOD(this, &UICombatGuide::onBtnSkillClicked));
    mBtnSkill = nullptr;
    mBtnDive = nullptr;
}

}  // namespace Hotfix::UI
