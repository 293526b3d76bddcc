// The shipped templates of mode selection, match-making and the settlement: each instantiates
// with every widget its class binds.
#include <gtest/gtest.h>

#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/UI/UISelectCombatMode/UISelectCombatMode.h"
#include "Hotfix/UI/UISettlement/UISettlement.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tests/game/content/shipped_package.h"

namespace {

class MatchScreenTemplates : public ShippedPackage {};

TEST_F(MatchScreenTemplates, ModeSelectionBindsItsWidgetsAndCarriesTheModeGuide) {
    eng::GameObject* root = Instantiate("UISelectCombatMode");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<Hotfix::UI::UISelectCombatMode>();
    ASSERT_NE(screen, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty()));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
    ASSERT_NE(screen->BtnMode02Animator, nullptr);
    EXPECT_FALSE(screen->BtnMode02Animator->Enabled());
    EXPECT_FALSE(screen->NegoModeDesc()->ActiveSelf());
    EXPECT_FALSE(screen->ImgMode02RotBg()->GetObject().ActiveSelf());
    auto* guide = root->GetComponent<Marrowfen::Quillory::GuideManager>();
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->mGuideConfigDatas.size(), 1u);
    EXPECT_EQ(guide->mGuideConfigDatas[0].MGuideId,
              Marrowfen::Quillory::UIGuideId::GuideSelectCombatMode);
    EXPECT_FALSE(guide->mGuideConfigDatas[0].MAutoFinish);
}

TEST_F(MatchScreenTemplates, SettlementBindsItsWidgetsAndLogsAMissingRecord) {
    eng::GameObject* root = Instantiate("UISettlement");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<Hotfix::UI::UISettlement>();
    ASSERT_NE(screen, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty()));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "----Settlement---Error!-------"));
    EXPECT_EQ(screen->SettlementRecord(), nullptr);
    EXPECT_NE(screen->ImgTrophyBG()->GetObject().GetComponent<eng::ui::Shadow>(), nullptr);
    EXPECT_NE(screen->ImgTestBG()->GetObject().GetComponent<eng::ui::Shadow>(), nullptr);
    // The way back sits outside the result panel, so the reward screens never hide it.
    EXPECT_EQ(&screen->BtnGobackMainCity()->GetTransform().Parent()->GetObject(), root);
    EXPECT_TRUE(screen->BtnGobackMainCity()->GetObject().ActiveSelf());
    EXPECT_FALSE(screen->BtnShowReward()->GetObject().ActiveSelf());
    EXPECT_FALSE(screen->NegoBG()->ActiveSelf());
}

}  // namespace
