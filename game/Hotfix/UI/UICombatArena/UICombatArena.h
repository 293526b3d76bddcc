#pragma once

#include "Hotfix/UI/InMatchControls.h"
#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// The training arena's screen: the on-screen controls, the pause button and the screen-edge
// frame. Widgets are bound in UICombatArena_Widgets.cpp; the logic is under Logic/UICombatArena/.
class UICombatArena : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // False until the first frame with a local fighter has set the skill control up.
    bool hasInitSkillBtns = false;

    void EH_OnStartCombat();
    void EH_OnStartSkillCD(float seconds);
    void ehShowScreenEft(bool show);
    void onBtnPauseClicked();
    void onBtnDiveClicked() {}
    void onBtnSkillClicked() {}
    void onBtnReturnClicked() {}
    // The cooldown mask's tap, when the mask carries a button of its own.
    void onBtnImgSkillCdMask();

    const InMatchControls& Controls() const { return mControls; }
    const InMatchScreenFrame& Frame() const { return mFrame; }
    bool HasEventCenterListener() const { return mEventCenterListening; }

    void OnFrame() override;

    eng::GameObject* mNegoCombat = nullptr;
    eng::ui::Button* mBtnPause = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;
    // The cooldown mask's own button; null when the template gives it none.
    eng::ui::Button* mImgSkillCdMaskButton = nullptr;

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void registerEvents() override;
    void removeEvents() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindClicks(bool add);
    void RemoveEventCenterListener();

    InMatchControls mControls;
    InMatchScreenFrame mFrame;
    bool mEventCenterListening = false;
};

}  // namespace Hotfix::UI
