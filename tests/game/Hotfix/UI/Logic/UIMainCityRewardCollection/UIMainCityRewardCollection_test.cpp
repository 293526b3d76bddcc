/*
 * Checks how the reward collection screen turns a box or a drawn item into a list of item and
 * count pairs, and when it passes that list to the gain screen. The fixture fills small config
 * tables, builds the widget tree and records close messages; Params makes the opening parameter
 * and Gain finds what reached UIGain. With the lot, the claim waits for the scratch card; without
 * it, or with a card that cannot complete, the claim happens on opening. Other tests cover refused
 * parameters, the callback after the screen is destroyed, and the count text of a cell.
 */
#include "Hotfix/UI/UIMainCityRewardCollection/UIMainCityRewardCollection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/UIRewardCollectionItem.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "Hotfix/UI/Logic/register_match_screen_types.h"
#include "Hotfix/UI/ScratchCard.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::RewardCollectionParams;
using Hotfix::UI::ScratchCard;
using Hotfix::UI::UIGainData;
using Hotfix::UI::UIMainCityRewardCollection;
using profile_test::Cfg;
using profile_test::GameDataMgr;
using profile_test::ItemRow;
using profile_test::F::ItemType;
using Pairs = std::vector<std::pair<int, int>>;
namespace UIEventDefine = profile_test::UIEventDefine;

// Makes a box row whose Rate starts with the library it draws from. That number is matched by
// RewardId in a Lib row, so box 40 with library 3 yields item 11 four times.
profile_test::F::Reward Box(int id, std::vector<int> subIds, int library) {
    auto row = profile_test::Blank<profile_test::F::Reward>();
    row.Id = id;
    row.SubId = std::move(subIds);
    row.Rate = {library, 100};
    return row;
}

// Makes one library row. Each library used by these tests has a single row, so its draw has only
// one possible item and count.
profile_test::F::RewardLib Lib(int id, int library, int itemId, int count) {
    auto row = profile_test::Blank<profile_test::F::RewardLib>();
    row.Id = id;
    row.RewardId = library;
    row.RewardRate = 100;
    row.ItemId = itemId;
    row.ItemNum = count;
    return row;
}

// Boxes: 30 holds sub-boxes 31, 32 (item 10 twice), 33 (item 11) and 99 (missing); 40 draws
// item 11 itself; 50 draws an item the table lacks. Item 10 stacks to 1, item 11 to 99.
class RewardCollectionTest : public profile_test::ProfileTest {
public:
    RewardCollectionTest() {
        tables.Put("ferrowick_tbitem",
                   std::vector<profile_test::F::Item>{ItemRow(1, ItemType::Money),
                                                      ItemRow(10, ItemType::Money, 1),
                                                      ItemRow(11, ItemType::Money, 99)});
        tables.Put("ferrowick_tbreward",
                   std::vector<profile_test::F::Reward>{
                       Box(30, {31, 32, 33, 99}, 0), Box(31, {}, 1), Box(32, {}, 2), Box(33, {}, 3),
                       Box(40, {}, 3), Box(50, {}, 5)});
        tables.Put("ferrowick_tbrewardlib",
                   std::vector<profile_test::F::RewardLib>{Lib(1, 1, 10, 2), Lib(2, 2, 10, 3),
                                                           Lib(3, 3, 11, 4), Lib(5, 5, 77, 1)});
        tables.Put("ferrowick_tbgameconfig",
                   std::vector<profile_test::F::GameConfig>{Cfg(1001, {}, 100),
                                                            Cfg(2003, {1001001, 1, 500, 2, 10})});
        Load();
        GameDataMgr::Instance().LWData.emplace().WinTimes = 5;
        // The same size as the canvas built in Screen, so both have to change together.
        eng::ui::SetScreenSize({1920, 1080});
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMatchScreenTypes(engine().Types());
        Hotfix::UI::RegisterMainCityScreenTypes(engine().Types());
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
    }

    // The screen's widget tree; the scratch area with a readable coating and a card when asked.
    UIMainCityRewardCollection& Screen(bool withCard = true, bool readable = true) {
        eng::GameObject& canvas = world().CreateObject("Canvas");
        canvas.AddComponent<eng::ui::Canvas>();
        eng::ui::BoxOf(canvas).SetSizeDelta({1920, 1080});
        eng::GameObject& root =
            world().CreateObject("UIMainCityRewardCollection", &canvas.GetTransform());
        root.SetActive(false);
        Child<eng::ui::Label>(root, "TextTip");
        world().CreateObject("NegoCollection", &root.GetTransform());
        eng::GameObject& frame = Child<eng::ui::Image>(root, "NegoLotArea");
        eng::GameObject& area = Child<eng::ui::RawImage>(frame, "ImgLotArea");
        // The area is 600 by 300 and the coating 60 by 30, so one texel covers ten units each way.
        eng::ui::BoxOf(area).SetSizeDelta({600, 300});
        if (readable)
            area.GetComponent<eng::ui::RawImage>()->SetTexture(
                std::make_shared<eng::ui::CpuTexture>("coat", 60, 30));
        if (withCard)
            card = &area.AddComponent<ScratchCard>();
        Child<eng::ui::Image>(root, "NegoLot");
        world().CreateObject("NegoLot_01", &root.GetTransform());
        Child<eng::ui::Button>(root, "BtnResult");
        return root.AddComponent<UIMainCityRewardCollection>();
    }

    template <class T>
    eng::GameObject& Child(eng::GameObject& parent, const char* name) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        o.AddComponent<T>();
        return o;
    }

    // Item and count default to 0, meaning no drawn item to fall back on. NeedLot is left at its
    // default, which is on: a test that wants the claim at once has to switch it off.
    std::shared_ptr<RewardCollectionParams> Params(int rewardId, int itemId = 0, int count = 0) {
        auto p = std::make_shared<RewardCollectionParams>();
        p->RewardId = rewardId;
        p->MItemId = itemId;
        p->MItemNum = count;
        return p;
    }

    // The gain record of the last UIGain opening (null when none opened).
    UIGainData* Gain() {
        for (std::size_t i = opened.size(); i-- > 0;)
            if (opened[i] == "UIGain")
                return openedParams[i].As<UIGainData>();
        return nullptr;
    }

    ScratchCard* card = nullptr;
    std::vector<std::string> closed;
};

TEST_F(RewardCollectionTest, ParseRewardsTable) {
    const struct {
        int rewardId, itemId, count;
        // In the first case box 31 gives two of item 10, box 32 three more and box 33 four of item
        // 11, while 99 has no row and adds nothing: 2 + 3 = 5 and 4.
        Pairs expected;
    } cases[] = {
        {30, 0, 0, {{10, 5}, {11, 4}}},  // sub-boxes summed per item, the box's own draw not added
        {40, 0, 0, {{11, 4}}},           // a box without sub-boxes draws itself
        {0, 1, 7, {{1, 7}}},             // box 0 with a drawn item
        {50, 1, 7, {{1, 7}}},            // every draw failing falls back to the drawn item
        {50, 0, 0, {}},                  // ... or to nothing
        {41, 1, 0, {}},                  // a missing box and no count
    };
    // ParseRewards is static and needs only the parameters and the tables, so no screen is built
    // here.
    for (const auto& c : cases)
        EXPECT_EQ(UIMainCityRewardCollection::ParseRewards(*Params(c.rewardId, c.itemId, c.count)),
                  c.expected)
            << c.rewardId;
}

TEST_F(RewardCollectionTest,
       WithoutTheLotTheGainScreenOpensAtOnceAndTheOpenersCallbackRunsAfterIt) {
    auto& screen = Screen();
    auto p = Params(30);
    p->NeedLot = false;
    // The flag and the index are set to values whose effects can be seen: the flag has to arrive
    // in the gain record as IsAgain, and index 3 has to be marked as fetched.
    p->MIsAgain = true;
    p->MIdx = 3;
    int calls = 0;
    p->Callback = [&] { ++calls; };
    screen.OpenUI(eng::AnyRef::Share(p));
    UIGainData* gain = Gain();
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->inRewards, (Pairs{{10, 5}, {11, 4}}));
    EXPECT_TRUE(gain->IsAgain);
    EXPECT_TRUE(GameDataMgr::Instance().IsFetched(3));
    EXPECT_EQ(closed, std::vector<std::string>{"UIMainCityRewardCollection"});
    // Nothing is credited here: the gain screen does it.
    EXPECT_EQ(GameDataMgr::Instance().GetItemNum(10), 0);
    eng::Destroy(screen.GetObject());
    Step();
    // The screen is already destroyed here, so the gain record's callback must work without it. It
    // still has to reach the opener's callback exactly once.
    gain->Callback();
    EXPECT_EQ(calls, 1);
    // One close was sent on opening; the second has arrived by the time the gain callback returns.
    EXPECT_EQ(closed.size(), 2u);
}

TEST_F(RewardCollectionTest, WithTheLotTheGainScreenOpensOnlyWhenTheCardCompletes) {
    auto& screen = Screen();
    // Box 0 has no row, so the reward comes from the drawn item alone, three of item 11.
    auto p = Params(0, 11, 3);
    p->MIdx = 5;
    screen.OpenUI(eng::AnyRef::Share(p));
    // Until the card completes nothing is claimed: no gain screen, index 5 not fetched, and the
    // result button hidden.
    EXPECT_EQ(Gain(), nullptr);
    EXPECT_FALSE(screen.mBtnResult->GetObject().ActiveSelf());
    EXPECT_EQ(screen.mTextTip->Text(),
              GameDataMgr::Instance().GetCurLanguageText("来回滑动手指刮开涂层"));
    EXPECT_FALSE(GameDataMgr::Instance().IsFetched(5));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->CanComplete());
    // With the threshold at 0 no coating has to be removed, so a press and release far outside the
    // area is enough to complete the card.
    card->revealThreshold = 0.f;
    eng::ui::PointerEventData e;
    e.position = {-5000, -5000};
    card->OnPointerDown(e);
    card->OnPointerUp(e);
    // Leaves time for the claim to follow the release; the test does not expect it in the same
    // frame.
    StepSeconds(0.7);
    UIGainData* gain = Gain();
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->inRewards, (Pairs{{11, 3}}));
    EXPECT_TRUE(GameDataMgr::Instance().IsFetched(5));
}

TEST_F(RewardCollectionTest, ACardThatCannotCompleteClaimsDirectly) {
    // First there is no card at all, then a card whose image has no texture. Both must still give
    // the reward, or the player would be stuck on a screen that cannot finish.
    for (bool withCard : {false, true}) {
        // Emptied on each pass so that Gain cannot return the record of the pass before and the
        // error count starts from zero.
        opened.clear();
        openedParams.clear();
        logs().messages.clear();
        auto& screen = Screen(withCard, /*readable=*/false);
        screen.OpenUI(eng::AnyRef::Share(Params(40)));
        // The missing card logs one error; the card without a coating logs two.
        EXPECT_EQ(logs().Count(eng::LogType::Error), withCard ? 2 : 1) << withCard;
        ASSERT_NE(Gain(), nullptr) << withCard;
        EXPECT_EQ(Gain()->inRewards, (Pairs{{11, 4}}));
    }
}

TEST_F(RewardCollectionTest, AWrongParameterLogsAndStaysAndNoRewardsLogAndClose) {
    auto& screen = Screen();
    // An int instead of the parameter object is logged, but the screen neither closes nor hides
    // its result button.
    screen.OpenUI(eng::AnyRef::Make<int>(3));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "UIRewardClaim: 打开参数类型错误或为空"), 1);
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(screen.mBtnResult->GetObject().ActiveSelf());
    // A separate screen is used for the second half. closed was still empty above, so its single
    // entry comes from this one.
    auto& other = Screen();
    // Box 50 draws an item without a row and there is no drawn item to fall back on, so the reward
    // list is empty.
    other.OpenUI(eng::AnyRef::Share(Params(50)));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "UIRewardClaim: 没有有效的奖励内容"), 1);
    EXPECT_EQ(closed, std::vector<std::string>{"UIMainCityRewardCollection"});
    EXPECT_EQ(Gain(), nullptr);
}

TEST_F(RewardCollectionTest, ACellShowsItsCountOnlyForStackingItems) {
    const struct {
        int item, count;
        std::string text;
    } cases[] = {{10, 5, ""}, {11, 4, "x4"}, {77, 3, "keep"}};
    for (const auto& c : cases) {
        eng::GameObject& cell = world().CreateObject("Cell");
        eng::GameObject& num = Child<eng::ui::Label>(cell, "Num");
        // Starting from "keep" tells a label that was cleared from one that was never written.
        num.GetComponent<eng::ui::Label>()->SetText("keep");
        auto& item = cell.AddComponent<Hotfix::UI::UIRewardCollectionItem>();
        item.Num = num.GetComponent<eng::ui::Label>();
        item.SetData(c.item, c.count);
        EXPECT_EQ(num.GetComponent<eng::ui::Label>()->Text(), c.text) << c.item;
    }
}

}  // namespace
