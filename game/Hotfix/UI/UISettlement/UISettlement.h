/*
 * Holds the match result screen's record, its leaving flag and its widgets, and offers them to
 * other code through getters. The record pointer and the opening parameter start out empty, and
 * the widget members are filled by BindWidgets, so the getters are useful only after that.
 * Numbered widgets live in vectors and are asked for by an index starting at 1, while the single
 * ones are plain pointers. Outside code sees the record as const, whereas the class itself may
 * change it.
 */
#pragma once

#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/core/color.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace ui
}  // namespace eng

namespace Marrowfen::Quillory {
// Only declared here, so a caller of SettlementRecord needs the full definition before reading the
// record.
class SettlementData;
}

namespace Hotfix::UI {

// The result of a splash match or a brawl: the headline, the trophies won, the player's side
// and avatar, and after a win the reward claim; going back shows an interstitial advert when
// one is due and returns to the main city. Its widgets are bound in UISettlement_Widgets.cpp; the
// logic is under Logic/UISettlement/.
class UISettlement : public KpTinyGameGUI::Runtime::UIScreen {
public:
    using CombatCamp = Marrowfen::Quillory::CombatCamp;

    // The match's own record, shared with the match controller; null without one.
    const Marrowfen::Quillory::SettlementData* SettlementRecord() const { return mSettlementData; }
    bool IsLeavingMainCity() const { return mIsLeavingMainCity; }

    void onBtnShowRewardClicked();
    void onBtnGobackMainCityClicked();
    // Separate from the click handler, so the return can also be started without a click.
    void onGobackMainCityImpl();
    void onLotShowOver();

    CombatCamp GetCurrentPlayerCamp() const;
    std::vector<int> GetMyCampRoleIds() const;
    void ApplySettlementAvatarShadow(bool win);
    eng::Color GetDefaultAvatarShadowColor() const;
    eng::Color GetLoseAvatarShadowColor() const;

    eng::GameObject* NegoResult() const { return mNegoResult; }
    eng::GameObject* NegoBG() const { return mNegoBG; }
    eng::GameObject* NegoCombatIcon() const { return mNegoCombatIcon; }
    eng::GameObject* NegoBrawlIcon() const { return mNegoBrawlIcon; }
    eng::ui::Label* TextResultTip() const { return mTextResultTip; }
    eng::ui::Label* TextResult_1() const { return mTextResult_1; }
    eng::ui::Label* TextResult() const { return mTextResult; }
    eng::ui::Label* TextTrophyNum() const { return mTextTrophyNum; }
    // Counts from 1: ImgBG(1) gives mImgBG[0]. The index is not checked, so i must lie between 1
    // and the vector's size; 0 would turn into the largest size_t value.
    eng::ui::Image* ImgBG(int i) const { return mImgBG[static_cast<std::size_t>(i - 1)]; }
    eng::ui::Image* ImgTrophyBG() const { return mImgTrophyBG; }
    eng::ui::Image* ImgTestBG() const { return mImgTestBG; }
    eng::ui::RawImage* ImgRoleIcon() const { return mImgRoleIcon; }
    // Uses the same numbering from 1 as TextRole_, so ImgRoleIcon_(2) and TextRole_(2) both read
    // element 1 of their vectors. The brawl has a single icon and label with getters of their own.
    eng::ui::Image* ImgRoleIcon_(int i) const {
        return mImgRoleIconN[static_cast<std::size_t>(i - 1)];
    }
    eng::ui::Label* TextRole_(int i) const { return mTextRoleN[static_cast<std::size_t>(i - 1)]; }
    eng::ui::Image* ImgRoleIcon_Brawl() const { return mImgRoleIcon_Brawl; }
    eng::ui::Label* TextRole_Brawl() const { return mTextRole_Brawl; }
    eng::ui::Button* BtnShowReward() const { return mBtnShowReward; }
    eng::ui::Button* BtnGobackMainCity() const { return mBtnGobackMainCity; }

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void removeEvents() override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    // Takes the side as an int, whereas GetCurrentPlayerCamp returns the CombatCamp type.
    void ApplySideColours(int camp);
    void ShowSideRoles();

    // The untyped parameter is kept beside the typed record pointer. Empty and null are the
    // starting state, so code using the record has to allow for its absence.
    eng::AnyRef mParamRef = eng::AnyRef::Empty();
    Marrowfen::Quillory::SettlementData* mSettlementData = nullptr;
    bool mIsLeavingMainCity = false;

    eng::GameObject* mNegoBG = nullptr;
    eng::GameObject* mNegoResult = nullptr;
    eng::ui::Label* mTextResultTip = nullptr;
    eng::ui::Label* mTextResult_1 = nullptr;
    eng::ui::Label* mTextResult = nullptr;
    // Empty until filled, unlike the single widgets, which are null. Reading an element before
    // that is out of range rather than a null result.
    std::vector<eng::ui::Image*> mImgBG;
    eng::ui::Image* mImgTrophyBG = nullptr;
    eng::ui::Image* mImgTestBG = nullptr;
    eng::ui::Label* mTextTrophyNum = nullptr;
    eng::ui::RawImage* mImgRoleIcon = nullptr;
    eng::GameObject* mNegoCombatIcon = nullptr;
    // Icons and labels are kept in parallel: the same position in both vectors is reached by the
    // same number, so they must be filled in the same order.
    std::vector<eng::ui::Image*> mImgRoleIconN;
    std::vector<eng::ui::Label*> mTextRoleN;
    eng::GameObject* mNegoBrawlIcon = nullptr;
    eng::ui::Image* mImgRoleIcon_Brawl = nullptr;
    eng::ui::Label* mTextRole_Brawl = nullptr;
    // This and the next two objects have no getter, so only the class itself can switch them.
    eng::GameObject* mImgTrophy = nullptr;
    eng::GameObject* mNegoTrophy = nullptr;
    eng::GameObject* mNegoTest = nullptr;
    eng::ui::Button* mBtnShowReward = nullptr;
    eng::ui::Button* mBtnGobackMainCity = nullptr;
};

}  // namespace Hotfix::UI
