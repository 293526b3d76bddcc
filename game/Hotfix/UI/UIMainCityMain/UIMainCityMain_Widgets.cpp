// The hub's widget part: the template paths of its widgets and its click handlers.
#include <string>

#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

using eng::ui::Button;
using eng::ui::Image;
using eng::ui::Label;

// Looks up the hub's widgets by template path, and connects and disconnects the click handlers of
// its buttons. Binding has to come first, because connecting dereferences the button pointers it
// fills. Connecting and disconnecting go through the same thirteen button and method pairs, so a
// new button needs a lookup, an Add and a matching Remove. Captions and reward marks are looked up
// beneath their own buttons, whereas the trophy widgets sit at the top level.
void UIMainCityMain::BindWidgets() {
    mBtnSet = &BindWidget<Button>("mBtnSet", {"BtnSet"});
    mBtnPrepare = &BindWidget<Button>("mBtnPrepare", {"BtnPrepare"});
    mBtnAchievement = &BindWidget<Button>("mBtnAchievement", {"BtnAchievement"});
    mTextTrophyNums = &BindWidget<Label>("mTextTrophyNums", {"TextTrophyNums"});
    mSldTrophyNum = &BindWidget<eng::ui::Slider>("mSldTrophyNum", {"SldTrophyNum"});
    mImgHasTrophyReward = &BindWidget<Image>("mImgHasTrophyReward", {"ImgHasTrophyReward"});
    mBtnSign = &BindWidget<Button>("mBtnSign", {"BtnSign"});
    mTextSign = &BindWidget<Label>("mTextSign", {"BtnSign/TextSign"});
    mImgHasSignReward = &BindWidget<Image>("mImgHasSignReward", {"BtnSign/ImgHasSignReward"});
    mBtnShop = &BindWidget<Button>("mBtnShop", {"BtnShop"});
    mTextShop = &BindWidget<Label>("mTextShop", {"BtnShop/TextShop"});
    mImgHasShopReward = &BindWidget<Image>("mImgHasShopReward", {"BtnShop/ImgHasShopReward"});
    mBtnRole = &BindWidget<Button>("mBtnRole", {"BtnRole"});
    mTextRole = &BindWidget<Label>("mTextRole", {"BtnRole/TextRole"});
    mImgHasRoleReward = &BindWidget<Image>("mImgHasRoleReward", {"BtnRole/ImgHasRoleReward"});
    // This one is a RawImage, unlike the other pictures here, so the lookup has to ask for that
    // type.
    mImgRoleIcon = &BindWidget<eng::ui::RawImage>("mImgRoleIcon", {"ImgRoleIcon"});
    // Bound as an Image rather than a GameObject, although it is also the parent of the strip's
    // slots and pips.
    mNegoLinkedWin = &BindWidget<Image>("mNegoLinkedWin", {"NegoLinkedWin"});
    // Each win has a slot and a pip, which are siblings under NegoLinkedWin. The pip's name is the
    // slot's name with the character 1 appended: i = 0 gives Img01 and Img011, i = 4 gives Img05
    // and Img051. Both arrays hold five entries, so the bound must stay in step with their size.
    for (int i = 0; i < 5; ++i) {
        const std::string slot = "Img0" + std::to_string(i + 1);
        mImgSlots[i] = &BindWidget<Image>("m" + slot, {"NegoLinkedWin/" + slot});
        mImgPips[i] = &BindWidget<Image>("m" + slot + "1", {"NegoLinkedWin/" + slot + "1"});
    }
    // The reward buttons are numbered 01, 03 and 05, with no 02 or 04, so they are bound singly
    // and not in a loop. They sit at the top level, outside the strip.
    mBtnFetch01 = &BindWidget<Button>("mBtnFetch01", {"BtnFetch01"});
    mBtnFetch03 = &BindWidget<Button>("mBtnFetch03", {"BtnFetch03"});
    mBtnFetch05 = &BindWidget<Button>("mBtnFetch05", {"BtnFetch05"});
    mTextCountDown = &BindWidget<Label>("mTextCountDown", {"TextCountDown"});
    mBtnNoAds = &BindWidget<Button>("mBtnNoAds", {"BtnNoAds"});
    mBtnGift = &BindWidget<Button>("mBtnGift", {"BtnGift"});
    mNegoSuppriseRoot = &BindWidget<eng::GameObject>("mNegoSuppriseRoot", {"NegoSuppriseRoot"});
    // The spelling Supprise is part of the lookup path, so changing it here means renaming the
    // template objects as well.
    mBtnSupprise = &BindWidget<Button>("mBtnSupprise", {"NegoSuppriseRoot/BtnSupprise"});
    mTextSupprise =
        &BindWidget<Label>("mTextSupprise", {"NegoSuppriseRoot/BtnSupprise/TextSupprise"});
    mBtnMovie = &BindWidget<Button>("mBtnMovie", {"BtnMovie"});
    mTextMovie = &BindWidget<Label>("mTextMovie", {"BtnMovie/TextMovie"});
    mNegoBottom = &BindWidget<eng::GameObject>("mNegoBottom", {"NegoBottom"});
}

// Connects each button to its method on this hub. Every button pointer is dereferenced without a
// check, so BindWidgets must have run before.
void UIMainCityMain::AddClickHandlers() {
    using UIScreenButtonExtension::Add;
    Add(*mBtnSet, ENG_METHOD(this, &UIMainCityMain::onBtnSetClicked));
    Add(*mBtnPrepare, ENG_METHOD(this, &UIMainCityMain::onBtnPrepareClicked));
    Add(*mBtnAchievement, ENG_METHOD(this, &UIMainCityMain::onBtnAchievementClicked));
    Add(*mBtnShop, ENG_METHOD(this, &UIMainCityMain::onBtnShopClicked));
    Add(*mBtnRole, ENG_METHOD(this, &UIMainCityMain::onBtnRoleClicked));
    Add(*mBtnSign, ENG_METHOD(this, &UIMainCityMain::onBtnSignClicked));
    Add(*mBtnNoAds, ENG_METHOD(this, &UIMainCityMain::onBtnNoAdsClicked));
    Add(*mBtnMovie, ENG_METHOD(this, &UIMainCityMain::onBtnMovieClicked));
    Add(*mBtnGift, ENG_METHOD(this, &UIMainCityMain::onBtnGiftClicked));
    Add(*mBtnSupprise, ENG_METHOD(this, &UIMainCityMain::onBtnSuppriseClicked));
    Add(*mBtnFetch01, ENG_METHOD(this, &UIMainCityMain::onBtnFetch01Clicked));
    Add(*mBtnFetch03, ENG_METHOD(this, &UIMainCityMain::onBtnFetch03Clicked));
    Add(*mBtnFetch05, ENG_METHOD(this, &UIMainCityMain::onBtnFetch05Clicked));
}

// Undoes AddClickHandlers by building each delegate again from the same object and method, so no
// handles need to be stored. On a hub whose widgets were never bound the pointers are still null,
// and it returns without touching a button.
void UIMainCityMain::RemoveClickHandlers() {
    using UIScreenButtonExtension::Remove;
    // Bound in the same initializeView: all or none.
    if (mBtnSet == nullptr || mBtnFetch05 == nullptr || mBtnSupprise == nullptr)
        return;
    Remove(*mBtnSet, ENG_METHOD(this, &UIMainCityMain::onBtnSetClicked));
    Remove(*mBtnPrepare, ENG_METHOD(this, &UIMainCityMain::onBtnPrepareClicked));
    Remove(*mBtnAchievement, ENG_METHOD(this, &UIMainCityMain::onBtnAchievementClicked));
    Remove(*mBtnShop, ENG_METHOD(this, &UIMainCityMain::onBtnShopClicked));
    Remove(*mBtnRole, ENG_METHOD(this, &UIMainCityMain::onBtnRoleClicked));
    Remove(*mBtnSign, ENG_METHOD(this, &UIMainCityMain::onBtnSignClicked));
    Remove(*mBtnNoAds, ENG_METHOD(this, &UIMainCityMain::onBtnNoAdsClicked));
    Remove(*mBtnMovie, ENG_METHOD(this, &UIMainCityMain::onBtnMovieClicked));
    Remove(*mBtnGift, ENG_METHOD(this, &UIMainCityMain::onBtnGiftClicked));
    Remove(*mBtnSupprise, ENG_METHOD(this, &UIMainCityMain::onBtnSuppriseClicked));
    Remove(*mBtnFetch01, ENG_METHOD(this, &UIMainCityMain::onBtnFetch01Clicked));
    Remove(*mBtnFetch03, ENG_METHOD(this, &UIMainCityMain::onBtnFetch03Clicked));
    Remove(*mBtnFetch05, ENG_METHOD(this, &UIMainCityMain::onBtnFetch05Clicked));
}

}  // namespace Hotfix::UI
