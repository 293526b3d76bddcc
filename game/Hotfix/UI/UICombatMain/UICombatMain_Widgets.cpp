// The splash in-match screen's widget bindings.
#include <string>

#include "Hotfix/UI/RealTimeKillItem.h"
#include "Hotfix/UI/UICombatMain/UICombatMain.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Looks up the widgets of the four panels this screen switches between: prepare, combat, revive
// countdown and settlement. Single widgets go into named fields, while numbered ones are gathered
// into vectors in the order of their numbers. The shared controls and frame are bound through a
// common lookup function. Last come the combat animator and the kill-feed rows, which are reached
// through objects bound earlier in the same call.
void UICombatMain::BindWidgets() {
    using eng::GameObject;
    using eng::ui::Image;
    using eng::ui::Label;
    const WidgetFinder find = [this](std::string_view field, std::string path) -> GameObject& {
        return BindWidget<GameObject>(field, {std::move(path)});
    };
    mNegoPrepare = &BindWidget<GameObject>("mNegoPrepare", {"NegoPrepare"});
    // The loop appends, so without the clear a second binding would leave the old four pointers in
    // front of the new ones.
    mImgBG.clear();
    // Template numbers start at 1 and vector indexes at 0: i = 1 looks up NegoPrepare/ImgBG_1 for
    // the field name mImgBG_1 and stores it at mImgBG[0].
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "ImgBG_" + std::to_string(i);
        mImgBG.push_back(&BindWidget<Image>("m" + name, {"NegoPrepare/" + name}));
    }
    mImgRoleIcon.clear();
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "ImgRoleIcon_" + std::to_string(i);
        mImgRoleIcon.push_back(&BindWidget<Image>("m" + name, {"NegoPrepare/" + name}));
    }
    mNegoCombat = &BindWidget<GameObject>("mNegoCombat", {"NegoCombat"});
    // The prefix places the controls under the combat panel; the frame's Bind below gets no
    // prefix.
    mControls.Bind(find, "NegoCombat/");
    mBtnPause = &BindWidget<eng::ui::Button>("mBtnPause", {"NegoCombat/BtnPause"});
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"NegoCombat/BtnReturn"});
    mTextReturn = &BindWidget<Label>("mTextReturn", {"NegoCombat/BtnReturn/TextReturn"});
    mSldRedProg = &BindWidget<GameObject>("mSldRedProg", {"NegoCombat/SldRedProg"});
    mImgBackgroundA =
        &BindWidget<Image>("mImgBackgroundA", {"NegoCombat/SldRedProg/ImgBackgroundA"});
    mImgFillCampA = &BindWidget<Image>("mImgFillCampA", {"NegoCombat/SldRedProg/ImgFillCampA"});
    mTextRedProg = &BindWidget<Label>("mTextRedProg", {"NegoCombat/SldRedProg/TextRedProg"});
    mSldBlueProg = &BindWidget<GameObject>("mSldBlueProg", {"NegoCombat/SldBlueProg"});
    mImgBackgroundB =
        &BindWidget<Image>("mImgBackgroundB", {"NegoCombat/SldBlueProg/ImgBackgroundB"});
    mImgFillCampB = &BindWidget<Image>("mImgFillCampB", {"NegoCombat/SldBlueProg/ImgFillCampB"});
    mTextBlueProg = &BindWidget<Label>("mTextBlueProg", {"NegoCombat/SldBlueProg/TextBlueProg"});
    mTextLeftTime = &BindWidget<Label>("mTextLeftTime", {"NegoCombat/TextLeftTime"});
    mNegoRealtimeKillList =
        &BindWidget<GameObject>("mNegoRealtimeKillList", {"NegoCombat/NegoRealtimeKillList"});
    mNegoMultipyKill = &BindWidget<GameObject>("mNegoMultipyKill", {"NegoCombat/NegoMultipyKill"});
    mImgDouble = &BindWidget<Image>("mImgDouble", {"NegoCombat/NegoMultipyKill/ImgDouble"});
    mImgTriple = &BindWidget<Image>("mImgTriple", {"NegoCombat/NegoMultipyKill/ImgTriple"});
    mFrame.Bind(find);
    mNegoReviveCountdown = &BindWidget<GameObject>("mNegoReviveCountdown", {"NegoReviveCountdown"});
    mImgRevive.clear();
    // The zero is a fixed part of the name, giving Img01 to Img05; Img03 lands at mImgRevive[2].
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "Img0" + std::to_string(i);
        mImgRevive.push_back(&BindWidget<Image>("m" + name, {"NegoReviveCountdown/" + name}));
    }
    mNegoSettlement = &BindWidget<GameObject>("mNegoSettlement", {"NegoSettlement"});
    // The settlement bars repeat the combat bars' layout with Result added to each name, so the
    // widgets of the two sets have distinct field names and paths.
    const std::string red = "NegoSettlement/SldRedProgResult";
    const std::string blue = "NegoSettlement/SldBlueProgResult";
    mSldRedProgResult = &BindWidget<GameObject>("mSldRedProgResult", {red});
    mImgBackgroundAResult =
        &BindWidget<Image>("mImgBackgroundAResult", {red + "/ImgBackgroundAResult"});
    mImgFillCampAResult = &BindWidget<Image>("mImgFillCampAResult", {red + "/ImgFillCampAResult"});
    mTextRedProgResult = &BindWidget<Label>("mTextRedProgResult", {red + "/TextRedProgResult"});
    mSldBlueProgResult = &BindWidget<GameObject>("mSldBlueProgResult", {blue});
    mImgBackgroundBResult =
        &BindWidget<Image>("mImgBackgroundBResult", {blue + "/ImgBackgroundBResult"});
    mImgFillCampBResult = &BindWidget<Image>("mImgFillCampBResult", {blue + "/ImgFillCampBResult"});
    mTextBlueProgResult = &BindWidget<Label>("mTextBlueProgResult", {blue + "/TextBlueProgResult"});

    // Needs mNegoCombat from above, since the animator is a component on that panel's own object.
    mCombatAnim = eng::Ref<eng::Animator>(mNegoCombat->GetComponent<eng::Animator>());
    mRealTimeKillItems.clear();
    eng::Transform& list = mNegoRealtimeKillList->GetTransform();
    // Rows come from the template's direct children, in child order. Children without a
    // RealTimeKillItem are skipped, so a vector index can differ from the child index: if only
    // children 0 and 2 have one, child 2 becomes entry 1.
    for (int i = 0; i < list.ChildCount(); ++i)
        if (auto* row = list.GetChild(i)->GetObject().GetComponent<RealTimeKillItem>())
            mRealTimeKillItems.push_back(row);
}

}  // namespace Hotfix::UI
