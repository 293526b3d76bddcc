/*
 * Opens the role pop-up and the role story from their shipped templates and follows what they
 * send: tips, avatar requests, close messages and the role they deploy. The shared fixture records
 * those messages and, with manageScreens set, closes and destroys screens in answer to them. The
 * pop-up tests also watch the canvas plane distance, which is lowered while a gained role is shown
 * and put back on closing. Since a close destroys the screen, tests that go on past it hold an
 * eng::Ref instead of a plain reference.
 */
#include "Hotfix/UI/UIObtainRole/UIObtainRole.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UIObtainRole/OpenObtainRoleParams.h"
#include "Hotfix/UI/UIRoleStory/UIRoleStory.h"
#include "engine/core/world.h"
#include "engine/fx/named_messages.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/UI/Logic/UIRole/RoleScreensFixture.h"

namespace {

using Hotfix::UI::OpenObtainRoleParams;
using Hotfix::UI::UIObtainRole;
using Hotfix::UI::UIRoleStory;
using role_test::RoleScreensTest;

// Wraps the record the pop-up expects. It carries the role's item id, such as 1002, not a role
// level id such as 1002001.
eng::AnyRef Gained(int itemId) {
    OpenObtainRoleParams p;
    p.ItemId = itemId;
    return eng::AnyRef::Make<OpenObtainRoleParams>(p);
}

class ObtainRoleTest : public RoleScreensTest {
protected:
    // The pop-up under a canvas of plane distance 100, as the popup canvas would hold it.
    UIObtainRole& OpenPopup(eng::AnyRef param) {
        // Two frames in place of the default six, so little of the half-second close delay can
        // pass before a test clicks.
        UIObtainRole& popup = Open<UIObtainRole>("UIObtainRole", std::move(param), 2);
        return popup;
    }
    // The canvas is made before the first Open, which then uses it instead of making its own. The
    // distance of 100 is the value the restore checks expect.
    void SetUp() override {
        manageScreens = true;
        eng::GameObject& made = world().CreateObject("UIPopupCanvas");
        made.AddComponent<eng::ui::Canvas>().SetPlaneDistance(100.f);
        canvas = eng::Ref<eng::GameObject>(&made);
    }
    float PlaneDistance() { return canvas.Get()->GetComponent<eng::ui::Canvas>()->PlaneDistance(); }
    std::string Lang(const std::string& key) { return Data().GetCurLanguageText(key); }
};

TEST_F(ObtainRoleTest, AGainedRoleDebutsAndThePopupClosesHalfASecondLater) {
    Account().RoleList = {1001001, 1002001};  // the profile has unlocked it by now
    eng::Ref<UIObtainRole> popup(&OpenPopup(Gained(1002)));
    EXPECT_TRUE(popup.Get()->mBtnDebut->GetObject().ActiveSelf());
    EXPECT_EQ(popup.Get()->mTextTitle->Text(), Lang("获得角色"));
    EXPECT_EQ(popup.Get()->mTextDebut->Text(), Lang("立即使用"));
    EXPECT_EQ(popup.Get()->mTextRoleName->Text(), Lang("RoleName1002"));
    EXPECT_EQ(shownRoles, std::vector<int>{1002});
    // Down from the canvas's 100 while the role is on show.
    EXPECT_FLOAT_EQ(PlaneDistance(), 9.f);
    tips.clear();
    popup.Get()->mBtnDebut->Click();
    EXPECT_EQ(Account().SelectedRoleLevelId, 1002001);
    EXPECT_EQ(tips, std::vector<std::string>{"登场成功"});
    // Two steps straddle the half-second delay: at 0.3 s nothing has closed, at 0.6 s it has.
    StepSeconds(0.3);
    EXPECT_TRUE(closed.empty());
    StepSeconds(0.3);
    EXPECT_EQ(closed, std::vector<std::string>{"UIObtainRole"});
    // Destruction is carried out by later frames, so the reference is tested only after stepping.
    Step(2);
    EXPECT_FALSE(popup) << "closed, then destroyed";
}

TEST_F(ObtainRoleTest, ADeployedRoleTipsAndAnOwnedHigherRoleChangesNothingBothStillClose) {
    Account().RoleList = {1001001, 1002003};
    Account().SelectedRoleLevelId = 1001001;
    // A null tip means the tip is not checked for that case. Both cases expect the deployed role
    // to stay 1001001.
    const struct {
        int item;
        const char* tip;
        int deployed;
    } cases[] = {{1001, "已登场", 1001001}, {1002, nullptr, 1001001}};
    for (const auto& c : cases) {
        tips.clear();
        closed.clear();
        UIObtainRole& popup = OpenPopup(Gained(c.item));
        popup.mBtnDebut->Click();
        if (c.tip != nullptr) {
            EXPECT_EQ(tips, std::vector<std::string>{c.tip}) << c.item;
        }
        EXPECT_EQ(Account().SelectedRoleLevelId, c.deployed) << c.item;
        // The account owns 1002 at level 3, and gaining the role again must not set it back to
        // level 1.
        EXPECT_EQ((*Account().RoleList)[1], 1002003) << c.item;
        StepSeconds(0.6);
        EXPECT_EQ(closed, std::vector<std::string>{"UIObtainRole"}) << c.item;
        // The same canvas serves both passes, so a distance left at 9 by the first would carry
        // over into the second.
        EXPECT_FLOAT_EQ(PlaneDistance(), 100.f) << "restored";
    }
}

TEST_F(ObtainRoleTest, ClosingBeforeTheDelayLeavesTheDelayedCloseUnrunAndCloseDestroysOnce) {
    Account().RoleList = {1001001, 1002001};
    eng::Ref<UIObtainRole> popup(&OpenPopup(Gained(1002)));
    popup.Get()->mBtnDebut->Click();
    popup.Get()->mBtnClose->Click();
    // The pop-up is only marked for destruction so far, so it can still be called. The second
    // close must send no further message.
    popup.Get()->onBtnCloseClicked();
    EXPECT_EQ(closed, std::vector<std::string>{"UIObtainRole"});
    // Runs well past the half second: the delayed close from the debut click would add a second
    // entry if it still ran.
    StepSeconds(1.0);
    EXPECT_EQ(closed, std::vector<std::string>{"UIObtainRole"});
    EXPECT_FALSE(popup);
}

TEST_F(ObtainRoleTest, WithoutItsRecordOnlyTheShadowIsSwitchedOn) {
    UIObtainRole& popup = OpenPopup(eng::AnyRef::Empty());
    // The shadow is requested even without a record. The role, the name and the plane distance are
    // left as they were.
    EXPECT_EQ(shadows, std::vector<bool>{true});
    EXPECT_TRUE(shownRoles.empty());
    EXPECT_FLOAT_EQ(PlaneDistance(), 100.f);
    EXPECT_EQ(popup.mTextRoleName->Text(), "");
}

TEST_F(ObtainRoleTest, TheHideEventClosesAndShowsTheDeployedRole) {
    Account().RoleList = {1001001, 1002001};
    UIObtainRole& popup = OpenPopup(Gained(1002));
    // Drops the entry for 1002 made on opening, so what follows comes from the hide event alone.
    shownRoles.clear();
    EXPECT_EQ(eng::SendNamedMessage(popup.GetObject(), "OnHideAnimOver", ""), 1);
    EXPECT_EQ(closed, std::vector<std::string>{"UIObtainRole"});
    // The pop-up showed 1002 but nothing was deployed from it, so the avatar returns to the
    // account's selected role, 1001.
    EXPECT_EQ(shownRoles, std::vector<int>{1001});
}

TEST_F(ObtainRoleTest, TheStoryShowsTheRolesNameDescriptionAndBust) {
    const auto* role = Data().GetRoleConfig(1001);
    ASSERT_NE(role, nullptr);
    UIRoleStory& story = Open<UIRoleStory>(
        "UIRoleStory",
        eng::AnyRef::Share(std::shared_ptr<cfg::Ferrowick::Role>(
            const_cast<cfg::Ferrowick::Role*>(role), [](cfg::Ferrowick::Role*) {})),
        10);
    EXPECT_EQ(story.mTextRoleName->Text(), Lang("RoleName1001"));
    EXPECT_EQ(story.mTextRoleDesc->Text(), Lang("RoleDesc1001"));
    EXPECT_TRUE(story.mImgBust->GetObject().ActiveSelf());
    EXPECT_NE(story.mImgBust->GetSprite(), nullptr);
    story.mBtnClose->Click();
    EXPECT_EQ(closed, std::vector<std::string>{"UIRoleStory"});
}

TEST_F(ObtainRoleTest, AStoryWithoutItsRoleLogsAndClosesItself) {
    // The returned reference is ignored on purpose: the screen closes itself and may be destroyed
    // before Open returns.
    Open<UIRoleStory>("UIRoleStory", eng::AnyRef::Empty());
    EXPECT_EQ(closed, std::vector<std::string>{"UIRoleStory"});
    EXPECT_EQ(CountLogs(eng::LogType::Error, "UIRoleStory:"), 1);
}

}  // namespace
