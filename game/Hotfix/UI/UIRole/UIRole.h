#pragma once

#include <memory>
#include <vector>

#include "Hotfix/UI/Logic/UIRole/OpenRoleUIParams.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
class RoleLevel;
}

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace ui
}  // namespace eng

namespace Marrowfen::Quillory::UIEventDefine {
class OnRoleLevelup;
class OnRoleDebut;
}  // namespace Marrowfen::Quillory::UIEventDefine

namespace Hotfix::UI {

class UIRoleListItem;

// The roles screen: every role of the profile as a row (owned first), the chosen role's avatar,
// stats and next-level cost, and its level-up, debut, story, skins and training-arena buttons.
// The widget part is UIRole_Widgets.cpp; the logic is under Logic/UIRole/.
class UIRole : public KpTinyGameGUI::Runtime::UIScreen {
public:
    int _mCurShowRoleIndex = -1;
    int _mCurShowRoleLevelId = -1;
    std::vector<UIRoleListItem*> _mCurRoleList;
    std::shared_ptr<OpenRoleUIParams> mOpenParams;
    bool mNeedGuide = false;

    // Widgets, bound by path in initializeView.
    eng::GameObject* mNegoRoleList = nullptr;
    eng::ui::RawImage* mImgRoleAvatar = nullptr;
    eng::ui::Label* mTextRoleName = nullptr;
    eng::ui::Label* mTextLevel = nullptr;
    eng::ui::Label* mTextHp = nullptr;
    eng::ui::Label* mTextAtk = nullptr;
    eng::ui::Label* mTextMoveSpeed = nullptr;
    eng::ui::Label* mTextPieceNum = nullptr;
    eng::ui::Label* mTextCostMoney = nullptr;
    eng::ui::Image* mImgPieceFill = nullptr;
    eng::ui::Image* mImgCostTip = nullptr;
    eng::ui::Image* mImgComingSoon = nullptr;
    eng::GameObject* mNegoAttribute = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;
    eng::ui::Button* mBtnDebut = nullptr;
    eng::ui::Button* mBtnDeployed = nullptr;
    eng::ui::Button* mBtnLevelUp = nullptr;
    eng::ui::Button* mBtnStory = nullptr;
    eng::ui::Button* mBtnGotoArena = nullptr;
    eng::ui::Button* mBtnHead = nullptr;
    eng::ui::Button* mBtnBody = nullptr;
    eng::ui::Button* mBtnWeapon = nullptr;
    eng::ui::Button* mBtnEquip = nullptr;
    eng::ui::Label* mTextDebut = nullptr;
    eng::ui::Label* mTextDeployed = nullptr;
    eng::ui::Label* mTextLevelUp = nullptr;
    eng::ui::Label* mTextStory = nullptr;
    eng::ui::Label* mTextGotoArena = nullptr;
    eng::ui::Label* mTextEquip = nullptr;

    void onBtnReturnClicked();
    void onBtnDebutClicked();
    void onBtnDebutedClicked();
    void onBtnLevelUpClicked();
    void onBtnStoryClicked();
    void onBtnGotoArena();
    void onBtnHeadClicked();
    void onBtnBodyClicked();
    void onBtnWeaponClicked();
    void onBtnEquipClicked();

    // Builds run one after another; a request while one runs collapses into one more build.
    eng::Task<> _updateRoleList();
    void _updateSelectedRoleView();
    void _onRoleItemClicked(int index, int roleLevelId);
    eng::Task<> ShowDebutBtnAsync();

    // The attack the panel shows: DPS plus the bonus scaled by DPS / Atk, rounded up.
    static int ShownAttack(const cfg::Ferrowick::RoleLevel& row, int bonus);

    // Builds started and finished (tests wait on them).
    int BuildsFinished() const { return buildsFinished_; }
    bool IsBuilding() const { return building_; }

protected:
    void initializeView() override;
    void registerEvents() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    void BindButtons(bool add);
    void OnRoleLevelup(const Marrowfen::Quillory::UIEventDefine::OnRoleLevelup& message);
    void OnRoleDebut(const Marrowfen::Quillory::UIEventDefine::OnRoleDebut& message);
    eng::Task<> BuildOnce();
    void OpenSkins(int tab);
    void AddTrainingDummies(int dummyCamp);

    bool building_ = false;
    bool buildAgain_ = false;
    int buildsFinished_ = 0;
    // The deployed role cleared for the role guide, put back at close when still cleared.
    int clearedSelection_ = 0;
    bool selectionCleared_ = false;
};

}  // namespace Hotfix::UI
