/*
 * Exercises the main city hub: linked-win rewards, countdown bag, trophy progress, badges,
 * surprise offer, navigation and teardown. The fixture fills small tables, loads the profile on
 * the first call to Data and builds a fresh widget tree per hub. A test sets the profile state,
 * opens a hub, steps the frames in which it refreshes, then reads widgets or the recorded
 * messages. Tables changed by a test must be set before the first Data or Hub call. The countdown
 * flag and the singleton are static and outlive a hub, so the fixture resets them.
 */
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/SignDateData.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/UICountdownReward.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/register_main_city_menu_types.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "Hotfix/UI/Logic/register_match_screen_types.h"
#include "Other/CameraRT/CameraRT.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_graph.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::RewardCollectionParams;
using Hotfix::UI::UICountdownReward;
using Hotfix::UI::UIMainCityMain;
using Marrowfen::Quillory::AnalyticsAgent;
using Marrowfen::Quillory::SignState;
using profile_test::Cfg;
using profile_test::GameDataMgr;
namespace F = profile_test::F;
namespace UIEventDefine = profile_test::UIEventDefine;

// The test clock counts ten million units to the second, so 300 * kSecond moves it on by five
// minutes.
constexpr std::int64_t kSecond = 10000000LL;
// Differs from the states 0, 1 and 2 that the hub sets, so a button the hub left alone can be told
// from one it set to 0.
constexpr int kUnchangedState = 9;  // the template's State before the hub sets one

// A box points to its library through the first number of Rate; a time of zero makes a box without
// a countdown. Box(13, 1, 600) draws from library 1 after 600 seconds.
F::Reward Box(int id, int library, int seconds = 0) {
    auto row = profile_test::Blank<F::Reward>();
    row.Id = id;
    row.Time = seconds;
    row.Rate = {library, 100};
    return row;
}

// The library number that a box refers to goes into RewardId, not Id: Box 12 names library 9,
// which is found in the row with Id 2.
F::RewardLib Lib(int id, int library, int itemId, int count) {
    auto row = profile_test::Blank<F::RewardLib>();
    row.Id = id;
    row.RewardId = library;
    row.RewardRate = 100;
    row.ItemId = itemId;
    row.ItemNum = count;
    return row;
}

// Ties one linked-win reward to its box; the rows 1, 2 and 3 lead to boxes 11, 12 and 13, for one,
// three and five wins.
F::RewardDistribute Distribute(int id, int rewardId) {
    auto row = profile_test::Blank<F::RewardDistribute>();
    row.Id = id;
    row.RewardId = rewardId;
    return row;
}

F::Trophy Tier(int id, int trophies) {
    auto row = profile_test::Blank<F::Trophy>();
    row.Id = id;
    row.TrophyNum = trophies;
    row.ItemId = 1;
    row.ItemNum = 1;
    return row;
}

// The hub on a tree of its widgets over the real profile. Linked-win rewards: 1 win draws two
// of item 10 from box 11, 3 wins box 12 whose library names a missing item (its draw fails),
// 5 wins the 600-s box 13; the bag holds two boxes; surprises: at most 3 a day at 50 %, box 20;
// trophy tiers at 20, 50 and 100.
class HubTest : public profile_test::ProfileTest {
public:
    std::vector<std::string> closed;
    // Copied into the config table on the first load, so a test that wants another row must assign
    // it before calling Data or Hub.
    std::vector<int> surpriseRow = {20, 100};

    // Animator parameter hashes are set up before a hub is made. The static flag and singleton are
    // cleared because they would otherwise carry over from an earlier test in the same process.
    // The tables are not loaded yet, which leaves room for a test to add its own.
    HubTest() {
        Marrowfen::Quillory::StaticValue::InitAnimatorStringToHash();
        UIMainCityMain::mIsDjsShow = false;
        UIMainCityMain::Singleton.Reset();
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
        Listen<UIEventDefine::SetRoleAvatarShadowParams>(
            [this](const auto& m) { shadows.push_back(m.MEnabled); });
    }

    // Loads on the first call and from then on returns the profile as it is, so the helpers can
    // call it freely without undoing what a test has set.
    GameDataMgr& Data() {
        if (GameDataMgr::Instance().ConfigTables)
            return GameDataMgr::Instance();
        tables.Put("ferrowick_tbitem",
                   std::vector<F::Item>{profile_test::ItemRow(1, F::ItemType::Money),
                                        profile_test::ItemRow(2, F::ItemType::Diamond),
                                        profile_test::ItemRow(3, F::ItemType::Trophy),
                                        profile_test::ItemRow(10, F::ItemType::Money)});
        tables.Put("ferrowick_tbreward",
                   std::vector<F::Reward>{Box(11, 1), Box(12, 9), Box(13, 1, 600), Box(20, 1)});
        tables.Put("ferrowick_tbrewardlib",
                   std::vector<F::RewardLib>{Lib(1, 1, 10, 2), Lib(2, 9, 77, 1)});
        tables.Put("ferrowick_tbrewarddistribute",
                   std::vector<F::RewardDistribute>{Distribute(1, 11), Distribute(2, 12),
                                                    Distribute(3, 13)});
        tables.Put("ferrowick_tbtrophy",
                   std::vector<F::Trophy>{Tier(1, 20), Tier(2, 50), Tier(3, 100)});
        // Row 1008 holds the surprise limit of 3 and its chance, 5000 out of 10000. Row 1009 is
        // the surprise box, taken from surpriseRow at this moment.
        tables.Put("ferrowick_tbgameconfig",
                   std::vector<F::GameConfig>{Cfg(2003, {1001001, 1, 500, 2, 10}), Cfg(1004, {}, 2),
                                              Cfg(1008, {3, 5000}), Cfg(1009, surpriseRow)});
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMatchScreenTypes(engine().Types());
        Hotfix::UI::RegisterMainCityScreenTypes(engine().Types());
        Hotfix::UI::RegisterMainCityMenuTypes(engine().Types());
        return GameDataMgr::Instance();
    }

    // Replaces the whole linked-win record, so earlier wins and claims are dropped. Bits of the
    // mask are numbered by win count: 1 << 3 marks the three-win reward as claimed.
    void Wins(int wins, int mask = 0) {
        auto& lw = Data().LWData.emplace();
        lw.WinTimes = wins;
        lw.FetchMaskData = mask;
    }

    // Returns the component; callers that need a parent for further children go through GetObject.
    template <class T>
    T& Child(eng::GameObject& parent, const std::string& name) {
        return world().CreateObject(name, &parent.GetTransform()).AddComponent<T>();
    }

    // Gives the object an animator with one idle state and an integer parameter that starts at 9.
    // Nothing moves between states, so the parameter read back is just what the hub last wrote.
    eng::Animator& StateAnimator(eng::GameObject& object) {
        auto& animator = object.AddComponent<eng::Animator>();
        std::string error;
        auto graph = eng::AnimatorGraphFromJson(
            R"({"parameters": [{"name": "State", "kind": "int", "default": 9}],
                "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle"}]}]})",
            "fetch.animgraph.json", {}, nullptr, &error);
        EXPECT_TRUE(graph) << error;
        animator.SetGraph(std::make_shared<const eng::AnimatorGraph>(std::move(*graph)));
        return animator;
    }

    // A new hub tree, opened and run through its three refresh frames.
    UIMainCityMain& Hub(bool open = true) {
        Data();
        eng::GameObject& root = world().CreateObject("UIMainCityMain");
        // The tree is assembled inactive and the hub component is added after the last child, so
        // the named widgets are there before the hub comes to life.
        root.SetActive(false);
        for (const char* name : {"BtnSet", "BtnPrepare", "BtnAchievement", "BtnNoAds", "BtnGift"})
            Child<eng::ui::Button>(root, name);
        Child<eng::ui::Label>(root, "TextTrophyNums");
        auto& slider = Child<eng::ui::Slider>(root, "SldTrophyNum");
        slider.SetRange(0.f, 1.f);
        Child<eng::ui::Image>(root, "ImgHasTrophyReward");
        for (const char* button : {"BtnSign", "BtnShop", "BtnRole", "BtnMovie"}) {
            eng::GameObject& b = Child<eng::ui::Button>(root, button).GetObject();
            // Dropping "Btn" leaves the stem for the child names: BtnSign gets TextSign and
            // ImgHasSignReward. The movie button has no badge.
            const std::string name = std::string(button).substr(3);
            Child<eng::ui::Label>(b, "Text" + name);
            if (name != "Movie")
                Child<eng::ui::Image>(b, "ImgHas" + name + "Reward");
        }
        Child<eng::ui::RawImage>(root, "ImgRoleIcon");
        eng::GameObject& strip = Child<eng::ui::Image>(root, "NegoLinkedWin").GetObject();
        // Five pairs of images, such as Img03 and Img031.
        for (int i = 1; i <= 5; ++i) {
            Child<eng::ui::Image>(strip, "Img0" + std::to_string(i));
            Child<eng::ui::Image>(strip, "Img0" + std::to_string(i) + "1");
        }
        for (const char* name : {"BtnFetch01", "BtnFetch03", "BtnFetch05"}) {
            eng::GameObject& b = Child<eng::ui::Button>(root, name).GetObject();
            // The icon has to be the button's first child, since IconScale reads child 0.
            Child<eng::ui::Image>(b, "Icon");
            StateAnimator(b);
        }
        Child<eng::ui::Label>(root, "TextCountDown");
        eng::GameObject& surprise = world().CreateObject("NegoSuppriseRoot", &root.GetTransform());
        // Starts hidden, so a hub that makes no offer leaves it hidden; the surprise test relies
        // on this.
        surprise.SetActive(false);
        Child<eng::ui::Label>(Child<eng::ui::Button>(surprise, "BtnSupprise").GetObject(),
                              "TextSupprise");
        world().CreateObject("NegoBottom", &root.GetTransform());
        auto& hub = root.AddComponent<UIMainCityMain>();
        // With open set to false the caller opens the hub itself and can look at the frames one by
        // one, or destroy the hub before they run.
        if (open) {
            hub.OpenUI(eng::AnyRef::Empty());
            Step(4);
        }
        return hub;
    }

    static bool Shown(const eng::Component* widget) { return widget->GetObject().ActiveSelf(); }
    static int State(const eng::Animator* animator) { return animator->GetInteger("State"); }
    static float IconScale(const eng::ui::Button* button) {
        return const_cast<eng::ui::Button*>(button)->GetTransform().GetChild(0)->LocalScale().x;
    }

    // Tells an absent bag from an empty one: with present false the record is reset and stays
    // missing. Otherwise boxes of type 13 are added one second apart, so their start times differ;
    // this moves the shared clock forward.
    void Bag(int boxes, bool present = true) {
        auto& bag = Data().MCountdownRewardBag();
        bag.reset();
        if (!present)
            return;
        bag.emplace().ItemList.emplace();
        for (int i = 0; i < boxes; ++i) {
            ASSERT_TRUE(Data().AddCountdownReward(13, false));
            now += kSecond;
        }
    }

    std::vector<bool> shadows;
};

// Walks the three buttons through wins, claims and bag states with a new hub per row. State 0 with
// scale 1.5 is not yet earned, 1 with 2.4 can be claimed, and 2 with 1.0 is hidden. The five-win
// button keeps its template state below five wins. At five unclaimed wins a bag with room shows
// the countdown text, while a full bag hides the button.
TEST_F(HubTest, TheRewardButtonsFollowTheWinsTheClaimsAndTheBag) {
    enum BagState { Absent, Empty, Holding, Full };
    struct Case {
        int wins, mask;
        BagState bag;
        // Per button (1, 3, 5): State, shown, icon scale; then the countdown text and the flag.
        int state[3];
        bool shown[3];
        float scale[3];
        bool text, djs;
    };
    const int u = kUnchangedState;
    const Case cases[] = {
        {0, 0, Absent, {0, 0, u}, {true, true, true}, {1.5f, 1.5f, 1.5f}, false, false},
        {1, 0, Holding, {1, 0, u}, {true, true, true}, {2.4f, 1.5f, 1.5f}, false, false},
        {1, 1 << 1, Absent, {2, 0, u}, {false, true, true}, {1.f, 1.5f, 1.5f}, false, false},
        {3, 1 << 1, Empty, {2, 1, u}, {false, true, true}, {1.f, 2.4f, 1.5f}, false, false},
        {5, 0, Absent, {1, 1, 1}, {true, true, true}, {2.4f, 2.4f, 2.4f}, false, false},
        {5, 0, Empty, {1, 1, 1}, {true, true, true}, {2.4f, 2.4f, 2.4f}, true, true},
        {5, 0, Holding, {1, 1, 1}, {true, true, true}, {2.4f, 2.4f, 2.4f}, true, true},
        {5, 0, Full, {1, 1, 2}, {true, true, false}, {2.4f, 2.4f, 1.f}, false, false},
        {6,
         (1 << 1) | (1 << 3) | (1 << 5),
         Holding,
         {2, 2, 2},
         {false, false, false},
         {1.f, 1.f, 1.f},
         false,
         false},
    };
    for (const Case& c : cases) {
        Wins(c.wins, c.mask);
        Bag(c.bag == Full ? 2 : c.bag == Holding ? 1 : 0, c.bag != Absent);
        // Static, so the flag raised by one row would otherwise show the countdown text in the
        // next.
        UIMainCityMain::mIsDjsShow = false;
        UIMainCityMain& hub = Hub();
        const std::string where = "wins " + std::to_string(c.wins) + " mask " +
                                  std::to_string(c.mask) + " bag " + std::to_string(c.bag);
        const eng::ui::Button* buttons[] = {hub.mBtnFetch01, hub.mBtnFetch03, hub.mBtnFetch05};
        const eng::Animator* animators[] = {hub.mFetch01Anim, hub.mFetch03Anim, hub.mFetch05Anim};
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(State(animators[b]), c.state[b]) << where << " button " << b;
            EXPECT_EQ(Shown(buttons[b]), c.shown[b]) << where << " button " << b;
            EXPECT_FLOAT_EQ(IconScale(buttons[b]), c.scale[b]) << where << " button " << b;
        }
        EXPECT_EQ(Shown(hub.mTextCountDown), c.text) << where;
        EXPECT_EQ(UIMainCityMain::mIsDjsShow, c.djs) << where;
        // The hub takes up a box only when one is in the bag and the countdown is on: with one win
        // and a held box it has none.
        EXPECT_EQ(hub.uICountdownReward->CountdownItem.has_value(), c.bag == Holding && c.djs)
            << where;
        // A hub does not show a hidden button again, so the next row needs a new one; the step
        // lets the destruction take effect.
        eng::Destroy(hub.GetObject());
        Step();
    }
}

TEST_F(HubTest, TheNewestPipGrowsOncePerWonMatch) {
    // Two wins, then a third won match.
    Wins(2);
    // Raises the count from two to three and also leaves the mark that makes the newest pip grow.
    // Setting the count through Wins alone would not animate.
    Data().RecordWinGame();
    UIMainCityMain& hub = Hub(false);
    hub.OpenUI(eng::AnyRef::Empty());
    Step(2);
    // The strip's refresh comes on the second frame; the pip then grows over 0.5 s.
    Step();
    const auto& pips = hub.mLinkedWinImages;
    ASSERT_EQ(pips.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Shown(pips[i]), i < 3) << i;
    EXPECT_FLOAT_EQ(pips[0]->Box().SizeDelta().x, 151.f);
    const float grown = pips[2]->Box().SizeDelta().x;
    EXPECT_LT(grown, 151.f);
    // Half of the 0.5 s growth: the third pip is wider than before but short of 151. The next 0.3
    // s pass the end, and the width stops exactly at 151.
    StepSeconds(0.25);
    EXPECT_GT(pips[2]->Box().SizeDelta().x, grown);
    EXPECT_LT(pips[2]->Box().SizeDelta().x, 151.f);
    StepSeconds(0.3);
    EXPECT_EQ(pips[2]->Box().SizeDelta(), glm::vec2(151.f, 22.f));
    // The flag is read once: the next refresh grows nothing.
    hub.updateLinkedWin();
    EXPECT_EQ(pips[2]->Box().SizeDelta(), glm::vec2(151.f, 22.f));
}

TEST_F(HubTest, ASixthWinGrowsNoPipAndNoWinHidesAllFive) {
    // The sixth win has no pip of its own, so the five existing ones stand at full size straight
    // away.
    Wins(5);
    Data().RecordWinGame();
    UIMainCityMain& hub = Hub();
    for (auto* pip : hub.mLinkedWinImages) {
        EXPECT_TRUE(Shown(pip));
        EXPECT_EQ(pip->Box().SizeDelta(), glm::vec2(151.f, 22.f));
    }
    Wins(0);
    hub.updateLinkedWin();
    for (const auto* pip : hub.mLinkedWinImages)
        EXPECT_FALSE(Shown(pip));
}

TEST_F(HubTest, TheMidnightResetHidesThePipsWhileAClaimedButtonStaysHidden) {
    Wins(1, 1 << 1);
    UIMainCityMain& hub = Hub();
    ASSERT_FALSE(Shown(hub.mBtnFetch01));
    // The open hub reacts to the reset without being reopened: the pips go and the button's State
    // returns to 0, although the button itself stays hidden.
    Data().ResetToday();
    for (const auto* pip : hub.mLinkedWinImages)
        EXPECT_FALSE(Shown(pip));
    EXPECT_FALSE(Shown(hub.mBtnFetch01)) << "a hidden button is never shown again";
    EXPECT_EQ(State(hub.mFetch01Anim), 0);
}

TEST_F(HubTest, TheOneWinRewardIsRefusedBeforeAWinThenClaimedThroughTheCollection) {
    Wins(0);
    UIMainCityMain& hub = Hub();
    hub.onBtnFetch01Clicked();
    EXPECT_EQ(tips, std::vector<std::string>{"连胜次数未达到"});
    // A change to the record does not reach the hub by itself here, hence the explicit
    // updateLinkedWin before the second press.
    Wins(1);
    hub.updateLinkedWin();
    opened.clear();
    hub.onBtnFetch01Clicked();
    ASSERT_EQ(opened, std::vector<std::string>{"UIMainCityRewardCollection"});
    auto* params = openedParams.back().As<RewardCollectionParams>();
    ASSERT_NE(params, nullptr);
    // The reward is passed on already drawn: box 11 uses library 1, which gives two of item 10.
    // MIdx carries the win count, and the claim is recorded by the time the collection opens.
    EXPECT_EQ(params->RewardId, 0);
    EXPECT_EQ(params->MIdx, 1);
    EXPECT_EQ(params->MRewardId, 11);
    EXPECT_EQ(params->MItemId, 10);
    EXPECT_EQ(params->MItemNum, 2);
    EXPECT_TRUE(params->NeedLot);
    EXPECT_TRUE(Data().IsFetched(1));
    EXPECT_FALSE(Shown(hub.mBtnFetch01));
}

TEST_F(HubTest, AFailedDrawLeavesTheRewardToBeClaimed) {
    // Three wins lead to box 12, library 9 and item 77, which the item table lacks. The draw fails
    // before the claim is recorded, so the reward is not lost.
    Wins(3);
    UIMainCityMain& hub = Hub();
    opened.clear();
    hub.onBtnFetch03Clicked();
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(Data().IsFetched(3));
    EXPECT_TRUE(Shown(hub.mBtnFetch03));
}

TEST_F(HubTest, TheFiveWinRewardWaitsInTheBagAndTheHubReopensItsBox) {
    Wins(5);
    Bag(0);
    UIMainCityMain& hub = Hub();
    opened.clear();
    hub.onBtnFetch05Clicked();
    ASSERT_EQ(opened, std::vector<std::string>{"UIMainCityObtainCountdownReward"});
    EXPECT_EQ(openedParams.back().As<UICountdownReward>(), hub.uICountdownReward.get());
    ASSERT_EQ(Data().MCountdownRewardBag()->ItemList->size(), 1u);
    // A copy, so the later comparison is against the start time of the first press and not against
    // whatever the hub holds by then.
    const auto first = *hub.uICountdownReward->CountdownItem;
    EXPECT_EQ(hub.uICountdownReward->Idx, 5);
    EXPECT_TRUE(Shown(hub.mTextCountDown));

    // While it counts, a press reopens the same box.
    now += 300 * kSecond;
    hub.onBtnFetch05Clicked();
    EXPECT_EQ(Data().MCountdownRewardBag()->ItemList->size(), 1u);
    EXPECT_EQ(hub.uICountdownReward->CountdownItem->StartTime, first.StartTime);
    EXPECT_EQ(openedParams.back().As<UICountdownReward>(), hub.uICountdownReward.get());

    // A box that ran out has no collection path here: a press adds another.
    now += 301 * kSecond;
    hub.onBtnFetch05Clicked();
    EXPECT_EQ(Data().MCountdownRewardBag()->ItemList->size(), 2u);
    now += 601 * kSecond;
    tips.clear();
    hub.onBtnFetch05Clicked();
    EXPECT_EQ(tips, std::vector<std::string>{"奖励背包已满"});

    // A new hub over the full bag hides the button and the countdown.
    eng::Destroy(hub.GetObject());
    Step();
    UIMainCityMain& next = Hub();
    EXPECT_FALSE(Shown(next.mBtnFetch05));
    EXPECT_FALSE(Shown(next.mTextCountDown));
}

TEST_F(HubTest, TrophyProgressShowsTheNextTierAndFillsPastTheLast) {
    // 35 trophies with the tier at 20 already claimed: the next tier is 50, and 35 / 50 fills the
    // bar to 0.7. No reward waits, so the badge is hidden.
    Data().AddItem(3, 35);
    Data().OnTrophyItemFetched(1);
    UIMainCityMain& hub = Hub();
    EXPECT_EQ(hub.mTextTrophyNums->Text(), "35/50");
    EXPECT_FLOAT_EQ(hub.mSldTrophyNum->Value(), 0.7f);
    EXPECT_FALSE(Shown(hub.mImgHasTrophyReward));

    // Tops the count up to 1200, past the last tier at 100. Tiers 50 and 100 are then claimable
    // until both are marked as fetched.
    Data().AddItem(3, 1200 - 35);
    hub.updateRewards();
    EXPECT_TRUE(Shown(hub.mImgHasTrophyReward)) << "tier 50 waits";
    Data().OnTrophyItemFetched(2);
    Data().OnTrophyItemFetched(3);
    hub.updateRewards();
    // With no tier left the target reads 0 and the bar is set full, so the zero is not used as a
    // divisor.
    EXPECT_EQ(hub.mTextTrophyNums->Text(), "1200/0");
    EXPECT_FLOAT_EQ(hub.mSldTrophyNum->Value(), 1.f);
    EXPECT_FALSE(Shown(hub.mImgHasTrophyReward));
}

TEST_F(HubTest, TheRoleBadgeFollowsWhetherTheSelectedRoleCanLevelUp) {
    // The born role's next level costs 600 money; the account starts with 500.
    tables.Put("ferrowick_tbrolelevel",
               std::vector<F::RoleLevel>{profile_test::LevelRow(1001001, 1001002, 600),
                                         profile_test::LevelRow(1001002, 0)});
    UIMainCityMain& hub = Hub();
    EXPECT_FALSE(Shown(hub.mImgHasRoleReward));
    // 500 + 100 meets the cost of 600 exactly, which is enough for the badge. The message makes
    // the open hub look again.
    Data().AddItem(1, 100);
    UIEventDefine::UpdateTrophyView::SendEventMessage();
    EXPECT_TRUE(Shown(hub.mImgHasRoleReward));
    // At the top level there is nothing to level, whatever the money.
    Data().MAccountData->RoleList = std::vector<int>{1001002};
    UIEventDefine::UpdateTrophyView::SendEventMessage();
    EXPECT_FALSE(Shown(hub.mImgHasRoleReward));
}

TEST_F(HubTest, TheSignBadgeFollowsTheSevenDayTrack) {
    struct Case {
        bool started;
        SignState today;
        bool shown;
    };
    // Before the first claim the badge always shows; after it, while today's entry waits.
    const Case cases[] = {{false, SignState::Can, true},
                          {true, SignState::Again, true},
                          {true, SignState::Finished, false},
                          {true, SignState::Can, true}};
    UIMainCityMain& hub = Hub();
    EXPECT_TRUE(Shown(hub.mImgHasSignReward));
    for (const Case& c : cases) {
        // A fresh track for each row. A first date of now makes entry 0 today's entry, so only its
        // state decides the badge once the track has started; a date of 0 means nothing has been
        // claimed yet.
        auto& track = Data().GetSevenSignData().emplace();
        track.FirstSignDate = c.started ? now : 0;
        track.DataList.emplace(2);
        (*track.DataList)[0].State = c.today;
        (*track.DataList)[1].Index = 1;
        UIEventDefine::OnSignDataUpdate::SendEventMessage();
        EXPECT_EQ(Shown(hub.mImgHasSignReward), c.shown)
            << c.started << " " << static_cast<int>(c.today);
    }
}

// Presses each button through a member pointer and compares the opened screen, whether the hub
// asks to close, and the reported name. The closings are recorded by the fixture, and the same hub
// goes on to serve the next row.
TEST_F(HubTest, EachButtonLeadsToItsScreenAndReportsItsClick) {
    struct Case {
        void (UIMainCityMain::*click)();
        const char* screen;
        bool closesHub;
        const char* label;  // "" when the click is not reported
    };
    const Case cases[] = {
        {&UIMainCityMain::onBtnSetClicked, "UIMainCitySettings", true, "主城设置"},
        {&UIMainCityMain::onBtnPrepareClicked, "UISelectCombatMode", true, "模式选择"},
        {&UIMainCityMain::onBtnAchievementClicked, "UITrophy", true, "奖杯路"},
        {&UIMainCityMain::onBtnShopClicked, "UIMall", true, "商城"},
        {&UIMainCityMain::onBtnRoleClicked, "UIRole", true, "角色"},
        {&UIMainCityMain::onBtnSignClicked, "UISign", true, ""},
        {&UIMainCityMain::onBtnNoAdsClicked, "UIADS", false, ""},
        {&UIMainCityMain::onBtnMovieClicked, "UIMovieGift", false, ""},
    };
    auto& analytics = world().CreateObject("Analytics").AddComponent<AnalyticsAgent>();
    UIMainCityMain& hub = Hub();
    ASSERT_EQ(AnalyticsAgent::Instance, &analytics);
    for (const Case& c : cases) {
        opened.clear();
        closed.clear();
        // Without the marker, a click that reports nothing would still show the name left by the
        // previous row.
        analytics.LogNewGuideSceneProg("none");  // a marker: the last event names no screen
        (hub.*c.click)();
        EXPECT_EQ(opened, std::vector<std::string>{c.screen});
        EXPECT_EQ(closed, c.closesHub ? std::vector<std::string>{"UIMainCityMain"}
                                      : std::vector<std::string>{})
            << c.screen;
        EXPECT_EQ(analytics.EventParams().Get("ui_name"), c.label) << c.screen;
    }
    opened.clear();
    tips.clear();
    hub.onBtnGiftClicked();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(tips, std::vector<std::string>{"敬请期待"});
}

TEST_F(HubTest, TheSurpriseOfferAndItsClaim) {
    struct Case {
        int used;
        int draw;  // the chance draw, out of 10000
        bool shown;
    };
    // Limit 3 at 50 %: the first offer always shows; the limit reached leaves the template.
    const Case cases[] = {{0, 9999, true}, {1, 4999, true}, {1, 5000, false}, {3, 0, false}};
    for (const Case& c : cases) {
        Data().GetSuppriseRewardData().UsedTimes = c.used;
        draws = {c.draw};
        UIMainCityMain& hub = Hub();
        EXPECT_EQ(hub.mNegoSuppriseRoot->ActiveSelf(), c.shown) << c.used << " " << c.draw;
        eng::Destroy(hub.GetObject());
        Step();
    }

    Data().GetSuppriseRewardData().UsedTimes = 0;
    UIMainCityMain& hub = Hub();
    opened.clear();
    tips.clear();
    hub.OnSuppriseAdPlayOver(false);
    EXPECT_EQ(tips, std::vector<std::string>{"广告播放失败"});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Data().GetSuppriseRewardData().UsedTimes, 0);
    // The use is counted only on a finished advert, and the offer disappears with it. Index 0
    // marks a reward that belongs to no win count.
    hub.OnSuppriseAdPlayOver(true);
    ASSERT_EQ(opened, std::vector<std::string>{"UIMainCityRewardCollection"});
    auto* params = openedParams.back().As<RewardCollectionParams>();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->MRewardId, 20);
    EXPECT_EQ(params->MIdx, 0);
    EXPECT_EQ(params->MItemId, 10);
    EXPECT_EQ(Data().GetSuppriseRewardData().UsedTimes, 1);
    EXPECT_FALSE(hub.mNegoSuppriseRoot->ActiveSelf());
}

TEST_F(HubTest, AnAdvertAnsweringAfterTheHubIsGoneIsDropped) {
    // The store never logs in here, so each advert answers false once its wait runs out.
    for (bool destroyedFirst : {false, true}) {
        Data().GetSuppriseRewardData().UsedTimes = 0;
        UIMainCityMain& hub = Hub();
        tips.clear();
        hub.onBtnSuppriseClicked();
        Step();
        EXPECT_TRUE(tips.empty()) << destroyedFirst;
        if (destroyedFirst) {
            eng::Destroy(hub.GetObject());
            Step();
        }
        StepSeconds(16.0);
        EXPECT_EQ(tips, destroyedFirst ? std::vector<std::string>{}
                                       : std::vector<std::string>{"广告播放失败"})
            << destroyedFirst;
        EXPECT_EQ(Data().GetSuppriseRewardData().UsedTimes, 0) << destroyedFirst;
        if (!destroyedFirst) {
            eng::Destroy(hub.GetObject());
            Step();
        }
    }
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}

TEST_F(HubTest, ASurpriseRowWithOneNumberGrantsNothing) {
    // Set before Hub because the row is read once, on the first load. With the second number
    // missing there is no box to draw from, so nothing opens and no use is counted.
    surpriseRow = {20};
    UIMainCityMain& hub = Hub();
    opened.clear();
    hub.OnSuppriseAdPlayOver(true);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Data().GetSuppriseRewardData().UsedTimes, 0);
}

TEST_F(HubTest, TheSevenDaySignInPopsUpWhileTheRoleGuideIsUnfinished) {
    struct Case {
        bool popupDue, guideDone, opens;
    };
    // The sign-in opens in the first row alone: the last tip is stamped with the current time and
    // the guide is unfinished. Finishing the guide or a tip time of 0 stops it.
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        Data().LastSevenSignTip = c.popupDue ? 0 : now;
        // The guide state lives in the profile and survives the hub, so it is set in both
        // directions for each row.
        if (c.guideDone)
            Data().FinishGuide(Marrowfen::Quillory::UIGuideId::MainCityOpenRole, true);
        else
            Data().ResetGuide(Marrowfen::Quillory::UIGuideId::MainCityOpenRole);
        opened.clear();
        UIMainCityMain& hub = Hub();
        const bool sign = std::find(opened.begin(), opened.end(), "UISign") != opened.end();
        EXPECT_EQ(sign, c.opens) << c.popupDue << c.guideDone;
        eng::Destroy(hub.GetObject());
        Step();
    }
}

TEST_F(HubTest, ClosingTurnsTheShadowOffClosesTheMoneyBarAndShrinksTheAvatar) {
    UIMainCityMain& hub = Hub();
    auto texture = std::make_shared<eng::ui::CpuTexture>("avatar", 4, 4);
    hub.mImgRoleIcon->SetTexture(texture);
    // Opening the hub also fills these lists; they are cleared so that what follows comes from
    // CloseUI alone.
    shadows.clear();
    closed.clear();
    avatarScales.clear();
    hub.CloseUI(eng::AnyRef::Empty());
    EXPECT_EQ(shadows, std::vector<bool>{false});
    EXPECT_EQ(closed, std::vector<std::string>{"UIMoneyBar"});
    ASSERT_FALSE(avatarScales.empty());
    EXPECT_FLOAT_EQ(avatarScales.back().first, 0.f);
    EXPECT_EQ(hub.mImgRoleIcon->GetTexture(), texture) << "no avatar camera: the texture stays";
    eng::Destroy(hub.GetObject());
    Step();

    // With the avatar camera, the hub shows its texture while open and lets it go on closing.
    auto& camera = world().CreateObject("CameraRT").AddComponent<Marrowfen::Quillory::CameraRT>();
    camera.m_RenderTexture = texture;
    UIMainCityMain& withCamera = Hub();
    EXPECT_EQ(withCamera.mImgRoleIcon->GetTexture(), texture);
    withCamera.CloseUI(eng::AnyRef::Empty());
    EXPECT_EQ(withCamera.mImgRoleIcon->GetTexture(), nullptr);
    eng::Destroy(camera.GetObject());
    Step();
}

TEST_F(HubTest, TheSingletonAndTheCountdownFlagAcrossHubs) {
    UIMainCityMain& hub = Hub();
    EXPECT_EQ(UIMainCityMain::Singleton.Get(), &hub);
    eng::Destroy(hub.GetObject());
    Step();
    EXPECT_EQ(UIMainCityMain::Singleton.Get(), nullptr);

    // The next hub shows the countdown text at once, before its own refresh.
    UIMainCityMain::mIsDjsShow = true;
    UIMainCityMain& next = Hub(false);
    next.OpenUI(eng::AnyRef::Empty());
    EXPECT_TRUE(Shown(next.mTextCountDown));
}

TEST_F(HubTest, AHubDestroyedInItsFirstFrameRunsNoRefresh) {
    // Set up so that the last refresh step would pop up the seven-day sign-in.
    Data().LastSevenSignTip = now;
    UIMainCityMain& hub = Hub(false);
    hub.OpenUI(eng::AnyRef::Empty());
    // Destroyed before a frame has run. Five steps cover more than the refresh frames, so a
    // refresh that outlived its hub would open a screen or log an exception.
    eng::Destroy(hub.GetObject());
    opened.clear();
    Step(5);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
}

}  // namespace
