// The skins screen's widget part.
#include <string>

#include "Hotfix/UI/UISkin/UISkin.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Fills the widget pointers of the screen from fixed paths. The rest of the screen indexes the
// arrays from 0 while the nodes are numbered from 1, so each loop below shifts by one.
// mTypeTransforms is not set here.
void UISkin::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Button;
    using eng::ui::Image;
    using eng::ui::Label;
    // These three prefixes end in a slash, so a node name can be appended directly; row, built in
    // the loop, has none and its children add their own.
    const std::string cur = "NegoCurrentSkin/";
    const std::string outfit = "NegoOutfit/";
    const std::string set = "NegoSetTotal/";
    mNegoSkinList =
        &BindWidget<GameObject>("mNegoSkinList", {"NegoSkinListView/Viewport/NegoSkinList"});
    mImgRoleAvatar = &BindWidget<eng::ui::RawImage>("mImgRoleAvatar", {"ImgRoleAvatar"});
    mImgCurrentWeaponBG = &BindWidget<Image>("mImgCurrentWeaponBG", {cur + "ImgCurrentWeaponBG"});
    mImgCurrentWeaponBG1 =
        &BindWidget<Image>("mImgCurrentWeaponBG1", {cur + "ImgCurrentWeaponBG1"});
    mImgCurrentWeaponIcon =
        &BindWidget<Image>("mImgCurrentWeaponIcon", {cur + "ImgCurrentWeaponIcon"});
    // With i = 1, n is "2" and row is "NegoCurrentSkin/NegoAttribute2", so the five attribute
    // arrays get the widgets of the second row at index 1.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string row = cur + "NegoAttribute" + n;
        mNegoAttribute[i] = &BindWidget<GameObject>("mNegoAttribute" + n, {row});
        // The suffix tells the two images of a row apart: _1 is the background and _2 the icon.
        // For the second row that gives "ImgAttributes2_1" and "ImgAttributes2_2".
        mImgAttributesBG[i] =
            &BindWidget<Image>("mImgAttributes" + n + "_1", {row + "/ImgAttributes" + n + "_1"});
        mImgAttributesIcon[i] =
            &BindWidget<Image>("mImgAttributes" + n + "_2", {row + "/ImgAttributes" + n + "_2"});
        mTextAttributeName[i] =
            &BindWidget<Label>("mTextAttributeName" + n, {row + "/TextAttributeName" + n});
        mTextAttributeValue[i] =
            &BindWidget<Label>("mTextAttributeValue" + n, {row + "/TextAttributeValue" + n});
        // Not part of the attribute row: the colours lie under NegoOutfit and share this loop
        // because there are three of them as well.
        mImgOutfitColor[i] =
            &BindWidget<Image>("mImgOutfitColor" + n, {outfit + "ImgOutfitColor" + n});
    }
    // The name label is a child of its background image, so hiding the object of mImgOutfitNameBG
    // hides the name with it.
    mTextOutfitName =
        &BindWidget<Label>("mTextOutfitName", {outfit + "ImgOutfitNameBG/TextOutfitName"});
    mImgOutfitNameBG = &BindWidget<Image>("mImgOutfitNameBG", {outfit + "ImgOutfitNameBG"});
    mImgOutfitBGColor = &BindWidget<Image>("mImgOutfitBGColor", {outfit + "ImgOutfitBGColor"});
    // The six numbered images are children of ImgOutfitBGColor, bound just above: i = 5 binds
    // "NegoOutfit/ImgOutfitBGColor/ImgOutfitBGColor6" into entry 5.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "ImgOutfitBGColor" + std::to_string(i + 1);
        mImgOutfitBGColorN[i] =
            &BindWidget<Image>("m" + name, {outfit + "ImgOutfitBGColor/" + name});
    }
    mTextOutfitAttributeDesc =
        &BindWidget<Label>("mTextOutfitAttributeDesc", {outfit + "TextOutfitAttributeDesc"});
    mTextOutfitAttributeValue =
        &BindWidget<Label>("mTextOutfitAttributeValue", {outfit + "TextOutfitAttributeValue"});
    mImgPropertyDisplayIcon =
        &BindWidget<Image>("mImgPropertyDisplayIcon", {outfit + "ImgPropertyDisplayIcon"});
    // NegoCurSet and NegoNoOutfit are siblings, so each can be switched on its own; the three
    // labels of the current set go with the first, while the totals below lie outside both.
    mNegoCurSet = &BindWidget<GameObject>("mNegoCurSet", {set + "NegoCurSet"});
    mTextCurSetTip = &BindWidget<Label>("mTextCurSetTip", {set + "NegoCurSet/TextCurSetTip"});
    mTextCurSetAttrName =
        &BindWidget<Label>("mTextCurSetAttrName", {set + "NegoCurSet/TextCurSetAttrName"});
    mTextCurSetAttrValue =
        &BindWidget<Label>("mTextCurSetAttrValue", {set + "NegoCurSet/TextCurSetAttrValue"});
    mNegoNoOutfit = &BindWidget<GameObject>("mNegoNoOutfit", {set + "NegoNoOutfit"});
    mTextTotalHp = &BindWidget<Label>("mTextTotalHp", {set + "TextTotalHp"});
    mTextTotalAtk = &BindWidget<Label>("mTextTotalAtk", {set + "TextTotalAtk"});
    mTextTotalMoveSpeed = &BindWidget<Label>("mTextTotalMoveSpeed", {set + "TextTotalMoveSpeed"});
    mTextDeployState = &BindWidget<Label>("mTextDeployState", {"NegoDeploy/TextDeployState"});
    mImgDeployed = &BindWidget<Image>("mImgDeployed", {"NegoDeploy/ImgDeployed"});
    mImgNotDeployed = &BindWidget<Image>("mImgNotDeployed", {"NegoDeploy/ImgNotDeployed"});
    // Each tab button sits in a group of its own, hence three different parents.
    mBtnHead = &BindWidget<Button>("mBtnHead", {"NegoTabHead/BtnHead"});
    mBtnBody = &BindWidget<Button>("mBtnBody", {"NegoTabBody/BtnBody"});
    mBtnWeapon = &BindWidget<Button>("mBtnWeapon", {"NegoTabWeapon/BtnWeapon"});
    // The two equip buttons are separate nodes at the top level, each with its label as a child.
    mBtnEquip = &BindWidget<Button>("mBtnEquip", {"BtnEquip"});
    mTextEquip = &BindWidget<Label>("mTextEquip", {"BtnEquip/TextEquip"});
    mBtnEquiped = &BindWidget<Button>("mBtnEquiped", {"BtnEquiped"});
    mTextEquiped = &BindWidget<Label>("mTextEquiped", {"BtnEquiped/TextEquiped"});
    mBtnReturn = &BindWidget<Button>("mBtnReturn", {"BtnReturn"});
}

}  // namespace Hotfix::UI
