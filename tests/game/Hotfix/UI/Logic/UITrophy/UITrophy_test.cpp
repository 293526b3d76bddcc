/*
 * Drives the trophy road screen in a stepped test world and checks how it scrolls, shows, claims
 * and closes. A test first puts trophies, claims, tiers or prefs in place, because the screen
 * reads them while it opens and builds its segments; then it opens the screen, with an optional
 * parameter, and reads the segments. Claims land in the shared GameDataMgr, while the tips and the
 * screens opened or closed are gathered in the fixture's lists. The first tier has no segment, so
 * position p shows tier p + 2: segment 0 claims tier 2 and segment 7 claims tier 9.
 */
#include "Hotfix/UI/UITrophy/UITrophy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/UITrophy/OpenTrophyParams.h"
#include "Hotfix/UI/Logic/UITrophy/SkinTipLinkParams.h"
#include "Hotfix/UI/Logic/UITrophy/TrophySegItem.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/UI/Logic/UITrophy/TrophyRoadFixture.h"

namespace {

using Hotfix::UI::OpenTrophyParams;
using Hotfix::UI::RewardCollectionParams;
using Hotfix::UI::SkinTipLinkParams;
using Hotfix::UI::UIGainData;
using Hotfix::UI::UIGuideState;
using profile_test::GameDataMgr;
using trophy_test::Tier;
using trophy_test::TrophyRoadTest;

// Wraps the item id as an open parameter. The screen looks for a tier that awards this item and
// centres its segment; an id without such a tier leaves the strip at its start.
eng::AnyRef Positioning(int itemId) {
    auto p = std::make_shared<OpenTrophyParams>();
    p->PositioningItemId = itemId;
    return eng::AnyRef::Share(p);
}

// Wraps a link parameter that serves two purposes: on opening, the tier id chooses the segment to
// left-align, and on closing, the type chooses the screen to open. With the default null type,
// closing leads to the main city.
eng::AnyRef Link(int tierId, const eng::TypeInfo* back = nullptr) {
    auto p = std::make_shared<SkinTipLinkParams>();
    p->LinkConfigId = tierId;
    p->BackUIType = back;
    return eng::AnyRef::Share(p);
}

float ContentX(Hotfix::UI::UITrophy& screen) {
    return screen.NegoContent()->AnchoredPosition().x;
}

// Eleven segments 300 wide, 20 apart: a 3,500-wide strip in a 1,600-wide view, so the content's
// x lies in [-1900, 0]; segment p starts at 320 p.
TEST_F(TrophyRoadTest, PositioningTable) {
    // Left-aligning position p asks for x = -320 p: tier 7 is position 5, so -1600. Centring asks
    // for the segment's middle to meet the view's middle: position 4 starts at 1280, its middle is
    // 1430, less 800 gives x = -630. Results past an end are clamped, so position 9 would need
    // -2880 and stops at -1900. Tier 2 stays unclaimed in the rows that claim from tier 3 on, and
    // the strip still moves, so position 0 does not hold the search back.
    const struct {
        const char* what;
        std::vector<int> claimed;
        eng::AnyRef param;
        float x;
    } cases[] = {
        {"first unclaimed at 1", {}, eng::AnyRef::Empty(), 0.f},
        {"first unclaimed at 3", {3, 4}, eng::AnyRef::Empty(), 0.f},
        {"first unclaimed at 6: position 5 left-aligned",
         {3, 4, 5, 6, 7},
         eng::AnyRef::Empty(),
         -1600.f},
        {"all claimed: the last position's predecessor",
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         eng::AnyRef::Empty(),
         -1900.f},
        {"brawl key: the second segment centred (clamped)", {}, Positioning(102), 0.f},
        {"tickets: the fifth segment centred", {}, Positioning(4), -(1280.f + 150.f - 800.f)},
        {"an item no tier awards", {}, Positioning(77), 0.f},
        {"a link: its tier left-aligned", {}, Link(7), -1600.f},
        {"a link among the first three tiers", {}, Link(3), 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Claims go in before the screen opens, since the starting position is worked out during
        // opening.
        for (int tier : c.claimed)
            GameDataMgr::Instance().OnTrophyItemFetched(tier);
        auto& screen = Open(c.param);
        ASSERT_EQ(screen._trophyItems.size(), 11u);
        EXPECT_FLOAT_EQ(ContentX(screen), c.x);
        // The resting x is kept in mValueX as well; the arrows later measure the distance from it
        // and tween back to it.
        EXPECT_FLOAT_EQ(screen.mValueX, c.x);
        // Claims live in the profile and outlast the screen, so a row that kept them would shift
        // the first unclaimed tier of the next one.
        eng::Destroy(screen.GetObject());
        Step();
        GameDataMgr::Instance().MAccountData->FetchedTrophyIdList.reset();
    }
}

TEST_F(TrophyRoadTest, ClampKeepsTheContentOverTheViewport) {
    auto& screen = Open();
    // The lower bound is the view width less the strip width, 1600 - 3500 = -1900, and the upper
    // bound is 0. Both bounds are themselves allowed, and -5000 falls back to -1900.
    for (auto [x, expected] : std::vector<std::pair<float, float>>{
             {100.f, 0.f}, {-100.f, -100.f}, {-1900.f, -1900.f}, {-5000.f, -1900.f}})
        EXPECT_FLOAT_EQ(screen.ClampContentAnchorX(x), expected) << x;
    // A view at least as wide as the strip leaves any x.
    eng::ui::BoxOf(screen.NegoScrollView()->GetObject()).SetSizeDelta({4000.f, 480.f});
    // The canvases are updated at once, so the new width of 4000 counts for the calls below
    // without a frame step in between.
    eng::ui::Canvas::ForceUpdateAll();
    for (float x : {100.f, -5000.f})
        EXPECT_FLOAT_EQ(screen.ClampContentAnchorX(x), x);
}

// With tiers 3 to 7 claimed, a normal view would bring the strip to -1600, as in the positioning
// table. An x of 0 therefore shows that positioning gave up, not that it had nowhere to go.
TEST_F(TrophyRoadTest, AViewOfWidthZeroGivesUpAndLeavesTheStrip) {
    for (int tier : {3, 4, 5, 6, 7})
        GameDataMgr::Instance().OnTrophyItemFetched(tier);
    // The false argument leaves the rebuild unfinished on return, so both widths can be set to
    // zero before the segments are built in the steps below.
    auto& screen = Open(eng::AnyRef::Empty(), false);
    eng::ui::BoxOf(*screen.NegoList()).SetSizeDelta({0.f, 480.f});
    eng::ui::BoxOf(screen.NegoScrollView()->GetObject()).SetSizeDelta({0.f, 480.f});
    Step(12);
    ASSERT_EQ(screen._trophyItems.size(), 11u);
    // Position 5 is a valid index, so this refusal comes from the width alone. Valid positions run
    // from 0 to 10, which makes 11 the first one past the end.
    EXPECT_FALSE(screen.ScrollToTrophyItem(5, false));
    EXPECT_FLOAT_EQ(ContentX(screen), 0.f);
    EXPECT_FALSE(screen.ScrollToTrophyItem(11, false)) << "outside the list";
    EXPECT_FALSE(screen.ScrollToTrophyItem(-1, false));
}

// Sixty trophies with tier 2 claimed give all three states at once: 2 is claimed, 1 is reached but
// unclaimed, and 0 is not yet reached. Tier 3 needs 50 trophies and so is in state 1, while tier 4
// needs more than 60 and is in state 0.
TEST_F(TrophyRoadTest, SegmentsShowTheirStateRewardAndThreshold) {
    SetTrophies(60);
    GameDataMgr::Instance().OnTrophyItemFetched(2);
    auto& screen = Open();
    auto& data = GameDataMgr::Instance();
    const struct {
        int position, state;
        const char* count;
        std::string name;
        bool shifted;
    } cases[] = {
        {0, 2, "X300", data.GetCurLanguageTextWithSelfDefault("金币"), false},
        {1, 1, "", data.GetCurLanguageTextWithSelfDefault("达到50奖杯解锁"), true},
        {2, 0, "X30", data.GetCurLanguageTextWithSelfDefault("钻石"), false},
        {3, 0, "", data.GetCurLanguageTextWithSelfDefault("宝箱"), true},
        {5, 0, "", data.GetCurLanguageTextWithSelfDefault("RoleName1005"), true},
        {9, 0, "X30", data.GetCurLanguageTextWithSelfDefault("RolePiece1006"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto& seg = Seg(screen, c.position);
        EXPECT_EQ(seg.State(), c.state);
        EXPECT_EQ(seg.StateCtrlAnimator->GetInteger("State"), c.state);
        // Only a claimed segment locks its button. One that is not yet reached stays clickable,
        // because the click is what brings up the tip about too few trophies.
        EXPECT_EQ(seg.ClickBtn->Interactable(), c.state != 2);
        EXPECT_EQ(seg.TextItemNum->Text(), c.count);
        EXPECT_EQ(seg.TextItemContent->Text(), c.name);
        // A reward without a count leaves the count text empty, and its name moves 105 to the
        // right, from -40 to 65.
        EXPECT_FLOAT_EQ(eng::ui::BoxOf(seg.TextItemContent->GetObject()).AnchoredPosition().x,
                        c.shifted ? -40.f + 105.f : -40.f);
        EXPECT_EQ(seg.TextSegValue->Text(), std::to_string(seg.mFromValue));
    }
    // A segment ends where the next tier begins: tier 3 needs 50, so segment 0 ends at 50. The
    // last one has no successor to take the value from.
    EXPECT_EQ(Seg(screen, 0).mEndValue, 50);
    EXPECT_EQ(Seg(screen, 10).mEndValue, 1000) << "the last tier ends at its own value";
    EXPECT_EQ(Seg(screen, 3).mRewardBoxId, 41);
    EXPECT_EQ(screen.TextCurTrophyNum()->Text(), "60");
}

TEST_F(TrophyRoadTest, ATierWithNeitherItemNorBoxStaysEmpty) {
    // Tier 2 awards item 0 and names box 99. Although the row carries a name text, neither name
    // nor count is shown; the threshold of 20 is still written. Three rows make two segments, as
    // the first row gets none.
    SetTiers({Tier(1, 0, 0, 0, ""), Tier(2, 20, 0, 0, "金币", 99), Tier(3, 30, 1, 5, "金币")});
    auto& screen = Open();
    ASSERT_EQ(screen._trophyItems.size(), 2u);
    auto& seg = Seg(screen, 0);
    EXPECT_EQ(seg.TextItemContent->Text(), "");
    EXPECT_EQ(seg.TextItemNum->Text(), "");
    EXPECT_EQ(seg.TextSegValue->Text(), "20");
}

// The marker hangs on the first segment whose threshold is above the owned count. With 60 trophies
// tier 3 (50) is reached and tier 4 is not, so it belongs to position 2. It is hidden when the
// count equals a threshold, as with 50, and from the last threshold of 1000 upwards.
TEST_F(TrophyRoadTest, TheMarkerSitsStrictlyBetweenTwoTiers) {
    const struct {
        int owned;
        int position;  // -1: hidden
    } cases[] = {{50, -1}, {60, 2}, {10, 0}, {1000, -1}, {1200, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owned);
        // The count must be set before opening, as the marker is placed then; for the same reason
        // each row opens a new screen.
        SetTrophies(c.owned);
        auto& screen = Open();
        eng::GameObject* marker = screen.NegoCurTrophyNum();
        EXPECT_EQ(marker->ActiveSelf(), c.position >= 0);
        if (c.position >= 0) {
            EXPECT_EQ(marker->GetTransform().Parent(),
                      &Seg(screen, c.position).ItemGO->GetTransform());
            EXPECT_FLOAT_EQ(marker->GetTransform().LocalPosition().x, -300.f);
            EXPECT_FLOAT_EQ(marker->GetTransform().LocalPosition().y, 0.f);
        }
        eng::Destroy(screen.GetObject());
        Step();
    }
}

TEST_F(TrophyRoadTest, FewerThanTwoRowsBuildNothing) {
    // Zero marks the trophy guide as still to be shown. Without it, an empty list of started
    // guides would prove nothing about the short table.
    prefs().SetInt("GuideTrophy", 0);
    SetTiers({Tier(1, 0, 0, 0, "")});
    auto& screen = Open();
    EXPECT_TRUE(screen._trophyItems.empty());
    EXPECT_EQ(screen.NegoContent()->GetObject().GetTransform().ChildCount(), 0);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(screen.mNeedGuide) << "no guide is started";
}

// A claim passes two gates: the guide state must be known, and the trophies must suffice. The
// first refuses silently, the second with a tip, and neither records anything.
TEST_F(TrophyRoadTest, ClaimsAreRefusedBeforeTheGuideStateIsKnownAndWithTooFewTrophies) {
    SetTrophies(60);
    auto& screen = Open();
    ASSERT_EQ(screen.mGuideState, UIGuideState::Finished);
    // Segment 0 is within reach of 60 trophies, so the forced state is the only thing that can
    // stop this click.
    screen.mGuideState = UIGuideState::None;
    Seg(screen, 0).OnBtnClicked();
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(LastOpened<UIGainData>("UIGain"), nullptr);
    EXPECT_FALSE(GameDataMgr::Instance().IsTrophyFetched(2));

    screen.mGuideState = UIGuideState::Finished;
    // Tier 4 lies above 60 trophies. The guide state is valid again, so the click now gets as far
    // as the trophy check.
    Seg(screen, 2).OnBtnClicked();
    EXPECT_EQ(tips, std::vector<std::string>{"奖杯数量不足以领取该奖励"});
    EXPECT_EQ(Seg(screen, 2).State(), 0);
    EXPECT_FALSE(GameDataMgr::Instance().IsTrophyFetched(4));
}

TEST_F(TrophyRoadTest, DirectTiersAreRecordedAndGoThroughTheGainScreenExceptTheirOwnRole) {
    SetTrophies(250);
    auto& screen = Open();
    auto& data = GameDataMgr::Instance();
    // Read before the claim, so that the later comparison shows the claim itself adds no money.
    // Adding it here as well as in the gain screen would pay the reward twice.
    const int money = data.GetItemNum(1);

    Seg(screen, 0).OnBtnClicked();  // 300 money
    UIGainData* gain = LastOpened<UIGainData>("UIGain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->MItemId, 1);
    EXPECT_EQ(gain->MItemNum, 300);
    EXPECT_TRUE(data.IsTrophyFetched(2));
    EXPECT_EQ(Seg(screen, 0).State(), 2);
    EXPECT_FALSE(Seg(screen, 0).ClickBtn->Interactable());
    EXPECT_EQ(data.GetItemNum(1), money) << "the gain screen adds it";

    gain->MItemId = 0;
    Seg(screen, 5).OnBtnClicked();  // role 1005: added by the profile, no gain page
    EXPECT_TRUE(data.IsTrophyFetched(7));
    EXPECT_EQ(data.GetItemNum(1005), 1);
    // The same pointer as before means that no newer gain screen was opened for the role.
    EXPECT_EQ(LastOpened<UIGainData>("UIGain"), gain);

    // A second claim of a direct tier is refused by the profile.
    Seg(screen, 0).OnBtnClicked();
    // The handler is called directly, past a button that is no longer interactable, so that the
    // profile's own refusal is reached.
    EXPECT_EQ(tips.back(), "已领取该奖励");
}

// A role awarded directly by a tier is added by the profile and skips the gain screen. A role
// drawn from a box must not take that shortcut: the gain screen is expected to receive it, with
// its id and a count of 1.
TEST_F(TrophyRoadTest, ABoxWithoutSubBoxesIsDrawnAndARoleDrawnFromABoxIsNotLost) {
    SetTrophies(500);
    auto& screen = Open();
    Seg(screen, 3).OnBtnClicked();  // box 41: library 14 gives 50 money
    UIGainData* gain = LastOpened<UIGainData>("UIGain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->MItemId, 1);
    EXPECT_EQ(gain->MItemNum, 50);
    EXPECT_TRUE(GameDataMgr::Instance().IsTrophyFetched(5));
    eng::Destroy(screen.GetObject());
    Step();

    // A fixture box whose library holds a role: the gain screen gets it.
    SetTiers({Tier(1, 0, 0, 0, ""), Tier(2, 20, 0, 0, "宝箱", 43), Tier(3, 30, 1, 5, "金币")});
    // The tiers are replaced before this opening, because the segments are built from them. Tier 2
    // now needs 20 trophies, which 500 cover, and its box 43 yields role 1005.
    auto& again = Open();
    Seg(again, 0).OnBtnClicked();
    gain = LastOpened<UIGainData>("UIGain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->MItemId, 1005);
    EXPECT_EQ(gain->MItemNum, 1);
    EXPECT_TRUE(GameDataMgr::Instance().IsTrophyFetched(2));
}

// The claim has two stages here. The click only opens the collection screen with the box id and a
// callback, leaving the segment at state 1; the callback then records the tier and turns the
// segment to state 2.
TEST_F(TrophyRoadTest, ABoxWithSubBoxesIsRecordedOnlyByTheCollectionCallback) {
    SetTrophies(450);
    auto& screen = Open();
    auto& data = GameDataMgr::Instance();
    Seg(screen, 7).OnBtnClicked();  // tier 9, box 42
    auto* params = LastOpened<RewardCollectionParams>("UIMainCityRewardCollection");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->RewardId, 42);
    EXPECT_TRUE(params->NeedLot);
    EXPECT_EQ(params->MIdx, 0);
    EXPECT_FALSE(data.IsTrophyFetched(9)) << "not before the callback";
    EXPECT_EQ(Seg(screen, 7).State(), 1);
    // The test stands in for the collection screen, which would run this when it is done.
    params->Callback();
    EXPECT_TRUE(data.IsTrophyFetched(9));
    EXPECT_EQ(Seg(screen, 7).State(), 2);
    EXPECT_FALSE(Seg(screen, 7).ClickBtn->Interactable());
    eng::Destroy(screen.GetObject());
    Step();

    // Reopened: claimed, not interactable, and a click opens nothing.
    auto& again = Open();
    auto& seg = Seg(again, 7);
    EXPECT_EQ(seg.State(), 2);
    EXPECT_FALSE(seg.ClickBtn->Interactable());
    // The list still holds the earlier openings, so the count is taken just before the click and
    // compared after it.
    const std::size_t opens = opened.size();
    seg.OnBtnClicked();
    EXPECT_EQ(opened.size(), opens);
    EXPECT_EQ(tips.back(), "已领取该奖励");
}

TEST_F(TrophyRoadTest, ABoxClaimIsRecordedAfterTheRoadClosedButNotWithoutTheCallback) {
    SetTrophies(450);
    auto& screen = Open();
    Seg(screen, 7).OnBtnClicked();
    auto* params = LastOpened<RewardCollectionParams>("UIMainCityRewardCollection");
    ASSERT_NE(params, nullptr);
    // The callback is copied out so that it can be run once the road and its segments are gone. It
    // must still reach the profile then, or a player who closed the road early would lose the
    // claim.
    auto callback = params->Callback;
    eng::Destroy(screen.GetObject());
    Step();
    EXPECT_FALSE(GameDataMgr::Instance().IsTrophyFetched(9)) << "closed without its callback";
    callback();
    EXPECT_TRUE(GameDataMgr::Instance().IsTrophyFetched(9));
}

TEST_F(TrophyRoadTest, TheTrophyGuideTargetsTheFirstSegmentAndLetsClaimsThrough) {
    // All three prefs are zero, so the trophy guide is due. The screen must start guide 7 and no
    // other.
    prefs().SetInt("GuideTrophy", 0);
    prefs().SetInt("MainCityOpenRole", 0);
    prefs().SetInt("GuideRole", 0);
    // Thirty trophies reach tier 2, which the last step of this test claims.
    SetTrophies(30);
    auto& screen = Open();
    EXPECT_EQ(started, std::vector<int>{7});
    EXPECT_EQ(screen.mGuideState, UIGuideState::Guiding);
    EXPECT_FALSE(screen.mNeedGuide);
    auto* guide = screen.GetObject().GetComponent<Marrowfen::Quillory::GuideManager>();
    ASSERT_NE(guide, nullptr);
    ASSERT_FALSE(guide->mGuideConfigDatas.empty());
    const auto& first = guide->mGuideConfigDatas.front();
    EXPECT_EQ(first.MGuideId, Marrowfen::Quillory::UIGuideId::GuideTrophy);
    EXPECT_EQ(first.MParentGuide, Marrowfen::Quillory::UIGuideId::MainCityOpenTrophy);
    ASSERT_FALSE(first.mGuideSteps.empty());
    EXPECT_EQ(first.mGuideSteps.front().tipText, "点击领取奖杯奖励");
    // The guide points at the button of a built segment, so the segments must exist before the
    // guide's steps are set up.
    EXPECT_EQ(first.mGuideSteps.front().targetRect.Get(),
              &eng::ui::BoxOf(Seg(screen, 0).ClickBtn->GetObject()));
    // Guiding counts as a known guide state, so the claim goes through. If it were refused, the
    // player could not do what the guide asks.
    Seg(screen, 0).OnBtnClicked();
    EXPECT_TRUE(GameDataMgr::Instance().IsTrophyFetched(2));
}

TEST_F(TrophyRoadTest, ClosingOpensTheHubOrTheLinkedScreenAndFinishesTheGuide) {
    const eng::TypeInfo* modes = engine().Types().ByFullName("Hotfix.UI.UISelectCombatMode");
    ASSERT_NE(modes, nullptr);
    const struct {
        const char* what;
        eng::AnyRef param;
        const char* opens;
    } cases[] = {
        {"no parameter", eng::AnyRef::Empty(), "UIMainCityMain"},
        {"a link with a screen", Link(0, modes), "UISelectCombatMode"},
        {"a link without a screen", Link(0), "UIMainCityMain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& screen = Open();
        // The lists are emptied after opening, so they hold only what CloseUI itself does.
        closed.clear();
        opened.clear();
        finished.clear();
        screen.CloseUI(c.param);
        EXPECT_EQ(closed, std::vector<std::string>{"UIMoneyBar"});
        EXPECT_EQ(opened, std::vector<std::string>{c.opens});
        EXPECT_EQ(finished, std::vector<int>{7});
        // CloseUI drops the segments itself; the object is destroyed only afterwards.
        EXPECT_TRUE(screen._trophyItems.empty());
        eng::Destroy(screen.GetObject());
        Step();
    }
    auto& screen = Open();
    closed.clear();
    // The return button only asks for the screen's own close. The money bar is not closed on this
    // path, which shows that the button does not run CloseUI directly.
    screen.onBtnReturnClicked();
    EXPECT_EQ(closed, std::vector<std::string>{"UITrophy"});
    EXPECT_EQ(screen.mOpenTrophyParams, nullptr);
}

TEST_F(TrophyRoadTest, ArrowsShowTheWayBackAfterADragOrATween) {
    auto& screen = Open();
    ASSERT_FLOAT_EQ(screen.mValueX, 0.f);
    auto left = [&] { return screen.BtnScrollLeft()->GetObject().ActiveSelf(); };
    auto right = [&] { return screen.BtnScrollRight()->GetObject().ActiveSelf(); };
    EXPECT_FALSE(left());
    EXPECT_FALSE(right());
    // Half the 1920-pixel screen: 960 canvas units at scale 1 (the strip moves in [-1900, 0]).
    const struct {
        // An arrow appears once the content is at least 960 away from the resting x in valueX.
        // Resting at -1000, an x of -40 is exactly 960 to the right and shows the right arrow,
        // while -41 shows none. The left arrow mirrors this for content that lies to the left.
        float valueX, x;
        bool left, right;
    } cases[] = {{-1000.f, -1000.f + 959.f, false, false},
                 {-1000.f, -1000.f + 960.f, false, true},
                 {-100.f, -100.f - 960.f, true, false},
                 {-100.f, -100.f - 959.f, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Moved by code: reported by the scroll view's late step.
        screen.mValueX = c.valueX;
        screen.NegoContent()->SetAnchoredPosition({c.x, 0.f});
        Step();
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(right(), c.right);
    }
    // A drag moves it through the scroll view itself.
    screen.mValueX = 0.f;
    screen.NegoContent()->SetAnchoredPosition({0.f, 0.f});
    Step();
    eng::ui::PointerEventData e;
    e.pressPosition = {960.f, 540.f};
    e.position = {960.f, 540.f};
    // The pointer moves 1000 to the left and the content follows to -1000, inside its range. No
    // step comes after the drag, so the arrows must be updated by the drag calls themselves.
    screen.NegoScrollView()->OnBeginDrag(e);
    e.position = {960.f - 1000.f, 540.f};
    screen.NegoScrollView()->OnDrag(e);
    screen.NegoScrollView()->OnEndDrag(e);
    EXPECT_FLOAT_EQ(ContentX(screen), -1000.f);
    EXPECT_TRUE(left());
    EXPECT_FALSE(right());
}

TEST_F(TrophyRoadTest, AnArrowTweensBackInAThirdOfASecondAndIgnoresASecondPress) {
    auto& screen = Open();
    screen.mValueX = -1000.f;
    screen.NegoContent()->SetAnchoredPosition({0.f, 0.f});
    screen.onBtnScrollClicked();
    EXPECT_TRUE(screen.mIsAutoScroll);
    // Less than half of the tween's third of a second has passed, so the strip must lie strictly
    // between 0 and -1000.
    StepSeconds(0.15);
    const float midway = ContentX(screen);
    EXPECT_LT(midway, 0.f);
    EXPECT_GT(midway, -1000.f);
    // Changing the resting x in mid-tween shows that the target was fixed when the tween began.
    // The two waits add up to 0.35 s, just past the tween's end.
    screen.mValueX = -200.f;
    screen.onBtnScrollClicked();  // ignored: the first tween goes on to -1000
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(ContentX(screen), -1000.f);
    EXPECT_FALSE(screen.mIsAutoScroll);
}

// A press while the strip still glides from a fling: the glide stops, so the strip ends where it
// was placed and stays there.
TEST_F(TrophyRoadTest, AnArrowPressedDuringAGlideBringsTheStripBackAndItStays) {
    auto& screen = Open();
    screen.mValueX = -300.f;
    screen.NegoContent()->SetAnchoredPosition({-1500.f, 0.f});
    screen.NegoScrollView()->SetVelocity({-2000.f, 0.f});
    screen.onBtnScrollClicked();
    // One second far outlasts the tween. A velocity left over from the fling would use the
    // remaining time to carry the strip away from -300.
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(ContentX(screen), -300.f);
    EXPECT_EQ(screen.NegoScrollView()->Velocity(), glm::vec2(0.f));
}

TEST_F(TrophyRoadTest, AScreenDestroyedDuringTheRebuildLeavesNothing) {
    auto& screen = Open(eng::AnyRef::Empty(), false);
    eng::GameObject& content = screen.NegoContent()->GetObject();
    // This reference turns false when the object is destroyed, so it can be tested afterwards,
    // unlike the plain reference above.
    eng::Ref<eng::GameObject> contentRef(&content);
    eng::Destroy(screen.GetObject());
    // Gives the interrupted rebuild frames in which it could go on. It must not create stray
    // segments or log errors about the destroyed screen.
    Step(8);
    EXPECT_FALSE(contentRef);
    EXPECT_EQ(world().Find("TrophySegItem"), nullptr);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(TrophyRoadTest, AMissingSegmentTemplateEndsTheRebuildWithTheLoadersError) {
    // Removed before opening, since the rebuild loads the template. The screen must survive the
    // failed load with an empty list.
    std::erase(files, "Bundles/UI/Prefabs/TrophySegItem.template.json");
    auto& screen = Open();
    EXPECT_TRUE(screen._trophyItems.empty());
    EXPECT_GE(logs().Count(eng::LogType::Error), 1);
}

}  // namespace
