/*
 * Checks the player's progress records in GameDataMgr: which guide is due, how pending trophies
 * become owned ones, and which trophy tiers can be claimed. Tests put their tables in place, call
 * Load, change the account through the manager, and read back its data, the stored preferences and
 * the tips shown. Claiming a tier and marking it as claimed are separate calls, and several checks
 * depend on that.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

// Unless told otherwise, a tier rewards 10 of item 1 and has no reward box.
F::Trophy Tier(int id, int num, int item = 1, int count = 10, int box = 0) {
    auto row = Blank<F::Trophy>();
    row.Id = id;
    row.TrophyNum = num;
    row.ItemId = item;
    row.ItemNum = count;
    row.RewardBoxId = box;
    return row;
}

class GameDataMgrGuide : public ProfileTest {};

TEST_F(GameDataMgrGuide, GuidesRunInOrderWithStoredAndRunOnlyFinishes) {
    auto& mgr = Load();
    EXPECT_TRUE(mgr.NeedGuide(UIGuideId::GuideStart));
    mgr.FinishGuide(UIGuideId::GuideStart, true);
    EXPECT_EQ(prefs().GetInt("GuideStart"), 1);
    EXPECT_FALSE(mgr.NeedGuide(UIGuideId::GuideStart));
    mgr.FinishGuide(UIGuideId::GuideChangeName, true);
    // With false the guide counts as finished for this run only. That is enough to make the next
    // guide due, but IsGuideFinished still says no, and after Restart the next guide is no longer
    // due.
    mgr.FinishGuide(UIGuideId::MainCityOpenMatch, false);
    EXPECT_TRUE(mgr.NeedGuide(UIGuideId::GuideSelectCombatMode));
    EXPECT_FALSE(mgr.IsGuideFinished(UIGuideId::MainCityOpenMatch));
    auto& again = Restart();
    EXPECT_FALSE(again.NeedGuide(UIGuideId::GuideSelectCombatMode));
    again.FinishGuide(UIGuideId::GuideSettlement, true);
    again.ResetGuide(UIGuideId::GuideSettlement);
    // The default of 9 shows that the reset wrote a 0 and did not just remove the key.
    EXPECT_EQ(prefs().GetInt("GuideSettlement", 9), 0);
    again.SetInGuide(true);
    EXPECT_TRUE(again.IsInGuide());
}

TEST_F(GameDataMgrGuide, PendingTrophiesAreReplacedAndCreditedThroughTheTrophyItem) {
    auto& mgr = Load();
    mgr.SetCachedTrophyNum(10);
    // A second call replaces the pending number, so 20 remains and not 30.
    mgr.SetCachedTrophyNum(20);
    EXPECT_EQ(mgr.MAccountData->CachedTrophyNum, 20);
    // Asking for 25 of 20 changes nothing, not even in part. Asking for 15 moves 15 to item 3 and
    // leaves 5 pending.
    mgr.ExchangeTrophyNum(25);
    EXPECT_EQ(mgr.GetItemNum(3), 0);
    mgr.ExchangeTrophyNum(15);
    EXPECT_EQ(mgr.MAccountData->CachedTrophyNum, 5);
    EXPECT_EQ(mgr.GetItemNum(3), 15);
}

TEST_F(GameDataMgrGuide, TrophyTipShowsAWaitingRewardOrTheNextGoal) {
    tables.Put("ferrowick_tbtrophy", std::vector<F::Trophy>{Tier(1, 10), Tier(2, 30), Tier(3, 60)});
    auto& mgr = Load();
    mgr.AddItem(3, 35);
    struct Case {
        std::vector<int> taken;
        int tier;
        bool waiting;
    };
    // With 35 trophies, tiers 10 and 30 are reached. The lowest unclaimed one is shown first, and
    // once both are taken the tip turns to 60 as the next goal and returns false.
    const Case cases[] = {{{}, 10, true}, {{1}, 30, true}, {{1, 2}, 60, false}};
    for (const auto& c : cases) {
        mgr.MAccountData->FetchedTrophyIdList = c.taken;
        int current = 0, tier = 0;
        EXPECT_EQ(mgr.GetTrophyTipInfo(current, tier), c.waiting);
        EXPECT_EQ(current, 35);
        EXPECT_EQ(tier, c.tier);
    }
    // An account without any list counts as nothing claimed. The first claim creates the list, and
    // a repeat must not add the id again.
    mgr.MAccountData->FetchedTrophyIdList.reset();
    EXPECT_FALSE(mgr.IsTrophyFetched(1));
    mgr.OnTrophyItemFetched(1);
    mgr.OnTrophyItemFetched(1);
    EXPECT_EQ(*mgr.MAccountData->FetchedTrophyIdList, std::vector<int>{1});
}

TEST_F(GameDataMgrGuide, TrophyRewardTipsAndARoleTierAddsTheRoleEachCall) {
    tables.Put("ferrowick_tbitem",
               std::vector<F::Item>{ItemRow(1, F::ItemType::Money), ItemRow(3, F::ItemType::Trophy),
                                    ItemRow(1002, F::ItemType::Role)});
    // Tier 3 rewards item 404, which has no row in the item table, so it gives nullptr although
    // enough trophies are owned.
    tables.Put("ferrowick_tbtrophy",
               std::vector<F::Trophy>{Tier(1, 10), Tier(2, 20, 1002, 1), Tier(3, 20, 404, 1)});
    auto& mgr = Load();
    int count = 0;
    EXPECT_EQ(mgr.TryGetTrophyReward(9, count), nullptr);
    EXPECT_EQ(mgr.TryGetTrophyReward(1, count), nullptr);
    EXPECT_EQ(tips, (std::vector<std::string>{"奖励不存在", "奖杯数量不足以领取该奖励"}));
    mgr.AddItem(3, 20);
    EXPECT_EQ(mgr.TryGetTrophyReward(1, count)->Id, 1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(mgr.GetItemNum(1), 500);  // not a role: the gain screen adds it
    EXPECT_EQ(mgr.TryGetTrophyReward(2, count)->Id, 1002);
    // OnTrophyItemFetched has not been called for tier 2, so it can be claimed again and the role
    // item is added a second time.
    EXPECT_EQ(mgr.TryGetTrophyReward(2, count)->Id, 1002);
    EXPECT_EQ(mgr.GetItemNum(1002), 2);
    EXPECT_EQ(mgr.TryGetTrophyReward(3, count), nullptr);
    mgr.OnTrophyItemFetched(1);
    tips.clear();
    EXPECT_EQ(mgr.TryGetTrophyReward(1, count), nullptr);
    EXPECT_EQ(tips, std::vector<std::string>{"已领取该奖励"});
}

}  // namespace
}  // namespace profile_test
