/*
 * Opens the shipped role screen on hand-set accounts and checks its list, its detail panel and the
 * buttons that change or leave it. A test sets RoleList, and where needed items or skins, before
 * opening, because the list is sorted and the selection made during the open. Clicks and
 * OnRoleDebut messages then drive level-ups, debuts and list rebuilds, with frames stepped for
 * builds to finish. In a role level id the last two digits are the level: 1002000 is role 1002 not
 * yet unlocked, 1002001 the same role at level 1.
 */
#include "Hotfix/UI/UIRole/UIRole.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRoleLevel.h"
#include "Hotfix/UI/Logic/UIRole/OpenRoleUIParams.h"
#include "Hotfix/UI/Logic/UIRole/UIRoleListItem.h"
#include "Hotfix/UI/Logic/UISkin/OpenUISkinParams.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/UI/Logic/UIRole/RoleScreensFixture.h"

namespace {

using Hotfix::UI::OpenRoleUIParams;
using Hotfix::UI::OpenUISkinParams;
using Hotfix::UI::UIRole;
using Hotfix::UI::UIRoleListItem;
using role_test::RoleScreensTest;
namespace Ev = role_test::Ev;

// Either field can name the role to show. Tests pass -1 as the index when the level id should
// decide, and 0 as the level id when the index should.
eng::AnyRef Params(int index, int roleLevelId) {
    OpenRoleUIParams p;
    p.ShowRoleIndex = index;
    p.ShowRoleLevelId = roleLevelId;
    return eng::AnyRef::Make<OpenRoleUIParams>(p);
}

// Looks only at the object's own switch, not at its parents. A missing component counts as not
// shown.
bool Shown(const eng::Component* c) {
    return c != nullptr && c->GetObject().ActiveSelf();
}
// The same rule for a referenced object; an empty reference counts as not shown.
bool Shown(const eng::Ref<eng::GameObject>& o) {
    return o.Get() != nullptr && o.Get()->ActiveSelf();
}

class RoleScreenTest : public RoleScreensTest {
protected:
    UIRole& OpenRole(eng::AnyRef param = eng::AnyRef::Empty()) {
        return Open<UIRole>("UIRole", std::move(param));
    }
    // Ids in the order of the screen's own row list, which is the sorted order.
    static std::vector<int> RowIds(const UIRole& screen) {
        std::vector<int> ids;
        for (const UIRoleListItem* row : screen._mCurRoleList)
            ids.push_back(row->MRoleLevelId);
        return ids;
    }
    // Counts switched-on children of the list's container, so a row left over from an earlier
    // build would show up here even if the screen no longer lists it.
    static int ActiveRows(const UIRole& screen) {
        int n = 0;
        for (eng::Transform* child : screen.mNegoRoleList->GetTransform().Children())
            n += child->GetObject().ActiveSelf();
        return n;
    }
    // An unknown id records a failure and then returns the first row, so the test can run on; the
    // list must not be empty.
    static UIRoleListItem& Row(UIRole& screen, int roleLevelId) {
        for (UIRoleListItem* row : screen._mCurRoleList)
            if (row->MRoleLevelId == roleLevelId)
                return *row;
        ADD_FAILURE() << "no row " << roleLevelId;
        return *screen._mCurRoleList.front();
    }
};

TEST_F(RoleScreenTest, OpeningListsOwnedRolesFirstSkipsUnknownIdsAndSelectsTheDeployedRole) {
    auto& roles = *Account().RoleList;
    // A level-0 role ahead of the owned one, and an id without a row in between.
    roles = {1003000, 9999999, 1001001, 1002000};
    Account().SelectedRoleLevelId = 1001001;
    UIRole& screen = OpenRole();
    // Owned roles move ahead of level-0 ones, and within the two groups the account's order stays:
    // 1003000 remains before 1002000.
    EXPECT_EQ(RowIds(screen), (std::vector<int>{1001001, 1003000, 1002000}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen._mCurRoleList[i]->_mIndex, i);
    // The profile keeps the new order.
    EXPECT_EQ(roles, (std::vector<int>{1001001, 1003000, 9999999, 1002000}));
    EXPECT_EQ(screen._mCurShowRoleLevelId, 1001001);
    EXPECT_TRUE(Shown(screen._mCurRoleList[0]->MSelected));
    EXPECT_FALSE(Shown(screen._mCurRoleList[1]->MSelected));
    EXPECT_EQ(screen.mTextLevel->Text(), "Lv.1");
    EXPECT_EQ(screen.mTextHp->Text(), "1000");
    EXPECT_EQ(screen.mTextAtk->Text(), "330");
    EXPECT_EQ(screen.mTextMoveSpeed->Text(), "4.8");
    // No pieces are held of the 5 the next level needs, and that level costs 200.
    EXPECT_EQ(screen.mTextPieceNum->Text(), "0/5");
    EXPECT_EQ(screen.mTextCostMoney->Text(), "200");
    // The deployed role's debut is hidden; the deployed button says so.
    EXPECT_FALSE(Shown(screen.mBtnDebut));
    screen.mBtnDeployed->Click();
    EXPECT_EQ(tips.back(), "已登场");
    EXPECT_EQ(shownRoles.back(), 1001);
}

TEST_F(RoleScreenTest, TheRequestedRoleLevelIsSelectedWhereverTheSortPutItAndTheFirstRowOtherwise) {
    Account().RoleList = {1002000, 1003000, 1001001};
    {
        // The account order puts 1003000 second, at index 1. Sorting brings 1001001 to the front
        // and moves it to index 2, so the selection must be made after the sort.
        UIRole& screen = OpenRole(Params(-1, 1003000));
        EXPECT_EQ(screen._mCurShowRoleLevelId, 1003000);
        EXPECT_EQ(screen._mCurShowRoleIndex, 2);
        // At level 0 the panel says "not unlocked" in place of a level number.
        EXPECT_EQ(screen.mTextLevel->Text(), "未解锁");
        Close(screen);
    }
    Account().SelectedRoleLevelId = 5555555;               // not in the list
    UIRole& screen = OpenRole(eng::AnyRef::Make<int>(3));  // another record counts as none
    // With neither a usable parameter nor a listed deployed role, the first row after sorting is
    // selected, the owned 1001001.
    EXPECT_EQ(screen._mCurShowRoleIndex, 0);
    EXPECT_EQ(screen._mCurShowRoleLevelId, 1001001);
}

TEST_F(RoleScreenTest, RowBindingsShowTheirMarksFillAndPieces) {
    Account().RoleList = {1001001, 1002000, 1003000, 1007000, 1004000};
    // Enough pieces and money for 1001's next level; role item 1003 held once.
    Data().AddItem(11001, 5);
    // Three of the 30 pieces that 1002 needs: a fill of 3 / 30 = 0.1 and no unlock tip.
    Data().AddItem(11002, 3);
    (*Account().ItemInfoDic)[1003] = 1;
    UIRole& screen = OpenRole();
    // Expected marks for one row. 1003000 shows that holding the role item is enough for the
    // unlock tip, though its pieces stand at 0/30.
    struct Case {
        int id;
        bool levelupTip, unlockTip, locked, nameShown;
        float fill;
        const char* pieces;
    } cases[] = {
        {1001001, true, false, false, true, 1.f, "5/5"},
        {1002000, false, false, true, true, 0.1f, "3/30"},
        {1003000, false, true, true, true, 0.f, "0/30"},
        {1007000, false, false, true, false, 0.f, "0/30"},  // coming soon
    };
    for (const Case& c : cases) {
        UIRoleListItem& row = Row(screen, c.id);
        EXPECT_EQ(Shown(row.NegoLevelupTip), c.levelupTip) << c.id;
        EXPECT_EQ(Shown(row.NegoCanUnlockTip), c.unlockTip) << c.id;
        EXPECT_EQ(Shown(row.MLocked), c.locked) << c.id;
        // The locked look is made of two objects, which must switch together.
        EXPECT_EQ(Shown(row.MLocked_1), c.locked) << c.id;
        EXPECT_EQ(Shown(row.MRoleName.Get()), c.nameShown) << c.id;
        EXPECT_NEAR(row.MImgFill.Get()->FillAmount(), c.fill, 1e-6) << c.id;
        EXPECT_EQ(row.MTextPieceNum.Get()->Text(), c.pieces) << c.id;
    }
    // The top level shows no level-up tip and hides the panel's level-up.
    Account().RoleList = {1001010};
    // Level 10 is the last one. It is also made the deployed role, so that the reopened screen
    // selects it and its panel can be checked.
    Account().SelectedRoleLevelId = 1001010;
    Close(screen);
    UIRole& top = OpenRole();
    EXPECT_FALSE(Shown(top._mCurRoleList[0]->NegoLevelupTip));
    EXPECT_FALSE(Shown(top.mBtnLevelUp));
    EXPECT_FALSE(Shown(top.mTextPieceNum));
}

TEST_F(RoleScreenTest, ClicksOnRowsSelectTipOrRefuseAsTheirRoleAllows) {
    Account().RoleList = {1001001, 1002000, 1007000};
    UIRole& screen = OpenRole();
    // Opening has already asked for the avatar, so later requests are counted from here.
    const int shows = static_cast<int>(shownRoles.size());
    screen._mCurRoleList[0]->MBtnMe.Get()->Click();  // the row shown: nothing
    EXPECT_EQ(static_cast<int>(shownRoles.size()), shows);
    tips.clear();
    Row(screen, 1002000).MBtnMe.Get()->Click();
    // A locked role can be viewed: the panel moves to it, and the tip says it is not unlocked.
    EXPECT_EQ(screen._mCurShowRoleLevelId, 1002000);
    EXPECT_EQ(tips, std::vector<std::string>{"未解锁"});
    EXPECT_TRUE(Shown(screen.mBtnDebut));
    tips.clear();
    Row(screen, 1007000).MBtnMe.Get()->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"暂未开放"});
    // A role that is coming soon is refused outright, so the selection stays on the row clicked
    // before.
    EXPECT_EQ(screen._mCurShowRoleLevelId, 1002000);
    EXPECT_FALSE(Shown(Row(screen, 1007000).MSelected));
}

TEST_F(RoleScreenTest, LevelUpWithTooFewPiecesOnlyTipsAndDebutAtLevelZeroWaitsTwoSeconds) {
    Account().RoleList = {1001001, 1002000};
    UIRole& screen = OpenRole();
    tips.clear();
    // The account holds none of the 5 pieces, so the click must leave the role at level 1.
    screen.mBtnLevelUp->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"碎片不足"});
    EXPECT_EQ((*Account().RoleList)[0], 1001001);

    Row(screen, 1002000).MBtnMe.Get()->Click();
    tips.clear();
    // The debut button stays visible for a locked role, but a press only tips and disables it for
    // a while.
    screen.mBtnDebut->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"未解锁"});
    EXPECT_TRUE(Shown(screen.mBtnDebut));
    EXPECT_FALSE(screen.mBtnDebut->Interactable());
    // The steps lie on either side of the two seconds: 1.5 s is still disabled, 1.5 + 0.7 = 2.2 s
    // is enabled again.
    StepSeconds(1.5);
    EXPECT_FALSE(screen.mBtnDebut->Interactable());
    StepSeconds(0.7);
    EXPECT_TRUE(screen.mBtnDebut->Interactable());
}

TEST_F(RoleScreenTest, LevelUpAndDebutRebuildTheListOnceAndKeepTheShownRole) {
    Account().RoleList = {1001001, 1002000, 1003000};
    (*Account().ItemInfoDic)[1002] = 1;  // the role item unlocks it
    // Index 1 after sorting is 1002000, as 1001001 is the only owned role.
    UIRole& screen = OpenRole(Params(1, 0));
    ASSERT_EQ(screen._mCurShowRoleLevelId, 1002000);
    // Baseline for counting the list builds that follow.
    const int builds = screen.BuildsFinished();
    screen.mBtnLevelUp->Click();  // unlocks 1002: level 1
    Step(6);
    // The unlock changes the id from 1002000 to 1002001. The selection has to follow the role to
    // its new id, or the rebuilt list would have no selected row.
    EXPECT_EQ(screen._mCurShowRoleLevelId, 1002001);
    EXPECT_EQ(screen.mTextLevel->Text(), "Lv.1");
    EXPECT_EQ(RowIds(screen), (std::vector<int>{1001001, 1002001, 1003000}));
    EXPECT_TRUE(Shown(Row(screen, 1002001).MSelected));
    // Two messages while a build runs collapse into one more build.
    Ev::OnRoleDebut::SendEventMessage(1002001);
    Ev::OnRoleDebut::SendEventMessage(1002001);
    Ev::OnRoleDebut::SendEventMessage(1002001);
    Step(10);
    // At most one build for the level-up, one for the first message and one shared by the other
    // two: 1 + 1 + 1 = 3.
    EXPECT_LE(screen.BuildsFinished(), builds + 3);
    EXPECT_EQ(RowIds(screen).size(), 3u);
    EXPECT_EQ(ActiveRows(screen), 3);
    // Hidden children count here too, so the rebuilds must have reused their rows or removed the
    // old ones.
    EXPECT_EQ(screen.mNegoRoleList->GetTransform().Children().size(), 3u);
}

TEST_F(RoleScreenTest, DebutOfAnOwnedRoleDeploysItAndHidesTheButton) {
    Account().RoleList = {1001001, 1002001};
    UIRole& screen = OpenRole(Params(1, 0));
    // Opening may tip as well; clearing leaves only what the debut click says.
    tips.clear();
    screen.mBtnDebut->Click();
    EXPECT_EQ(Account().SelectedRoleLevelId, 1002001);
    EXPECT_EQ(tips, std::vector<std::string>{"登场成功"});
    // The shown role is now the deployed one, for which the debut button is hidden.
    EXPECT_FALSE(Shown(screen.mBtnDebut));
}

TEST_F(RoleScreenTest, SkinsStoryAndReturnOpenTheirScreens) {
    Account().RoleList = {1001001};
    UIRole& screen = OpenRole();
    // The equipment button has no tab of its own and opens the same one as the head button, 0.
    const struct {
        eng::ui::Button* button;
        int tab;
    } cases[] = {
        {screen.mBtnHead, 0}, {screen.mBtnBody, 1}, {screen.mBtnWeapon, 2}, {screen.mBtnEquip, 0}};
    for (const auto& c : cases) {
        opened.clear();
        openedParams.clear();
        c.button->Click();
        ASSERT_EQ(opened, std::vector<std::string>{"UISkin"});
        const auto* p = openedParams[0].As<OpenUISkinParams>();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->RoleLevelId, 1001001);
        EXPECT_EQ(p->OpenType, c.tab);
        // Opening the skin screen also asks for this one to be closed.
        EXPECT_EQ(closed.back(), "UIRole");
    }
    opened.clear();
    openedParams.clear();
    screen.mBtnStory->Click();
    ASSERT_EQ(opened, std::vector<std::string>{"UIRoleStory"});
    // The story receives the config row of role 1001 itself, not the level id 1001001.
    const auto* role = openedParams[0].As<cfg::Ferrowick::Role>();
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->Id, 1001);
    opened.clear();
    screen.mBtnReturn->Click();
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
}

TEST_F(RoleScreenTest, TheRoleGuideTargetsTheFirstRowAndClosingRestoresTheSelection) {
    // The fixture marks this guide as done; deleting the key before opening makes it due again.
    engine().Prefs().DeleteKey("GuideRole");
    Account().RoleList = {1001001, 1002000};
    Account().SelectedRoleLevelId = 1001001;
    UIRole& screen = OpenRole();
    EXPECT_EQ(guides,
              std::vector<int>{static_cast<int>(Marrowfen::Quillory::UIGuideId::GuideRole)});
    auto* guide = screen.GetObject().GetComponent<Marrowfen::Quillory::GuideManager>();
    ASSERT_NE(guide, nullptr);
    const auto& step = guide->mGuideConfigDatas.at(0).mGuideSteps.at(0);
    // The rows are built at run time, so the guide's first step can only be aimed at row 0 once
    // the list exists.
    EXPECT_EQ(step.targetRect.Get(),
              screen._mCurRoleList[0]->GetObject().GetComponent<eng::ui::RectBox>());
    // No row counts as deployed while the guide runs: the first row is selected, debut shown.
    EXPECT_EQ(Account().SelectedRoleLevelId, -1);
    EXPECT_EQ(screen._mCurShowRoleLevelId, 1001001);
    EXPECT_TRUE(Shown(screen.mBtnDebut));
    Close(screen);
    // Closing puts back the value held before the guide. Without that the account would be left
    // with no selected role.
    EXPECT_EQ(Account().SelectedRoleLevelId, 1001001);
}

TEST_F(RoleScreenTest, AGuideWithoutStepsSetsNoTargetAndStillStarts) {
    engine().Prefs().DeleteKey("GuideRole");
    Account().RoleList = {1001001};
    // Open is not used here, because the guide's steps have to be removed between creating the
    // screen and opening it.
    eng::ui::SetScreenSize({1920, 1080});
    auto handle = package->LoadAssetAsync("UIRole");
    ASSERT_TRUE(StepUntilDone(handle) && handle->Succeeded());
    eng::GameObject* root = handle->Instantiate(nullptr, false);
    handle->Release();
    auto* guide = root->GetComponent<Marrowfen::Quillory::GuideManager>();
    // The guide entry itself stays and only its step list is empty, so there is no first step to
    // aim at.
    guide->mGuideConfigDatas.front().mGuideSteps.clear();
    root->GetComponent<UIRole>()->OpenUI(eng::AnyRef::Empty());
    Step(6);
    // The missing target must not keep the guide from being started.
    EXPECT_EQ(guides.size(), 1u);
}

// The arena's scene switch takes the hub's scene with it: one entry per test.
class ArenaTest : public RoleScreenTest,
                  public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ArenaTest, SeatsFourteenDummiesOfTheWantedLevelInAnotherCamp) {
    // The pair holds the role level id to show and the level the dummies should have.
    const auto [shown, wantedLevel] = GetParam();
    Account().RoleList = {1001003, 1002000};
    // Player camp 3, then a dummy draw of 3 again (redrawn) and 5.
    draws = {3, 3, 5};
    // The index is -1, so the level id alone picks the role. That lets both the owned and the
    // locked role be tested on one account.
    UIRole& screen = OpenRole(Params(-1, shown));
    screen.mBtnGotoArena->Click();
    const auto& room = Data().MRoomData();
    EXPECT_EQ(room.LocalPlayerRoleLevelConfigId, shown);
    ASSERT_NE(room.Find(1), nullptr);
    // The first scripted draw, 3, became the player's camp.
    EXPECT_EQ(room.Find(1)->Camp, Marrowfen::Quillory::CombatCamp::Camp3);
    // Seats 2 and 3 stay empty between the player in seat 1 and the dummies.
    EXPECT_EQ(room.Find(2), nullptr);
    EXPECT_EQ(room.Find(3), nullptr);
    // Seats 4 to 17 make the fourteen dummies: 17 - 4 + 1 = 14.
    for (int seat = 4; seat <= 17; ++seat) {
        const auto* info = room.Find(seat);
        ASSERT_NE(info, nullptr) << seat;
        // The remainder is the level: 1002001 % 100 = 1. For the shown 1002000 it would be 0,
        // which is raised to 1.
        EXPECT_EQ(info->RoleConfigId % 100, wantedLevel) << seat;
        // The dummy draw of 3 matched the player's camp and was repeated; the next one, 5, holds
        // for the whole group.
        EXPECT_EQ(info->Camp, Marrowfen::Quillory::CombatCamp::Camp5) << seat;
    }
    EXPECT_EQ(room.Find(18), nullptr);
    EXPECT_EQ(closed.back(), "UIRole");
}

// A level-0 role meets level-1 dummies; an owned role dummies of its own level.
INSTANTIATE_TEST_SUITE_P(Levels, ArenaTest,
                         ::testing::Values(std::pair{1002000, 1}, std::pair{1001003, 3}));

TEST_F(RoleScreenTest, AnArenaWithoutRowsOfTheWantedLevelAddsNoDummies) {
    Account().RoleList = {1001001};
    UIRole& screen = OpenRole();
    // Set directly, since an account role without a config row would not get into the list.
    screen._mCurShowRoleLevelId = 1001077;  // level 77: no row has it
    screen.mBtnGotoArena->Click();
    EXPECT_EQ(CountLogs(eng::LogType::Error, "训练场缺少等级77的角色等级配置或机器人配置"), 1);
    // Seat 4 is the first dummy seat, so finding it empty shows that filling did not begin.
    EXPECT_EQ(Data().MRoomData().Find(4), nullptr);
}

TEST_F(RoleScreenTest, TheStatsAddTheWornSkinsAndTheOutfitBonus) {
    Account().RoleList = {1001001};
    // One skin for each of head, body and weapon. Wearing all three is what earns the outfit
    // bonus; each is unlocked before it is put on.
    for (int id : {100110, 100111, 100112}) {
        Data().AddRoleUnlockedNewSkin(1001, id);
        Data().SetRoleWearNewSkin(1001, id);
    }
    UIRole& screen = OpenRole();
    // Health 1000 + 30 (head) + ⌈0.03 × 1000⌉ (body); attack bonus ⌈0.03 × 110⌉ (weapon) + 10
    // (outfit), scaled by 330 / 110; move speed 4.8 + 4.8 × 0.03 (outfit).
    EXPECT_EQ(screen.mTextHp->Text(), "1060");
    // The bonus is 4 + 10 = 14, as 0.03 × 110 = 3.3 rounds up to 4. Scaled it is 14 × 330 / 110 =
    // 42, and 330 + 42 = 372.
    EXPECT_EQ(screen.mTextAtk->Text(), "372");
    // Built with the same float arithmetic, so the digits printed agree even where 4.944 has no
    // exact float form.
    EXPECT_EQ(screen.mTextMoveSpeed->Text(), fmt::format("{}", 4.8f + 4.8f * 300 * 0.0001f));
}

// Checks the shown attack without a screen: DPS plus bonus × DPS / Atk. For 110, 330 and 14 that
// is 330 + 42 = 372. With Atk 0 the division gives infinity, or NaN when DPS is 0 too; the bonus
// term then counts as zero and the plain DPS remains, 330 or 0.
TEST(RoleStats, AnAttackBonusTermThatIsNotFiniteCountsZero) {
    const struct {
        int atk, dps, bonus, shown;
    } cases[] = {
        {110, 330, 14, 372}, {110, 330, 0, 330}, {100, 0, 14, 0}, {0, 330, 14, 330}, {0, 0, 14, 0}};
    for (const auto& c : cases) {
        // The row can only be built from a reader, so it is read from a zeroed buffer and the two
        // fields that matter are set afterwards.
        cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
        cfg::Ferrowick::RoleLevel row(reader);
        row.Atk = c.atk;
        row.DPS = c.dps;
        EXPECT_EQ(UIRole::ShownAttack(row, c.bonus), c.shown) << c.atk << "/" << c.dps;
    }
}

TEST_F(RoleScreenTest, ARebuiltRowKeepsItsClickSoundOnce) {
    Account().RoleList = {1001001, 1002000};
    UIRole& screen = OpenRole();
    // The pointer is kept to show that the rebuild reuses this very button; on a new one the
    // handler count would prove nothing about handlers piling up.
    eng::ui::Button* row = screen._mCurRoleList[1]->MBtnMe.Get();
    // Its own handler and the click sound.
    EXPECT_EQ(row->OnClick().Count(), 2);
    Ev::OnRoleDebut::SendEventMessage(1001001);
    Step(6);
    EXPECT_EQ(screen._mCurRoleList[1]->MBtnMe.Get(), row) << "the row is reused";
    // A reused row that was bound again without removing its old handlers would have more than two
    // here.
    EXPECT_EQ(row->OnClick().Count(), 2);
}

TEST_F(RoleScreenTest, AMissingRoleLogsItsErrorAndKeepsThePanel) {
    Account().RoleList = {1001001};
    UIRole& screen = OpenRole();
    // No role or level row has this id. It is set directly and the refresh called by hand, as the
    // list offers no way to select it.
    screen._mCurShowRoleLevelId = 4242;
    screen._updateSelectedRoleView();
    EXPECT_EQ(CountLogs(eng::LogType::Error, "----不存在id为4242-的角色或等级配置-"), 1);
    // The refresh gives up before writing the level, so the text of the last valid role is still
    // there.
    EXPECT_EQ(screen.mTextLevel->Text(), "Lv.1");
}

}  // namespace
