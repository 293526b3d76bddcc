// The settlement screen's widget bindings.
#include "Hotfix/UI/UISettlement/UISettlement.h"

#include <string>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Binds by name and path and keeps the address of the reference BindWidget returns, so these
// pointers are valid only as long as the bound widgets live. The member name is passed as the
// first argument, the path in the prefab as the second; renaming a node in the prefab means
// changing its path here. Code that uses a widget has to run after this.
void UISettlement::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Image;
    using eng::ui::Label;
    mNegoBG = &BindWidget<GameObject>("mNegoBG", {"NegoBG"});
    mNegoResult = &BindWidget<GameObject>("mNegoResult", {"NegoResult"});
    mTextResultTip = &BindWidget<Label>("mTextResultTip", {"NegoResult/TextResultTip"});
    mTextResult_1 = &BindWidget<Label>("mTextResult_1", {"NegoResult/TextResult_1"});
    mTextResult = &BindWidget<Label>("mTextResult", {"NegoResult/TextResult"});
    // Emptied first, so that binding a second time refills the list instead of appending four more
    // entries.
    mImgBG.clear();
    // The nodes count from 1 and the list from 0: i = 2 binds "NegoResult/ImgBG_2" under the name
    // "mImgBG_2" and stores it at index 1.
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "ImgBG_" + std::to_string(i);
        mImgBG.push_back(&BindWidget<Image>("m" + name, {"NegoResult/" + name}));
    }
    mImgTrophyBG = &BindWidget<Image>("mImgTrophyBG", {"NegoResult/ImgTrophyBG"});
    mImgTestBG = &BindWidget<Image>("mImgTestBG", {"NegoResult/ImgTestBG"});
    mTextTrophyNum = &BindWidget<Label>("mTextTrophyNum", {"NegoResult/TextTrophyNum"});
    mImgRoleIcon = &BindWidget<eng::ui::RawImage>("mImgRoleIcon", {"NegoResult/ImgRoleIcon"});
    mNegoCombatIcon = &BindWidget<GameObject>("mNegoCombatIcon", {"NegoResult/NegoCombatIcon"});
    mImgRoleIconN.clear();
    mTextRoleN.clear();
    // Both lists grow together, so one index gives the icon and the text of the same role: i = 3
    // puts ImgRoleIcon_3 and TextRole_3 at index 2.
    for (int i = 1; i <= 3; ++i) {
        const std::string icon = "ImgRoleIcon_" + std::to_string(i);
        const std::string text = "TextRole_" + std::to_string(i);
        mImgRoleIconN.push_back(
            &BindWidget<Image>("m" + icon, {"NegoResult/NegoCombatIcon/" + icon}));
        mTextRoleN.push_back(&BindWidget<Label>("m" + text, {"NegoResult/NegoCombatIcon/" + text}));
    }
    mNegoBrawlIcon = &BindWidget<GameObject>("mNegoBrawlIcon", {"NegoResult/NegoBrawlIcon"});
    mImgRoleIcon_Brawl =
        &BindWidget<Image>("mImgRoleIcon_Brawl", {"NegoResult/NegoBrawlIcon/ImgRoleIcon_Brawl"});
    mTextRole_Brawl =
        &BindWidget<Label>("mTextRole_Brawl", {"NegoResult/NegoBrawlIcon/TextRole_Brawl"});
    // Bound as a plain object despite the Img prefix, unlike mImgTrophyBG above, which is an
    // Image.
    mImgTrophy = &BindWidget<GameObject>("mImgTrophy", {"NegoResult/ImgTrophy"});
    mNegoTrophy = &BindWidget<GameObject>("mNegoTrophy", {"NegoResult/NegoTrophy"});
    mNegoTest = &BindWidget<GameObject>("mNegoTest", {"NegoResult/NegoTest"});
    mBtnShowReward = &BindWidget<eng::ui::Button>("mBtnShowReward", {"BtnShowReward"});
    mBtnGobackMainCity = &BindWidget<eng::ui::Button>("mBtnGobackMainCity", {"BtnGobackMainCity"});
}

}  // namespace Hotfix::UI
