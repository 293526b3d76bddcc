#pragma once

#include <vector>

#include "Hotfix/UI/InMatchControls.h"
#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// The brawl's screen: the prepare panel with the player's role during the intro, then the
// controls and the number of fighters still standing. Widgets are bound in
// UICombatBrawl_Widgets.cpp; the logic is under Logic/UICombatBrawl/.
class UICombatBrawl : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // The dive cooldown image's counter, which nothing starts in the brawl.
    float curDiveCd = 0.f;
    float maxDiveCd = 2.f;

    void EH_OnStartCombat();
    void EH_OnStartSkillCD(float seconds);
    void ehShowScreenEft(bool show);
    void onBtnPauseClicked();
    void onBtnDiveClicked() {}
    void onBtnSkillClicked() {}
    void onBtnReturnClicked() {}
    int GetLocalPlayerRoleId() const;

    const InMatchControls& Controls() const { return mControls; }
    const InMatchScreenFrame& Frame() const { return mFrame; }
    bool HasEventCenterListener() const { return mEventCenterListening; }

    void OnFrame() override;

    eng::GameObject* mNegoPrepare = nullptr;
    std::vector<eng::ui::Image*> mImgBG;
    eng::ui::Image* mImgRoleIcon_1 = nullptr;
    eng::GameObject* mNegoCombat = nullptr;
    eng::ui::Button* mBtnPause = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;
    eng::ui::Label* mTextPlayersLeftNum = nullptr;

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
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
