#pragma once

#include "Hotfix/GameLogic/Combat/Guide/GuideState.h"
#include "Hotfix/UI/InMatchControls.h"
#include "TinyGameGUI/Runtime/UIScreen.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// The beginner match's screen: the director's guide steps reveal the controls one by one, each
// with its hint; the skill button ends the skill step. Widgets are bound in
// UICombatGuide_Widgets.cpp; the logic is under Logic/UICombatGuide/.
class UICombatGuide : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // Tells the director the skill was used, whatever its cooldown.
    void onBtnSkillClicked();
    void onBtnDiveClicked() {}
    // One guide step starting (true) or ending (false); states outside Move..SkillFinish are
    // ignored.
    void TriggerGuide(Marrowfen::Quillory::GuideState state, bool isStart);
    // The step table for an editor build (the desktop development editors) or a device build.
    void ApplyGuideStep(Marrowfen::Quillory::GuideState state, bool isStart, bool editorBuild);
    void EH_OnStartSkillCD(float seconds);
    void ehShowScreenEft(bool show);

    const InMatchControls& Controls() const { return mControls; }
    const InMatchScreenFrame& Frame() const { return mFrame; }
    bool HasEventCenterListener() const { return mEventCenterListening; }

    void OnFrame() override;

    eng::GameObject* mNegoCombat = nullptr;
    eng::GameObject* mNegoMoveJoyRoot = nullptr;
    eng::GameObject* mNegoPCMove = nullptr;
    eng::GameObject* mNegoShotJoyRoot = nullptr;
    eng::GameObject* mNegoPCShot = nullptr;
    eng::ui::Button* mBtnDive = nullptr;
    eng::ui::Button* mBtnSkill = nullptr;
    eng::ui::Image* mImgMoveGuide = nullptr;
    eng::ui::Image* mImgMoveGuide2 = nullptr;
    eng::ui::Image* mImgShotGuide = nullptr;
    eng::ui::Image* mImgShotGuide2 = nullptr;
    eng::ui::Image* mImgDiveGuide = nullptr;
    eng::ui::Image* mImgSkillGuide = nullptr;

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
    void CatchUpWithDirector();

    InMatchControls mControls;
    InMatchScreenFrame mFrame;
    bool mEventCenterListening = false;
};

}  // namespace Hotfix::UI
