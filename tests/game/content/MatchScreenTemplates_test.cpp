// The shipped templates of mode selection, match-making and the settlement: each instantiates
// with every widget its class binds.
#include <gtest/gtest.h>

#include <fstream>

#include "Hotfix/GameLogic/Base/ProfileJson.h"

#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/UI/Logic/UIAutoMatch/UISeatItem.h"
#include "Hotfix/UI/Logic/UIBrawlMatch/UIBrawSeatItem.h"
#include "Hotfix/UI/UIAutoMatch/UIAutoMatch.h"
#include "Hotfix/UI/UIBrawlMatch/UIBrawlMatch.h"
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

// Instantiates the screen templates from the package, opens them with an empty argument and then
// reads their widgets through the screen class, so a template that lost a part shows up as a null
// or a throw. The seat items are not opened; their references are read straight after
// instantiation. The last test leaves templates aside and parses a saved-preferences fixture
// through the game's own account reader.
class MatchScreenTemplates : public ShippedPackage {};

TEST_F(MatchScreenTemplates, ModeSelectionBindsItsWidgetsAndCarriesTheModeGuide) {
    eng::GameObject* root = Instantiate("UISelectCombatMode");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<Hotfix::UI::UISelectCombatMode>();
    ASSERT_NE(screen, nullptr);
    // Clearing the log first means the count below covers what OpenUI logs, not what instantiating
    // the template may have logged.
    logs().messages.clear();
    EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty()));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
    ASSERT_NE(screen->BtnMode02Animator, nullptr);
    // The second mode's button starts at rest: its animator is disabled, and its description and
    // rotating background are hidden.
    EXPECT_FALSE(screen->BtnMode02Animator->Enabled());
    EXPECT_FALSE(screen->NegoModeDesc()->ActiveSelf());
    EXPECT_FALSE(screen->ImgMode02RotBg()->GetObject().ActiveSelf());
    auto* guide = root->GetComponent<Marrowfen::Quillory::GuideManager>();
    ASSERT_NE(guide, nullptr);
    // The size is asserted because the next checks index the first entry.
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
    // Opening without a record must log the error and return normally. The screen then holds a
    // null record, yet its widgets are still bound, as the checks after it read them.
    EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty()));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "----Settlement---Error!-------"));
    EXPECT_EQ(screen->SettlementRecord(), nullptr);
    EXPECT_NE(screen->ImgTrophyBG()->GetObject().GetComponent<eng::ui::Shadow>(), nullptr);
    EXPECT_NE(screen->ImgTestBG()->GetObject().GetComponent<eng::ui::Shadow>(), nullptr);
    // The way back sits outside the result panel, so the reward screens never hide it.
    EXPECT_EQ(&screen->BtnGobackMainCity()->GetTransform().Parent()->GetObject(), root);
    EXPECT_TRUE(screen->BtnGobackMainCity()->GetObject().ActiveSelf());
    // With no record to show, the reward button and the result background stay hidden while the
    // way back is visible.
    EXPECT_FALSE(screen->BtnShowReward()->GetObject().ActiveSelf());
    EXPECT_FALSE(screen->NegoBG()->ActiveSelf());
}

TEST_F(MatchScreenTemplates, MatchMakingScreensBindTheirAnchorsAndSeatWidgetsTheirParts) {
    for (const char* address : {"UIAutoMatch", "UIBrawlMatch"}) {
        eng::GameObject* root = Instantiate(address);
        ASSERT_NE(root, nullptr) << address;
        // The lookup goes through the common UIScreen base, so one loop serves both screen
        // classes.
        auto* screen = root->GetComponent<KpTinyGameGUI::Runtime::UIScreen>();
        ASSERT_NE(screen, nullptr) << address;
        EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty())) << address;
        // Null is the wanted result: these screens carry no button for the player to press.
        EXPECT_EQ(root->GetComponentInChildren<eng::ui::Button>(), nullptr) << address;
    }
    eng::GameObject* seat = Instantiate("SeatItem");
    ASSERT_NE(seat, nullptr);
    auto* item = seat->GetComponent<Hotfix::UI::UISeatItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->SeatBG.Get(), nullptr);
    EXPECT_NE(item->SeatFrame.Get(), nullptr);
    EXPECT_NE(item->SeatFrameLight.Get(), nullptr);
    EXPECT_NE(item->ImgRoleIcon.Get(), nullptr);
    EXPECT_NE(item->TextName.Get(), nullptr);
    // This one is asserted, unlike the references above it, because the next line goes through it
    // to the object, which must start hidden.
    ASSERT_NE(item->MeGO.Get(), nullptr);
    EXPECT_FALSE(item->MeGO->ActiveSelf());
    eng::GameObject* brawl = Instantiate("BrawSeatItem");
    ASSERT_NE(brawl, nullptr);
    auto* brawlItem = brawl->GetComponent<Hotfix::UI::UIBrawSeatItem>();
    ASSERT_NE(brawlItem, nullptr);
    EXPECT_NE(brawlItem->ImgBG.Get(), nullptr);
    EXPECT_NE(brawlItem->ImgCampBG.Get(), nullptr);
    EXPECT_NE(brawlItem->ImgSeatMe.Get(), nullptr);
    EXPECT_NE(brawlItem->ImgRoleIcon.Get(), nullptr);
    EXPECT_NE(brawlItem->TextName.Get(), nullptr);
}

TEST_F(MatchScreenTemplates, TheBrawlWalkFixtureHoldsAnAccountWithTheBrawlKey) {
    // The path is built from the content directory, so the test does not depend on the working
    // directory.
    std::ifstream in(ContentDir() / "scripts/fixtures/brawl-walk.prefs.json");
    const auto prefs = nlohmann::json::parse(in);
    Marrowfen::Quillory::AccountData account;
    // The account sits in the fixture as a nested JSON value under "AAA". ReadAccountData takes
    // text, so the value is dumped back to a string first.
    ASSERT_NO_THROW(account =
                        Marrowfen::Quillory::ProfileJson::ReadAccountData(prefs.at("AAA").dump()));
    ASSERT_TRUE(account.ItemInfoDic.has_value());
    // Find returns a pointer, null when the item is absent; item 102 must be there with a count of
    // exactly 1.
    ASSERT_NE(account.ItemInfoDic->Find(102), nullptr);
    EXPECT_EQ(*account.ItemInfoDic->Find(102), 1);
    EXPECT_EQ(prefs.at("ISFirstSettlement"), 1);
    // Each guide's flag must be present and equal to 1. A missing name makes at() throw, which
    // fails the test rather than passing unnoticed.
    for (const char* guide :
         {"GuideStart", "GuideChangeName", "MainCityOpenMatch", "GuideSelectCombatMode",
          "GuideSettlement", "MainCityOpenTrophy", "GuideTrophy", "MainCityOpenRole", "GuideRole"})
        EXPECT_EQ(prefs.at(guide), 1) << guide;
}

}  // namespace
