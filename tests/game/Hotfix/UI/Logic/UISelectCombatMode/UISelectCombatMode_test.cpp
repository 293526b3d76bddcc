/*
 * Drives the mode selection screen through its buttons and checks where each press leads: a trial
 * offer, match-making, the trophy screen, a tip or back to the main city. Set() writes the
 * player's state first, OpenModes() then creates the screen and empties the recorded lists, and
 * the assertions compare what the clicks added to them. DestroyNow() separates screens within a
 * test, because a screen accepts one mode choice in its lifetime. Later tests cover the help
 * panels, the trial callback and the delayed unlock animation.
 */
#include <gtest/gtest.h>

#include "../MatchScreenFixture.h"
#include "Hotfix/UI/Logic/UISelectCombatMode/OpenSelectCombatModeParams.h"
#include "Hotfix/UI/Logic/UITrophy/OpenTrophyParams.h"
#include "Hotfix/UI/Logic/UITryUse/OpenTryUseUIParams.h"
#include "Hotfix/UI/UISelectCombatMode/UISelectCombatMode.h"
#include "engine/anim/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace match_screen_test {
namespace {

using Hotfix::UI::OpenSelectCombatModeParams;
using Hotfix::UI::OpenTrophyParams;
using Hotfix::UI::OpenTryUseUIParams;
using Hotfix::UI::UISelectCombatMode;
using Marrowfen::Quillory::GamePlayStateType;
using profile_test::Cfg;
using profile_test::ItemRow;
using profile_test::LevelRow;
using profile_test::RoleRow;

// Role 1002 is owned at level 0 with a trial weight, so a trial can be offered; row 1006 allows
// five trials a day.
class ModeSelection : public MatchScreenTest {
protected:
    // The file list and the tables are filled before Load() at the end, so a new row or asset has
    // to be added above that call.
    ModeSelection() {
        files = {"Bundles/UI/Prefabs/UISelectCombatMode.template.json",
                 "Bundles/UI/Anim/Anim_Mode02Unlock.animgraph.json",
                 "Bundles/UI/Anim/Anim_Mode02UnlockGlow.animclip.json"};
        tables.Put("ferrowick_tbrole",
                   std::vector<F::Role>{RoleRow(1001),
                                        RoleRow(1002, F::RoleAcquisitionType::Default, 0, 10)});
        tables.Put(
            "ferrowick_tbgameconfig",
            std::vector<F::GameConfig>{Cfg(2003, {1001001, 1, 500, 2, 10}), Cfg(1006, {}, 5)});
        // Item 102 is the one Set() adds or removes as the brawl key, and the one the trophy
        // screen is asked to show while brawl is locked.
        tables.Put(
            "ferrowick_tbitem",
            std::vector<F::Item>{ItemRow(1, F::ItemType::Money), ItemRow(3, F::ItemType::Trophy),
                                 ItemRow(102, F::ItemType::GameMode, 1)});
        // Both languages are filled with different words, so the help panel test, which expects
        // "one" and "two", also proves that the English column is read.
        tables.Put(
            "ferrowick_tblanguage",
            std::vector<F::Language>{profile_test::LangRow("CombatMode01Desc", "一", "one"),
                                     profile_test::LangRow("CombatMode02Desc", "二", "two")});
        Load();
    }

    // The defaults describe a player who gets the trial offer in splash and finds brawl locked. A
    // case names just the fields it changes, in declaration order as designated initialisers
    // require.
    struct Profile {
        bool brawlKey = false, roleGuide = true, trialActive = false, trialRole = true,
             canShow = true;
    };

    // Writes every condition each time, including the false ones, so a case does not inherit state
    // from the one before it.
    void Set(const Profile& p) {
        auto& data = GameDataMgr::Instance();
        // AddItem takes a difference, so the held count is subtracted from the target: wanting 0
        // while holding 1 adds -1, and wanting 1 while holding 1 adds 0.
        data.AddItem(102, (p.brawlKey ? 1 : 0) - data.GetItemNum(102));
        prefs().SetInt("GuideRole", p.roleGuide ? 1 : 0);
        int role = 0, left = 0;
        data.HasTryUseRole(role, left);  // creates the record
        data.mTryUseData->TryUseRoleId = p.trialActive ? 1002 : 0;
        data.mTryUseData->TryUseSetTimeTicks = p.trialActive ? now : 0;
        // A dismissal at the current time blocks the next offer, while zero ticks leave the offer
        // open.
        data.mTryUseData->LastDismissTicks = p.canShow ? 0 : now;
        // Removing the entry before adding it back keeps a single copy however often Set() runs.
        // 1002000 stands for role 1002 at level 0.
        auto& roles = *data.MAccountData->RoleList;
        roles.erase(std::remove(roles.begin(), roles.end(), 1002000), roles.end());
        if (p.trialRole)
            roles.push_back(1002000);
    }

    // The lists are cleared after opening, so the screen's own appearance is not counted and a
    // test can compare them with exactly what its clicks caused.
    UISelectCombatMode& OpenModes(eng::AnyRef param = eng::AnyRef::Empty()) {
        auto& screen = Open<UISelectCombatMode>("UISelectCombatMode", std::move(param));
        opened.clear();
        openedParams.clear();
        closed.clear();
        return screen;
    }
};

// Each row departs from a state that yields an offer by one condition, which ties the changed
// result to that condition. Mode 1 is splash and mode 2 is brawl.
TEST_F(ModeSelection, EachModeOpensTheOfferOrItsMatchMaking) {
    struct Case {
        const char* what;
        int mode;
        Profile profile;
        const char* opens;
    };
    // The role guide holds back the splash offer but not the brawl one, as the two rows with
    // roleGuide false show. A locked brawl goes to the trophy screen even though a trial could be
    // offered, so the lock takes precedence.
    const std::vector<Case> cases{
        {"splash with every condition", 1, {}, "UITryUse"},
        {"splash before the role guide", 1, {.roleGuide = false}, "UIAutoMatch"},
        {"splash with a trial running", 1, {.trialActive = true}, "UIAutoMatch"},
        {"splash without a trial role", 1, {.trialRole = false}, "UIAutoMatch"},
        {"splash after a dismissal", 1, {.canShow = false}, "UIAutoMatch"},
        {"brawl locked", 2, {}, "UITrophy"},
        {"brawl without the role guide", 2, {.brawlKey = true, .roleGuide = false}, "UITryUse"},
        {"brawl with a trial running", 2, {.brawlKey = true, .trialActive = true}, "UIBrawlMatch"},
        {"brawl without a trial role", 2, {.brawlKey = true, .trialRole = false}, "UIBrawlMatch"},
        {"brawl after a dismissal", 2, {.brawlKey = true, .canShow = false}, "UIBrawlMatch"},
    };
    for (const auto& c : cases) {
        Set(c.profile);
        auto& screen = OpenModes();
        (c.mode == 1 ? screen.BtnMode01() : screen.BtnMode02Anim())->Click();
        // Comparing the whole list also fails if a second screen opens. ASSERT stops here because
        // the checks below read the parameters of that screen.
        ASSERT_EQ(opened, std::vector<std::string>{c.opens}) << c.what;
        // The offer appears over the selection screen, which stays open to receive the callback.
        // Match-making and the trophy screen replace it, so it must be in the closed list.
        const bool offer = std::string(c.opens) == "UITryUse";
        EXPECT_EQ(closed, offer ? std::vector<std::string>{}
                                : std::vector<std::string>{"UISelectCombatMode"})
            << c.what;
        if (offer) {
            auto* trial = LastOpened<OpenTryUseUIParams>("UITryUse");
            ASSERT_NE(trial, nullptr);
            EXPECT_EQ(trial->TryUseRoleId, 1002) << c.what;
            EXPECT_TRUE(static_cast<bool>(trial->CloseCallback)) << c.what;
        }
        if (std::string(c.opens) == "UITrophy") {
            auto* trophy = LastOpened<OpenTrophyParams>("UITrophy");
            ASSERT_NE(trophy, nullptr);
            EXPECT_EQ(trophy->PositioningItemId, 102);
            // The back type lets the trophy screen return here; it is checked for null before its
            // name is read.
            ASSERT_NE(trophy->BackUIType, nullptr);
            EXPECT_EQ(trophy->BackUIType->shortName, "UISelectCombatMode");
        }
        DestroyNow(screen);
    }
}

// The first accepted choice latches isModeSelected, and the later presses of either mode must then
// be ignored, in the same frame and after a step.
TEST_F(ModeSelection, PressesAfterTheFirstDoNothingWhileModeThreeOnlyTips) {
    // With the key owned and no trial role, both modes go straight to match-making, so no offer
    // gets in the way of the counting.
    Set({.brawlKey = true, .trialRole = false});
    auto& screen = OpenModes();
    // Mode three shows its tip without setting the latch; otherwise the brawl press that follows
    // would be swallowed.
    screen.BtnMode03()->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"暂未开放"});
    EXPECT_FALSE(screen.isModeSelected);
    screen.BtnMode02Anim()->Click();
    screen.BtnMode01()->Click();
    Step();
    screen.BtnMode02Anim()->Click();
    screen.onBtnMode01Clicked();  // the panel's start button
    EXPECT_EQ(opened, std::vector<std::string>{"UIBrawlMatch"});
    DestroyNow(screen);

    // A newly created screen starts with the latch open, so splash works again, once.
    auto& again = OpenModes();
    again.BtnMode01()->Click();
    again.BtnMode01()->Click();
    EXPECT_EQ(opened, std::vector<std::string>{"UIAutoMatch"});
}

TEST_F(ModeSelection, TheTrialCallbackLeadsToMatchMakingUnlessTheScreenIsGone) {
    Set({});
    auto& screen = OpenModes();
    screen.BtnMode01()->Click();
    auto* trial = LastOpened<OpenTryUseUIParams>("UITryUse");
    ASSERT_NE(trial, nullptr);
    // Copied because running it opens another screen and records new parameters; the copy does not
    // depend on the recorded ones staying in place.
    auto callback = trial->CloseCallback;
    callback();
    // The list was not cleared after the offer, so both openings appear in order, and the
    // selection screen closes only when the callback continues to match-making.
    EXPECT_EQ(opened, (std::vector<std::string>{"UITryUse", "UIAutoMatch"}));
    EXPECT_EQ(closed, std::vector<std::string>{"UISelectCombatMode"});

    DestroyNow(screen);
    Set({.brawlKey = true});
    auto& brawl = OpenModes();
    // The tip button inside the help panel leads to the same offer as the large brawl button.
    brawl.BtnMode02Help()->Click();
    brawl.BtnMode02Tip()->Click();
    ASSERT_NE(LastOpened<OpenTryUseUIParams>("UITryUse"), nullptr);
    auto late = LastOpened<OpenTryUseUIParams>("UITryUse")->CloseCallback;
    DestroyNow(brawl);
    opened.clear();
    closed.clear();
    // The callback outlives its screen here. It has to notice that the screen is gone and neither
    // open match-making nor report a close.
    late();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(closed.empty());
}

// The return button has two meanings: with a panel showing it closes the panel, and without one it
// leaves for the main city.
TEST_F(ModeSelection, HelpPanelsAndTheWayBack) {
    Set({.roleGuide = false});
    auto& screen = OpenModes();
    EXPECT_TRUE(screen.NegoMode2Locked()->ActiveSelf());
    EXPECT_FALSE(screen.TextMode02()->GetObject().ActiveSelf());
    screen.BtnMode01Help()->Click();
    EXPECT_FALSE(screen.NegoModeDesc()->ActiveSelf());  // nothing before the role guide
    // Brawl help opens even before the role guide, unlike splash help just above. With brawl
    // locked, the panel shows the lock hint in place of the brawl text.
    screen.BtnMode02Help()->Click();
    EXPECT_TRUE(screen.NegoModeDesc()->ActiveSelf());
    EXPECT_FALSE(screen.BtnMode01()->GetObject().ActiveSelf());
    EXPECT_TRUE(screen.NegoMode2LockedTip()->ActiveSelf());
    EXPECT_FALSE(screen.TextMode02Tip()->GetObject().ActiveSelf());
    EXPECT_FALSE(screen.BtnMode01Tip()->GetObject().ActiveSelf());
    EXPECT_EQ(screen.TextModeDesc()->Text(), "two");
    screen.BtnReturn()->Click();
    EXPECT_FALSE(screen.NegoModeDesc()->ActiveSelf());
    // The mode buttons hidden by the panel are back, and nothing has been opened yet, so the first
    // return stayed within this screen.
    EXPECT_TRUE(screen.BtnMode03()->GetObject().ActiveSelf());
    EXPECT_TRUE(opened.empty());
    screen.BtnReturn()->Click();
    EXPECT_EQ(closed, std::vector<std::string>{"UISelectCombatMode"});
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
    DestroyNow(screen);

    Set({.brawlKey = true});
    auto& owned = OpenModes();
    EXPECT_FALSE(owned.NegoMode2Locked()->ActiveSelf());
    owned.BtnMode01Help()->Click();
    EXPECT_TRUE(owned.NegoModeDesc()->ActiveSelf());
    EXPECT_TRUE(owned.BtnMode01Tip()->GetObject().ActiveSelf());
    EXPECT_FALSE(owned.BtnMode02Tip()->GetObject().ActiveSelf());
    EXPECT_EQ(owned.TextModeDesc()->Text(), "one");
    // Pressed while the splash panel is still open, so the panel must switch its content without
    // passing through the return button.
    owned.BtnMode02Help()->Click();
    EXPECT_FALSE(owned.NegoMode2LockedTip()->ActiveSelf());
    EXPECT_TRUE(owned.TextMode02Tip()->GetObject().ActiveSelf());
}

// The highlight images appear at once, but the animator stays disabled until a tenth of a second
// has passed.
TEST_F(ModeSelection, TheBrawlUnlockHighlightStartsItsAnimatorATenthLater) {
    Set({.brawlKey = true});
    auto param = std::make_shared<OpenSelectCombatModeParams>();
    param->UnlockType = GamePlayStateType::Brawl;
    auto& screen = OpenModes(eng::AnyRef::Share(param));
    ASSERT_NE(screen.BtnMode02Animator, nullptr);
    EXPECT_TRUE(screen.ImgMode02RotBg()->GetObject().ActiveSelf());
    EXPECT_TRUE(screen.ImgMode02Selected()->GetObject().ActiveSelf());
    EXPECT_FALSE(screen.BtnMode02Animator->Enabled());
    StepSeconds(0.05);
    EXPECT_FALSE(screen.BtnMode02Animator->Enabled());
    // Together with the earlier 0.05 this makes 0.15 seconds, past the 0.1 delay; the first step
    // alone was still short of it.
    StepSeconds(0.1);
    EXPECT_TRUE(screen.BtnMode02Animator->Enabled());
    DestroyNow(screen);

    // Another parameter, or a screen closed within the tenth, leaves the animator alone.
    auto other = std::make_shared<OpenSelectCombatModeParams>();
    other->UnlockType = GamePlayStateType::Combat;
    // The key is still owned from Set(), so the missing highlight comes from the parameter's mode
    // and not from a locked brawl.
    auto& plain = OpenModes(eng::AnyRef::Share(other));
    EXPECT_FALSE(plain.ImgMode02RotBg()->GetObject().ActiveSelf());
    DestroyNow(plain);
    auto& closing = OpenModes(eng::AnyRef::Share(param));
    // Taken before the screen is destroyed, so it can report null afterwards. Stepping 0.2 seconds
    // runs past the moment the delayed start was due, which must not touch the destroyed animator.
    eng::Ref<eng::Animator> animator(closing.BtnMode02Animator);
    DestroyNow(closing);
    StepSeconds(0.2);
    EXPECT_EQ(animator.Get(), nullptr);
}

}  // namespace
}  // namespace match_screen_test
