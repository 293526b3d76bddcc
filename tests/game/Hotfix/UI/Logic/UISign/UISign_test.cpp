/*
 * Checks the seven-day sign-in screen by clicking its day buttons and reading back the profile
 * state, the widgets and the recorded tips. The fixture constructor fills the config tables, loads
 * the profile, builds the widget tree by name and opens the screen, so a test starts with an
 * opened screen on its first day. A test then clicks, moves the clock or writes straight into
 * mSevenSignData; after a direct write or a clock change it calls updateSignReward to redraw. Day
 * 3 takes a separate path, because its button carries role widgets instead of a UISignItem.
 */
#include "Hotfix/UI/UISign/UISign.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UISign/UISignItem.h"
#include "Hotfix/UI/Logic/register_main_city_menu_types.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::UISign;
using Hotfix::UI::UISignItem;
using Marrowfen::Quillory::SignState;
using profile_test::GameDataMgr;
namespace F = profile_test::F;

// Starts from a Blank row and sets just the four fields these tests depend on. The reward is an
// item id with its count.
F::Sign SignRow(int id, int item, int num) {
    auto row = profile_test::Blank<F::Sign>();
    row.Id = id;
    row.SignType = 1;
    row.RewardId = item;
    row.RewardNum = num;
    return row;
}

// The seven-day screen on a tree of its widgets over the real profile at a fixed clock: seven
// rows (money, day 3 the role 1002), the day buttons on one parent with the marker.
class SignTest : public profile_test::ProfileTest {
public:
    // The order matters: tables are put before Load, component types are registered before the
    // tree uses them, and the widgets exist before the screen component is added and opened.
    SignTest() {
        std::vector<F::Sign> rows;
        // Ids run from 100 to 106 and counts from 10 to 16, so a displayed count identifies its
        // entry: entry 3 shows 13. Entry 2, which is day 3, rewards role item 1002.
        for (int i = 0; i < 7; ++i)
            rows.push_back(SignRow(100 + i, i == 2 ? 1002 : 1, 10 + i));
        tables.Put("ferrowick_tbsign", rows);
        std::vector<F::Language> texts;
        // The key also serves as the text, so a label can be compared directly with the literal
        // key.
        for (const char* key : {"补签", "再次领取", "已领取"})
            texts.push_back(profile_test::LangRow(key, key, key));
        tables.Put("ferrowick_tblanguage", texts);
        auto items = std::vector<F::Item>{profile_test::ItemRow(1, F::ItemType::Money),
                                          profile_test::ItemRow(1002, F::ItemType::Role)};
        tables.Put("ferrowick_tbitem", items);
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMainCityMenuTypes(engine().Types());
        eng::GameObject& root = world().CreateObject("UISign");
        // The root stays inactive while its children are made and their references are still
        // unset.
        root.SetActive(false);
        for (int k = 1; k <= 7; ++k) {
            eng::GameObject& day = Widget<eng::ui::Button>(root, fmt::format("Nego{:02}", k));
            // Buttons stand at x = 100, 200 and so on up to 700. As no two share a position,
            // comparing the marker with Day(k) identifies exactly one day.
            eng::ui::BoxOf(day).SetAnchoredPosition({100.f * k, 0.f});
            // The role day gets its own icon, name and mark widgets, then skips the cell setup
            // below. That leaves six cells for seven days.
            if (k == 3) {
                for (const char* n : {"ImgRoleIcon", "ImgRoleShadow", "ImgeRoleShow"})
                    Widget<eng::ui::Image>(day, n);
                Widget<eng::ui::Label>(day, "TextRoleName");
                Widget<eng::ui::Image>(day, "Nego07AllOk_2").SetActive(false);
                continue;
            }
            // The cell's references are wired by hand here, since this tree is made in code and
            // not from a template.
            auto& cell = day.AddComponent<UISignItem>();
            cell.ImgIcon = eng::Ref<eng::ui::Image>(
                Widget<eng::ui::Image>(day, "ImgIcon").GetComponent<eng::ui::Image>());
            cell.TextNum = eng::Ref<eng::ui::Label>(
                Widget<eng::ui::Label>(day, "TextNum").GetComponent<eng::ui::Label>());
            cell.TextTip = eng::Ref<eng::ui::Label>(
                Widget<eng::ui::Label>(day, "TextTip").GetComponent<eng::ui::Label>());
            cell.LookAd = eng::Ref<eng::GameObject>(&Widget<eng::ui::Image>(day, "LookAd"));
            cell.AllOk = eng::Ref<eng::GameObject>(&Widget<eng::ui::Image>(day, "AllOk"));
        }
        Widget<eng::ui::Image>(root, "ImgCurDay");
        Widget<eng::ui::Label>(root, "TextDailyTip");
        Widget<eng::ui::Label>(root, "TextUpdateTip");
        Widget<eng::ui::Button>(root, "BtnReturn");
        screen = &root.AddComponent<UISign>();
        screen->OpenUI(eng::AnyRef::Empty());
    }

    // The RectBox goes on first because the tests position and read widgets through it. A Button
    // also receives an Image before the Button component itself.
    template <class T>
    eng::GameObject& Widget(eng::GameObject& parent, const std::string& name) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        o.AddComponent<eng::ui::RectBox>();
        if constexpr (std::is_same_v<T, eng::ui::Button>)
            o.AddComponent<eng::ui::Image>();
        o.AddComponent<T>();
        return o;
    }

    glm::vec2 Marker() const {
        return screen->mImgCurDay->GetComponent<eng::ui::RectBox>()->AnchoredPosition();
    }
    // Takes a day number from 1 to 7, while mNego counts from 0.
    glm::vec2 Day(int k) const {
        return screen->mNego[k - 1]
            ->GetObject()
            .GetComponent<eng::ui::RectBox>()
            ->AnchoredPosition();
    }
    // Takes a zero-based entry, unlike Day: State(0) belongs to the button that Day(1) locates.
    SignState State(int entry) const {
        return (*GameDataMgr::Instance().mSevenSignData->DataList)[entry].State;
    }

    // Points at the component on the root object, which the world holds; the fixture doesn't
    // delete it.
    UISign* screen = nullptr;
};

TEST_F(SignTest, TheSixCellsShowEntriesZeroOneAndThreeToSixAndTheMarkerStartsOnDayOne) {
    ASSERT_EQ(screen->mSignItemList.size(), 6u);
    // The jump from 1 to 3 is the role day. List position 2 therefore holds entry 3, whose count
    // is 10 + 3 = 13.
    const int expected[] = {0, 1, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(screen->mSignItemList[i]->SignDate) << i;
        EXPECT_EQ(screen->mSignItemList[i]->SignDate->Index, expected[i]);
    }
    EXPECT_EQ(screen->mSignItemList[2]->TextNum.Get()->Text(), "13");
    EXPECT_EQ(Marker(), Day(1));
    tips.clear();
    // Day 2 isn't reached at the starting clock, so the click yields only a tip. Tips are cleared
    // first because the whole list is compared.
    screen->mNego[1]->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"天数未达到"});
}

TEST_F(SignTest, AClaimedDayShowsTheAdvertBadgeAndClaimAgainLabel) {
    UISignItem* day1 = screen->mSignItemList[0];
    EXPECT_FALSE(day1->LookAd.Get()->ActiveSelf());
    // The first claim moves the entry to Again, not to a finished state: the badge and the
    // claim-again label appear while AllOk stays hidden.
    screen->mNego[0]->Click();
    EXPECT_EQ(State(0), SignState::Again);
    EXPECT_TRUE(day1->LookAd.Get()->ActiveSelf());
    EXPECT_EQ(day1->TextTip.Get()->Text(), "再次领取");
    EXPECT_FALSE(day1->AllOk.Get()->ActiveSelf());
}

TEST_F(SignTest, TheRoleDayIsClaimedOnceWithoutAnAdvertAndThenShowsItsMark) {
    auto& track = *GameDataMgr::Instance().mSevenSignData->DataList;
    // Writing the state directly makes day 3 claimable without moving the clock. The screen
    // doesn't show it until updateSignReward runs.
    track[2].State = SignState::Retroactive;
    screen->updateSignReward();
    EXPECT_TRUE(screen->mImgRoleIcon->Enabled());
    // RoleName1002 isn't among the language keys put above, so the expected text comes from the
    // same lookup instead of a literal.
    EXPECT_EQ(screen->mTextRoleName->Text(),
              GameDataMgr::Instance().GetCurLanguageText("RoleName1002"));
    screen->mNego[2]->Click();
    EXPECT_EQ(State(2), SignState::Again);
    EXPECT_TRUE(screen->mNego07AllOk_2->ActiveSelf());
    EXPECT_FALSE(screen->mImgRoleIcon->Enabled());
    EXPECT_FALSE(screen->mImgRoleShadow->Enabled());
    tips.clear();
    // On the role day Again is the end: a second click leaves the state alone and only reports
    // that the day is already signed.
    screen->mNego[2]->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"已经签到"});
    EXPECT_EQ(State(2), SignState::Again);
}

TEST_F(SignTest, TheMarkerStandsOnTheRolePanelOnTheThirdSignDayAndOnDaySevenFromTheSeventh) {
    screen->mNego[0]->Click();
    // The clock counts 10,000,000 units per second, so this adds two days. One claimed day plus
    // two gives day 3, whose button has no UISignItem.
    now += 2LL * 24 * 3600 * 10000000LL;
    screen->updateSignReward();
    EXPECT_EQ(Marker(), Day(3));
    // Twelve days have now passed since the first claim, which is beyond the last button; the
    // marker is held at day 7.
    now += 10LL * 24 * 3600 * 10000000LL;
    screen->updateSignReward();
    EXPECT_EQ(Marker(), Day(7));
}

TEST_F(SignTest, WithoutASevenDayRecordTheScreenStaysEmpty) {
    GameDataMgr::Instance().mSevenSignData.reset();
    // The cell still holds the entry from opening. Clearing it lets the check below show that the
    // update doesn't fill it again without a record.
    screen->mSignItemList[0]->SignDate.reset();
    EXPECT_NO_THROW(screen->updateSignReward());
    EXPECT_FALSE(screen->mSignItemList[0]->SignDate);
    EXPECT_NO_THROW(screen->mNego[0]->Click());
    // Day 3 is clicked as well as day 1 because the role day is handled apart from the ordinary
    // cells.
    EXPECT_NO_THROW(screen->mNego[2]->Click());
}

TEST_F(SignTest, DestructionRemovesExactlyTheEightHandlers) {
    // Counts are taken first and compared with one less, so the test would also notice if the
    // screen removed handlers that others had added.
    std::vector<int> before;
    for (eng::ui::Button* b : screen->mNego)
        before.push_back(b->OnClick().Count());
    const int ret = screen->mBtnReturn->OnClick().Count();
    // Called directly instead of destroying the object, so the buttons and the screen can still be
    // read afterwards.
    screen->OnDestroyed();
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(screen->mNego[k]->OnClick().Count(), before[k] - 1) << k;
    EXPECT_EQ(screen->mBtnReturn->OnClick().Count(), ret - 1);
    EXPECT_TRUE(screen->mSignItemList.empty());
}

}  // namespace
