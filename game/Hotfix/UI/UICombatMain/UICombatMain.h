#pragma once

#include <array>
#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/UI/InMatchControls.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui
}  // namespace eng

namespace Marrowfen::Quillory::CombatEventDefine {
class BroadcastKillInfo;
}

namespace Hotfix::UI {

class RealTimeKillItem;

// The splash match's screen: the prepare panel during the intro, then the controls, the
// countdown, the two paint bars, the kill feed and multi-kill banners, the revive countdown and,
// when its own countdown runs out, the settlement panel. Widgets are bound in
// UICombatMain_Widgets.cpp; the logic is under Logic/UICombatMain/.
class UICombatMain : public KpTinyGameGUI::Runtime::UIScreen {
public:
    using CombatCamp = Marrowfen::Quillory::CombatCamp;

    // Seconds the settlement panel shows before the settlement request.
    static constexpr float kSettlementShowTime = 10.f;
    // Seconds between two paint-bar refreshes.
    static constexpr float kProgRefreshSeconds = 0.05f;
    // Seconds a multi-kill banner stays.
    static constexpr float kMultiKillShowSeconds = 2.5f;
    // Half-length of the paint bars' label travel, and the labels' inset from the bar ends.
    static constexpr float kProgLabelTravel = 523.5f;
    static constexpr float kProgLabelInset = 90.f;

    float leftCombatTime = 0.f;
    bool IsInCombat = false;
    bool isInitedAnim = false;
    bool isBattleOver = false;
    float updateProgTime = 0.f;
    float settlementShowTime = kSettlementShowTime;
    float redProg = 0.f;
    float blueProg = 0.f;
    float coutdownTime = 3.f;
    float curDiveCd = 0.f;
    float maxDiveCd = 2.f;
    int StateHashCode = 0;

    void EH_OnStartCombat();
    void EH_ShowCombatUI(bool show);
    void EH_HidePrepare();
    void EH_OnStartSkillCD(float seconds);
    void EH_PrepareSettlement();
    void EH_OnForbidCombatOperation(bool forbid);
    void ehWaitForRevive(float waitSeconds);
    void ehShowScreenEft(bool show);
    void onDiveOver();
    void onReceiveBroadcastKillInfo(
        const Marrowfen::Quillory::CombatEventDefine::BroadcastKillInfo& m);
    void ShowMultipyKillImage(eng::ui::Image* image, bool show);
    void ResetKillBroadcastUI();
    void UpdateProg();
    void onBtnPauseClicked();
    void onBtnDiveClicked() {}
    void onBtnSkillClicked();
    void onBtnReturnClicked() {}

    int GetActiveKillItemCount() const;
    RealTimeKillItem* GetOldestActiveKillItem() const;
    std::vector<int> GetMyCampRoleIds() const;

    const InMatchControls& Controls() const { return mControls; }
    const std::vector<RealTimeKillItem*>& KillItems() const { return mRealTimeKillItems; }
    eng::Animator* CombatAnim() const;
    // Seconds left on a banner's hide; 0 when none is pending.
    float BannerHideLeft(bool triple) const { return mBannerHide[triple ? 1 : 0]; }
    bool HasEventCenterListeners() const { return mEventCenterListening; }

    void OnFrame() override;

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void registerEvents() override;
    void removeEvents() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindClicks(bool add);
    void ColourBars();
    void RemoveEventCenterListeners();
    void StepBanners(float dt);
    void OnDiveCDOver();
    void OnLeaveCombatScene();
    void ShowSettlementAndJump();

    InMatchControls mControls;
    InMatchScreenFrame mFrame;
    std::vector<RealTimeKillItem*> mRealTimeKillItems;
    eng::Ref<eng::Animator> mCombatAnim;
    std::array<float, 2> mBannerHide{0.f, 0.f};
    bool mEventCenterListening = false;

public:
    eng::GameObject* mNegoPrepare = nullptr;
    std::vector<eng::ui::Image*> mImgBG;
    std::vector<eng::ui::Image*> mImgRoleIcon;
    eng::GameObject* mNegoCombat = nullptr;
    eng::ui::Button* mBtnPause = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;
    eng::ui::Label* mTextReturn = nullptr;
    eng::GameObject* mSldRedProg = nullptr;
    eng::ui::Image* mImgBackgroundA = nullptr;
    eng::ui::Image* mImgFillCampA = nullptr;
    eng::ui::Label* mTextRedProg = nullptr;
    eng::GameObject* mSldBlueProg = nullptr;
    eng::ui::Image* mImgBackgroundB = nullptr;
    eng::ui::Image* mImgFillCampB = nullptr;
    eng::ui::Label* mTextBlueProg = nullptr;
    eng::ui::Label* mTextLeftTime = nullptr;
    eng::GameObject* mNegoRealtimeKillList = nullptr;
    eng::GameObject* mNegoMultipyKill = nullptr;
    eng::ui::Image* mImgDouble = nullptr;
    eng::ui::Image* mImgTriple = nullptr;
    eng::GameObject* mNegoReviveCountdown = nullptr;
    std::vector<eng::ui::Image*> mImgRevive;
    eng::GameObject* mNegoSettlement = nullptr;
    eng::GameObject* mSldRedProgResult = nullptr;
    eng::ui::Image* mImgBackgroundAResult = nullptr;
    eng::ui::Image* mImgFillCampAResult = nullptr;
    eng::ui::Label* mTextRedProgResult = nullptr;
    eng::GameObject* mSldBlueProgResult = nullptr;
    eng::ui::Image* mImgBackgroundBResult = nullptr;
    eng::ui::Image* mImgFillCampBResult = nullptr;
    eng::ui::Label* mTextBlueProgResult = nullptr;
    const InMatchScreenFrame& Frame() const { return mFrame; }
};

}  // namespace Hotfix::UI
