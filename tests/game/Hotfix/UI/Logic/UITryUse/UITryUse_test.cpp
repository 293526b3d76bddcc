/*
 * Opens the trial-role popup with an offer from the profile and checks its texts, its buttons and
 * the result of the advert. The offer's callback counts its runs, and the rule behind most tests
 * is that one popup calls back at most once, whether it ends by the close button or by a
 * successful advert. The advert's answer is passed straight to OnAdLookOver, so the order of
 * answer and close can be chosen freely.
 */
#include "Hotfix/UI/UITryUse/UITryUse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/UI/Logic/UITryUse/OpenTryUseUIParams.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/UI/Logic/UIRole/RoleScreensFixture.h"

namespace {

using Hotfix::UI::OpenTryUseUIParams;
using Hotfix::UI::UITryUse;
using role_test::RoleScreensTest;

class TryUseTest : public RoleScreensTest {
protected:
    // The offer the profile makes (it keeps the role pending) with a counting callback.
    UITryUse& OpenOffer() {
        OpenTryUseUIParams p;
        p.TryUseRoleId = Data().GetTryUseRoleId();
        EXPECT_GT(p.TryUseRoleId, 0);
        // Kept for the tests, which compare the shown role and the trial level with it.
        offered = p.TryUseRoleId;
        p.CloseCallback = [this] { ++callbacks; };
        return Open<UITryUse>("UITryUse", eng::AnyRef::Make<OpenTryUseUIParams>(p), 3);
    }
    std::string Lang(const std::string& key) { return Data().GetCurLanguageText(key); }
    int callbacks = 0;
    int offered = 0;
};

TEST_F(TryUseTest, OpeningShowsTheOfferedRoleAndItsTexts) {
    UITryUse& popup = OpenOffer();
    EXPECT_EQ(popup.mTextRoleName->Text(), Lang("RoleName" + std::to_string(offered)));
    EXPECT_EQ(popup.mTextTryUse->Text(), Lang("立即试用"));
    EXPECT_EQ(popup.mTextTip1->Text(), Lang("购买角色文本1"));
    EXPECT_EQ(popup.mTextTip2->Text(), Lang("购买角色文本2"));
    EXPECT_TRUE(popup.mBtnTryUse->GetObject().ActiveSelf());
    EXPECT_FALSE(popup.mBtnUnlock->GetObject().ActiveSelf());
    EXPECT_EQ(shownRoles, std::vector<int>{offered});
    EXPECT_EQ(shadows, std::vector<bool>{true});
}

TEST_F(TryUseTest, CloseAFailedAdvertThenCloseAndSuccessEachCallBackOnce) {
    {
        UITryUse& popup = OpenOffer();
        popup.mBtnClose->Click();
        // The popup still exists after the first click, so the second one shows that the callback
        // is guarded against repetition.
        popup.mBtnClose->Click();
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(closed, std::vector<std::string>{"UITryUse"});
    }
    {
        // Both blocks share the counter, so it starts again from zero.
        callbacks = 0;
        UITryUse& popup = OpenOffer();
        popup.OnAdLookOver(false);
        EXPECT_EQ(tips, std::vector<std::string>{"广告播放失败"});
        EXPECT_EQ(callbacks, 0) << "a failed advert alone never calls back";
        EXPECT_TRUE(popup.GetObject().ActiveSelf());
        popup.mBtnClose->Click();
        EXPECT_EQ(callbacks, 1);
    }
}

TEST_F(TryUseTest, ASuccessfulAdvertMakesTheTrialAndTheAvatarShowsTheDeployedRoleAfter) {
    UITryUse& popup = OpenOffer();
    // Opening already showed the offered role; clearing leaves only what the close shows.
    shownRoles.clear();
    popup.OnAdLookOver(true);
    EXPECT_EQ(callbacks, 1);
    // The trial uses the role's first level: role 1005, for example, would give 1005001.
    EXPECT_EQ(Data().GetCombatRoleLevelId(), offered * 1000 + 1);
    EXPECT_TRUE(engine().Prefs().HasKey("S_TRYUSE"));
    // The manager's close: the deployed role again, then the shadow off.
    popup.CloseUI(eng::AnyRef::Empty());
    EXPECT_EQ(shownRoles, std::vector<int>{1001});
    EXPECT_EQ(shadows.back(), false);
    // A late second success must not call back again.
    popup.OnAdLookOver(true);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(TryUseTest, WithTheAdFreeItemTheTrialCompletesAtOnce) {
    // Item 5 lets the click skip the advert, so no answer is passed in here.
    Data().AddItem(5, 1);
    UITryUse& popup = OpenOffer();
    popup.mBtnTryUse->Click();
    Step(3);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(Data().GetCombatRoleLevelId(), offered * 1000 + 1);
}

TEST_F(TryUseTest, AnAdvertAnsweredAfterTheCloseGivesNoTrialAndNoSecondCallback) {
    UITryUse& popup = OpenOffer();
    popup.mBtnClose->Click();
    ASSERT_EQ(callbacks, 1);
    // Taken after the close, so that any change can only come from the late answer.
    const int before = Data().GetCombatRoleLevelId();
    popup.OnAdLookOver(true);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(Data().GetCombatRoleLevelId(), before);
}

TEST_F(TryUseTest, WithoutItsRecordThePopupLogsAndClosesItself) {
    Open<UITryUse>("UITryUse", eng::AnyRef::Empty());
    EXPECT_EQ(closed, std::vector<std::string>{"UITryUse"});
    EXPECT_EQ(CountLogs(eng::LogType::Error, "UITryUse:"), 1);
}

}  // namespace
