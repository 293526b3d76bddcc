/*
 * Drives an advert gift widget through offer, lock, countdown and renewed offer without playing an
 * advert. The fixture builds the widget by hand, binds a shop row with InitData and answers the
 * advert by calling the widget's static callback directly. Two clocks matter: stepped frame time
 * runs the visible countdown, while a wall clock held in the fixture has to pass the cooldown as
 * well. Grants are recorded as strings, and one test checks the parameters with which a granted
 * gift opens the reward collection.
 */
#include "Hotfix/UI/Logic/UIMovieGift/UIMovieGiftItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameAdMgr.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Hotfix/UI/UIMovieGift/UIMovieGift.h"
#include "engine/core/world.h"
#include "engine/platform/datetime.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::RewardCollectionParams;
using Hotfix::UI::UIMovieGift;
using Hotfix::UI::UIMovieGiftItem;
using Marrowfen::Quillory::GameAdMgr;
using profile_test::GameDataMgr;
namespace F = profile_test::F;

// Builds a daily-limited shop row. The defaults describe a plain advert gift: no reward box, no
// scratch card, purchase by LookAD.
F::Shop ShopRow(int id, int times, int cd, int itemId, int itemNum, int rewardId = 0,
                int needLot = 0, F::ShopPurchaseType type = F::ShopPurchaseType::LookAD) {
    auto row = profile_test::Blank<F::Shop>();
    row.Id = id;
    row.PrefabName = "MovieGiftItem";
    row.PurchaseType = type;
    row.LmtType = F::ShopLmtType::Daily;
    row.LmtTimes = times;
    row.CdSeconds = cd;
    row.ItemId = itemId;
    row.ItemNum = itemNum;
    row.RewardId = rewardId;
    row.NeedLot = needLot;
    return row;
}

// A gift widget on a tree of its own over the real profile and advert limits, with a wall clock
// the test moves: row 1 (two watches, a 5-s cooldown, 300 coins), row 2 (a reward box with the
// scratch card), row 9 not an advert.
class GiftTest : public profile_test::ProfileTest {
public:
    GiftTest() {
        // Row 1 grants an item directly, row 2 has no item but reward 31, and row 9 differs in its
        // purchase type, which makes it invalid for this widget.
        tables.Put(
            "ferrowick_tbshop",
            std::vector<F::Shop>{ShopRow(1, 2, 5, 1, 300), ShopRow(2, 1, 60, 0, 0, 31, 1),
                                 ShopRow(9, 1, 0, 1, 1, 0, 0, F::ShopPurchaseType::CostItem)});
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        // The source reads the member at every call, so assigning wall moves the engine's clock at
        // once.
        engine().Wall().SetSource([this] { return wall; });
        item = &Make();
    }
    // The source captures this fixture, so it has to be removed before the fixture's members go.
    ~GiftTest() override { engine().Wall().SetSource(nullptr); }

    // Builds the widget with the components it works with on its own root. The icon, label and
    // lock are assigned by hand, in place of references a prefab would carry.
    UIMovieGiftItem& Make() {
        eng::GameObject& root = world().CreateObject("MovieGiftItem");
        root.AddComponent<eng::ui::RectBox>();
        root.AddComponent<eng::ui::Image>();
        root.AddComponent<eng::ui::Button>();
        auto& w = root.AddComponent<UIMovieGiftItem>();
        auto& icon = world().CreateObject("ImgItemIcon", &root.GetTransform());
        w.ImgItemIcon = eng::Ref<eng::ui::Image>(&icon.AddComponent<eng::ui::Image>());
        auto& tip = world().CreateObject("TextTip", &root.GetTransform());
        w.TextTip = eng::Ref<eng::ui::Label>(&tip.AddComponent<eng::ui::Label>());
        w.ImgLocked =
            eng::Ref<eng::GameObject>(&world().CreateObject("ImgLocked", &root.GetTransform()));
        return w;
    }

    // Dereferences the lookup directly, so the id must be one of the rows put in the table.
    const F::Shop& Row(int id) {
        return *GameDataMgr::Instance().ConfigTables->TbShop().GetOrDefault(id);
    }
    std::string Tip() const { return item->TextTip.Get()->Text(); }
    bool Locked() const { return item->ImgLocked.Get()->ActiveSelf(); }
    // Binds a row and records each grant as "item x count @ row"; 300 of item 1 from row 1 becomes
    // "1x300@1".
    void Init(int id) {
        item->InitData(Row(id), [this](int i, int n, const F::Shop& r) {
            results.push_back(std::to_string(i) + "x" + std::to_string(n) + "@" +
                              std::to_string(r.Id));
        });
    }
    // A watched advert, as the channel answers it.
    void Watched(bool ok = true) {
        // Passes the row and the grant action separately from the widget, because the callback
        // must also work once the widget is gone.
        UIMovieGiftItem::_onLookDiamondAd(eng::Ref<UIMovieGiftItem>(item), item->mShopConfig,
                                          item->mShowRewardResultAction, ok);
    }

    eng::DateTime wall{2025, 3, 1, 2, 0, 0};
    UIMovieGiftItem* item = nullptr;
    std::vector<std::string> results;
};

TEST_F(GiftTest, WithWatchesLeftItOffersTheGiftAndTheLastWatchLocksItAndCountsDown) {
    Init(1);
    const std::string now = GameDataMgr::Instance().GetCurLanguageText("立即领取");
    EXPECT_EQ(Tip(), now);
    EXPECT_FALSE(Locked());
    Watched();
    // The first of two watches grants the coins but leaves the gift unlocked, since one watch
    // remains.
    EXPECT_EQ(results, std::vector<std::string>{"1x300@1"});
    EXPECT_FALSE(Locked());
    Watched();
    EXPECT_TRUE(Locked());
    // The cooldown starts with the watch that uses up the limit, at the row's full 5 seconds.
    EXPECT_EQ(item->leftSeconds, 5);
    EXPECT_EQ(Tip(), now) << "the text waits for the countdown";
    // Second by second through the frame time.
    StepSeconds(1.05);
    // After 1.05 s one whole second has passed: 5 - 1 = 4. The extra 0.05 s keeps the check clear
    // of the tick's edge.
    EXPECT_EQ(item->leftSeconds, 4);
    EXPECT_EQ(Tip(), "00:00:04");
    StepSeconds(1.0);
    EXPECT_EQ(Tip(), "00:00:03");
    // The wall clock reaches the end with the countdown: the gift is offered again.
    wall = wall.AddSeconds(6);
    // Frame time now totals 1.05 + 1.0 + 3.1 = 5.15 s, and the wall clock has moved 6 s; both are
    // past the 5-s cooldown.
    StepSeconds(3.1);
    EXPECT_EQ(Tip(), now);
    EXPECT_FALSE(Locked());
    EXPECT_EQ(item->leftSeconds, 0);
}

TEST_F(GiftTest, WithNoWatchLeftATapTipsAndPlaysNoAdvert) {
    Init(1);
    Watched();
    Watched();
    tips.clear();
    // No time is stepped in this test, so it is the tap that replaces the offer text with the
    // remaining time.
    item->onBtnLookAdClicked();
    EXPECT_EQ(tips, std::vector<std::string>{"次数已经用完"});
    EXPECT_EQ(Tip(), "00:00:05");
    // Still the two grants from the watches above; the refused tap added none.
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(GiftTest, AFailedAdvertCountsNothingAndALateOneStillGrantsAndCounts) {
    Init(1);
    Watched(false);
    EXPECT_TRUE(results.empty());
    int remaining = 0, cd = 0, per = 0;
    GameAdMgr::Instance().GetAdStatus(1, remaining, cd, per);
    // A failed advert must not use up a watch, so both of row 1's remain.
    EXPECT_EQ(remaining, 2);
    // The widget is gone when the advert ends.
    const auto action = item->mShowRewardResultAction;
    // The action was copied out first, because the widget's own copy goes with it.
    eng::Destroy(item->GetObject());
    Step();
    // An empty widget reference stands for the destroyed one. The row belongs to the config
    // tables, so it outlives the widget.
    UIMovieGiftItem::_onLookDiamondAd(eng::Ref<UIMovieGiftItem>(), &Row(1), action, true);
    EXPECT_EQ(results, std::vector<std::string>{"1x300@1"});
    GameAdMgr::Instance().GetAdStatus(1, remaining, cd, per);
    // The late watch still counts against the limit: 2 - 1 = 1.
    EXPECT_EQ(remaining, 1);
}

TEST_F(GiftTest, AnInvalidRowShowsNothingAndIgnoresTaps) {
    // A marker text shows that InitData leaves the label alone, which a check for an empty label
    // could not tell from clearing it.
    item->TextTip.Get()->SetText("unchanged");
    Init(9);
    EXPECT_EQ(item->leftSeconds, 0);
    EXPECT_EQ(Tip(), "unchanged");
    tips.clear();
    item->onBtnLookAdClicked();
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(Tip(), "unchanged");
}

TEST_F(GiftTest, TheRowDecidesTheRewardCollectionsBoxOrItemAndItsScratchCard) {
    opened.clear();
    // The 99s appear in neither row, so finding item 1 and count 300 below proves that the row is
    // used and not these arguments.
    UIMovieGift::onBtnGiftItemClicked(99, 99, Row(1));
    UIMovieGift::onBtnGiftItemClicked(0, 0, Row(2));
    ASSERT_EQ(opened, (std::vector<std::string>{"UIMainCityRewardCollection",
                                                "UIMainCityRewardCollection"}));
    auto* single = openedParams[0].As<RewardCollectionParams>();
    auto* box = openedParams[1].As<RewardCollectionParams>();
    ASSERT_NE(single, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(single->RewardId, 0);
    EXPECT_EQ(single->MItemId, 1);
    EXPECT_EQ(single->MItemNum, 300);
    EXPECT_FALSE(single->NeedLot);
    EXPECT_EQ(box->RewardId, 31);
    EXPECT_EQ(box->MItemId, 0);
    // The row's NeedLot of 1 becomes true here; row 1's 0 became false.
    EXPECT_TRUE(box->NeedLot);
}

TEST_F(GiftTest, ADestroyedWidgetUnbindsItsButtonAndDropsItsRow) {
    Init(1);
    auto* button = item->GetObject().GetComponent<eng::ui::Button>();
    const int bound = button->OnClick().Count();
    // Called directly, so the button outlives the call and its handler count can be compared:
    // exactly one handler, the widget's own, must go.
    item->OnDestroyed();
    EXPECT_EQ(button->OnClick().Count(), bound - 1);
    EXPECT_EQ(item->mShopConfig, nullptr);
    EXPECT_FALSE(item->mShowRewardResultAction);
}

}  // namespace
