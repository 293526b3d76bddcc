/*
 * Checks the monthly sign-in calendar: how many day buttons it shows, how the strip is placed, and
 * how a claim refreshes the cells at once and again after a delay. Unlike a fixture that opens its
 * screen on construction, this one only loads the profile and registers types. A test must call
 * Month to set the record and then Open to build the tree and the screen. The screen and the tests
 * share that record through GameDataMgr, so later changes are made there and become visible at the
 * next refresh.
 */
#include "Hotfix/UI/UISignDaily/UISignDaily.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UISignDaily/UISignDailyItem.h"
#include "Hotfix/UI/Logic/register_main_city_menu_types.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::UISignDaily;
using Hotfix::UI::UISignDailyItem;
using Marrowfen::Quillory::DailySignData;
using Marrowfen::Quillory::SignDateData;
using Marrowfen::Quillory::SignState;
using profile_test::GameDataMgr;

// The calendar on a tree of its widgets over the real profile: 31 day buttons 400 apart in the
// strip's content; the month's record is set by each test.
class CalendarTest : public profile_test::ProfileTest {
public:
    CalendarTest() {
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMainCityMenuTypes(engine().Types());
    }

    // A month of `days` entries, the first `reached` of them Can.
    void Month(int days, int reached) {
        // Replaces the whole record. Month(30, 12) gives entries 0 to 11 the state Can and entries
        // 12 to 29 the state None; tests needing another state overwrite it afterwards.
        DailySignData month;
        // The list has to be created before the loop can write through it.
        month.DataList.emplace();
        for (int i = 0; i < days; ++i) {
            SignDateData e;
            e.State = i < reached ? SignState::Can : SignState::None;
            e.Index = i;
            month.DataList->push_back(e);
        }
        GameDataMgr::Instance().mDailySignData = month;
    }

    template <class T>
    eng::GameObject& Widget(eng::GameObject& parent, const std::string& name) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        o.AddComponent<eng::ui::RectBox>();
        if constexpr (std::is_same_v<T, eng::ui::Button>)
            o.AddComponent<eng::ui::Image>();
        o.AddComponent<T>();
        return o;
    }

    // Builds a new tree on each call, so a test that opens several screens destroys the previous
    // one first. The month must already be set, because OpenUI runs before this returns.
    UISignDaily& Open() {
        eng::GameObject& root = world().CreateObject("UISignDaily");
        root.SetActive(false);
        eng::GameObject& scroll = Widget<eng::ui::ScrollView>(root, "ScrollDaily");
        eng::GameObject& viewport = world().CreateObject("Viewport", &scroll.GetTransform());
        eng::GameObject& content = world().CreateObject("NegoContent", &viewport.GetTransform());
        // The width 1000 and x = 5 are starting values the screen is expected to replace, while
        // the height 440 and y = 7 must survive. Distinct numbers make both visible in the strip
        // test.
        eng::ui::BoxOf(content).SetSizeDelta({1000.f, 440.f});
        eng::ui::BoxOf(content).SetAnchoredPosition({5.f, 7.f});
        // There are 31 buttons whatever the month's length; hiding the surplus is the screen's
        // job.
        for (int k = 1; k <= 31; ++k) {
            eng::GameObject& day = Widget<eng::ui::Button>(content, fmt::format("Nego{:02}", k));
            auto& cell = day.AddComponent<UISignDailyItem>();
            cell.AnimRoot =
                eng::Ref<eng::GameObject>(&world().CreateObject("AnimRoot", &day.GetTransform()));
            cell.TextTip = eng::Ref<eng::ui::Label>(
                Widget<eng::ui::Label>(day, "TextTip").GetComponent<eng::ui::Label>());
        }
        Widget<eng::ui::Label>(root, "TextSignedNum");
        Widget<eng::ui::Label>(root, "TextUpdateTip");
        Widget<eng::ui::Button>(root, "BtnReturn");
        // The screen component comes after its widgets, so the complete tree is there when OpenUI
        // runs.
        auto& screen = root.AddComponent<UISignDaily>();
        screen.OpenUI(eng::AnyRef::Empty());
        return screen;
    }

    // Adds one per active button. ActiveSelf reads the button's own flag, so an inactive parent
    // doesn't change the count.
    static int Shown(const UISignDaily& s) {
        int n = 0;
        for (eng::ui::Button* b : s.mButtonList)
            n += b->GetObject().ActiveSelf();
        return n;
    }
};

TEST_F(CalendarTest, ShortMonthsHideTheirLastButtons) {
    for (int days : {31, 30, 28}) {
        Month(days, 1);
        UISignDaily& s = Open();
        EXPECT_EQ(Shown(s), days);
        // Index 30 is day 31. For a 31-day month the left side is false and the check passes by
        // itself; for 30 and 28 days the last button must be hidden.
        EXPECT_FALSE(days < 31 && s.mButtonList[30]->GetObject().ActiveSelf());
        eng::Destroy(s.GetObject());
        // Advances the world after the destruction before the next month is set and opened.
        Step();
    }
}

TEST_F(CalendarTest, TheStripIsSizedAndPlacedOnceFromTheReachedDays) {
    Month(30, 12);
    UISignDaily& s = Open();
    // With 30 days and 12 reached, the width goes from 1000 to 11700 and x from 5 to -3200; the
    // height and y keep their starting values.
    EXPECT_EQ(s.mContent->SizeDelta(), glm::vec2(11700.f, 440.f));
    EXPECT_EQ(s.mContent->AnchoredPosition(), glm::vec2(-3200.f, 7.f));
    EXPECT_EQ(s.mTextSignedNum->Text(), GameDataMgr::Instance().GetCurLanguageText("每 日 签 到"));
    // Stands in for the user scrolling the strip. A later UpdateView must not pull it back to
    // -3200.
    s.mContent->SetAnchoredPosition({0.f, 7.f});
    s.UpdateView();
    EXPECT_EQ(s.mContent->AnchoredPosition(), glm::vec2(0.f, 7.f)) << "once per opening";
}

TEST_F(CalendarTest, AFinishedDayShrinksAndAClaimRefreshesAtOnceAndHalfASecondLater) {
    // Together with the next statement this gives three cases: day 1 can be claimed, day 2 is
    // finished and day 3 isn't reached.
    Month(31, 2);
    (*GameDataMgr::Instance().mDailySignData->DataList)[1].State = SignState::Finished;
    UISignDaily& s = Open();
    auto* finished = s.mButtonList[1]->GetObject().GetComponent<UISignDailyItem>();
    EXPECT_FLOAT_EQ(finished->AnimRoot.Get()->GetTransform().LocalScale().x, 0.6f);
    tips.clear();
    s.mButtonList[2]->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"天数未达到"});
    s.mButtonList[1]->Click();
    // The earlier tip is still in the list, so only the newest one is compared.
    EXPECT_EQ(tips.back(), "已经签到");
    auto* first = s.mButtonList[0]->GetObject().GetComponent<UISignDailyItem>();
    s.mButtonList[0]->Click();
    ASSERT_TRUE(first->SignDate);
    EXPECT_EQ(first->SignDate->State, SignState::Again) << "refreshed at once";
    // A change behind the screen's back shows after the half-second refresh.
    (*GameDataMgr::Instance().mDailySignData->DataList)[0].Text = "later";
    // At 0.3 seconds the half-second refresh is still pending; the second step reaches 0.6 seconds
    // and passes it. The text had to change after the click, or the immediate refresh would have
    // shown it already.
    StepSeconds(0.3);
    EXPECT_NE(first->TextTip.Get()->Text(), "later");
    StepSeconds(0.3);
    EXPECT_EQ(first->TextTip.Get()->Text(), "later");
}

TEST_F(CalendarTest, TheDelayedRefreshOfADestroyedScreenDoesNothing) {
    Month(31, 1);
    UISignDaily& s = Open();
    // Started directly, without a claim. Forget lets it run without being awaited, so it's still
    // waiting when the screen is destroyed.
    s.UpdateViewAsync(0.5).Forget();
    eng::Destroy(s.GetObject());
    // One second outlasts the 0.5-second delay, so the refresh comes due after the screen is gone.
    // Reaching the end is the result; s must not be used from here on.
    StepSeconds(1.0);
    SUCCEED();
}

}  // namespace
