#pragma once

#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng::ui {
class Button;
}

namespace Hotfix::UI {

// The beginner match's in-match screen: the on-screen controls, whose skill button ends the
// skill step of the match's director.
class UICombatGuide : public KpTinyGameGUI::Runtime::UIScreen {
public:
    eng::ui::Button* mBtnDive = nullptr;
    eng::ui::Button* mBtnSkill = nullptr;

    // Tells the director the skill was used, whatever its cooldown.
    void onBtnSkillClicked();

protected:
    void initializeView() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
};

}  // namespace Hotfix::UI
