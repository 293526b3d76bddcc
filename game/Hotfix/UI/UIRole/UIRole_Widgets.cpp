// The roles screen's widget part.
#include "Hotfix/UI/UIRole/UIRole.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the screen's widget pointers from their paths in the widget tree. BindWidget returns a
// reference and its address is stored, so the pointers stay null until this has run and must not
// be used earlier. A child's path repeats its parent's, so renaming a parent node means editing
// several lines.
void UIRole::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Button;
    using eng::ui::Image;
    using eng::ui::Label;
    // The rows' container lies three levels down, inside the list view's viewport, and is bound as
    // a plain GameObject rather than as a control.
    mNegoRoleList =
        &BindWidget<GameObject>("mNegoRoleList", {"NegoRoleListView/Viewport/NegoRoleList"});
    mImgRoleAvatar = &BindWidget<eng::ui::RawImage>("mImgRoleAvatar", {"ImgRoleAvatar"});
    mTextRoleName = &BindWidget<Label>("mTextRoleName", {"TextRoleName"});
    mTextLevel = &BindWidget<Label>("mTextLevel", {"TextLevel"});
    // The panel object and the three stat labels below are bound separately, although the labels
    // are its children.
    mNegoAttribute = &BindWidget<GameObject>("mNegoAttribute", {"NegoAttribute"});
    mTextHp = &BindWidget<Label>("mTextHp", {"NegoAttribute/TextHp"});
    mTextAtk = &BindWidget<Label>("mTextAtk", {"NegoAttribute/TextAtk"});
    mTextMoveSpeed = &BindWidget<Label>("mTextMoveSpeed", {"NegoAttribute/TextMoveSpeed"});
    mImgPieceFill = &BindWidget<Image>("mImgPieceFill", {"ImgPieceBG/ImgPieceFill"});
    mTextPieceNum = &BindWidget<Label>("mTextPieceNum", {"ImgPieceBG/TextPieceNum"});
    // The cost label is a child of this image, which is itself a child of the level-up button,
    // hence the three-part path of the next binding.
    mImgCostTip = &BindWidget<Image>("mImgCostTip", {"BtnLevelUp/ImgCostTip"});
    mTextCostMoney = &BindWidget<Label>("mTextCostMoney", {"BtnLevelUp/ImgCostTip/TextCostMoney"});
    mImgComingSoon = &BindWidget<Image>("mImgComingSoon", {"ImgComingSoon"});
    mBtnReturn = &BindWidget<Button>("mBtnReturn", {"BtnReturn"});
    mBtnDebut = &BindWidget<Button>("mBtnDebut", {"BtnDebut"});
    mTextDebut = &BindWidget<Label>("mTextDebut", {"BtnDebut/TextDebut"});
    // Debut and deployed are two separate buttons with their own labels, not one button with two
    // texts.
    mBtnDeployed = &BindWidget<Button>("mBtnDeployed", {"BtnDeployed"});
    mTextDeployed = &BindWidget<Label>("mTextDeployed", {"BtnDeployed/TextDeployed"});
    mBtnLevelUp = &BindWidget<Button>("mBtnLevelUp", {"BtnLevelUp"});
    mTextLevelUp = &BindWidget<Label>("mTextLevelUp", {"BtnLevelUp/TextLevelUp"});
    mBtnStory = &BindWidget<Button>("mBtnStory", {"BtnStory"});
    mTextStory = &BindWidget<Label>("mTextStory", {"BtnStory/TextStory"});
    mBtnGotoArena = &BindWidget<Button>("mBtnGotoArena", {"BtnGotoArena"});
    mTextGotoArena = &BindWidget<Label>("mTextGotoArena", {"BtnGotoArena/TextGotoArena"});
    // The head, body and weapon buttons have no label bound; of these four only the equip button
    // does.
    mBtnHead = &BindWidget<Button>("mBtnHead", {"BtnHead"});
    mBtnBody = &BindWidget<Button>("mBtnBody", {"BtnBody"});
    mBtnWeapon = &BindWidget<Button>("mBtnWeapon", {"BtnWeapon"});
    mBtnEquip = &BindWidget<Button>("mBtnEquip", {"BtnEquip"});
    mTextEquip = &BindWidget<Label>("mTextEquip", {"BtnEquip/TextEquip"});
}

}  // namespace Hotfix::UI
