/*
 * Checks the inventory, role, skin and outfit rules of GameDataMgr, and the analytics event for a
 * crossed trophy grade. Every test loads a manager over small tables that a fixture fills in, then
 * acts through calls such as AddItem, DoRoleLevelup or GetOutfitAddedValues. Adding an item can do
 * more than raise a count: depending on its type it unlocks a skin, unlocks a role and opens a
 * pop-up, or reports a grade. Tests that need a bare count therefore write to ItemInfoDic
 * directly.
 */
#include <gtest/gtest.h>

#include "Hotfix/UI/Logic/UIObtainRole/OpenObtainRoleParams.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;
using Parts = OrderedMap<SkinType, int>;

// Role 1001 (the starting role, selected at 1001001), role 1002 locked at 1002000 and bought
// (Purchase), a capped piece item 7, skins and an outfit 10010.
class GameDataMgrItems : public ProfileTest {
protected:
    GameDataMgrItems() {
        tables.Put("ferrowick_tbitem",
                   std::vector<F::Item>{
                       ItemRow(1, F::ItemType::Money), ItemRow(3, F::ItemType::Trophy),
                       ItemRow(7, F::ItemType::RolePiece, 10), ItemRow(1001, F::ItemType::Role),
                       ItemRow(1002, F::ItemType::Role), ItemRow(100103, F::ItemType::RoleWeapon)});
        tables.Put(
            "ferrowick_tbrole",
            std::vector<F::Role>{RoleRow(1001), RoleRow(1002, F::RoleAcquisitionType::Purchase)});
        // Going from 1001001 to 1001002 costs 100 of item 1 and 5 of item 7. A next id of 0 marks
        // the highest level, and 1002000 is the locked stage of role 1002.
        tables.Put(
            "ferrowick_tbrolelevel",
            std::vector<F::RoleLevel>{LevelRow(1001001, 1001002, 100, 7, 5), LevelRow(1001002, 0),
                                      LevelRow(1002000, 1002001),
                                      LevelRow(1002001, 1002002, 0, 7, 0), LevelRow(1002002, 0)});
        // The bonus numbers come in threes: property, flat amount, share of the base value in
        // ten-thousandths. {1, 50, 1000} adds 50 hp and a tenth of the base hp. Property 2 is
        // attack and 4 is movement, while 9 adds to none of the three values tested here.
        tables.Put("ferrowick_tbnewskin",
                   std::vector<F::NewSkin>{
                       SkinRow(100100, 1001, F::SkinType::Head, 1),
                       SkinRow(100101, 1001, F::SkinType::Body, 1, {1, 50, 1000}),
                       SkinRow(100102, 1001, F::SkinType::Weapon, 1, {2, 5, 0, 4, 1, 2000}),
                       SkinRow(100103, 1001, F::SkinType::Weapon, 0, {9, 100, 100}),
                       SkinRow(100203, 1001, F::SkinType::Head, 0),
                       SkinRow(100200, 1002, F::SkinType::Head, 1),
                       SkinRow(100201, 1002, F::SkinType::Body, 1),
                       SkinRow(100202, 1002, F::SkinType::Weapon, 1)});
        auto outfit = Blank<F::Outfit>();
        outfit.Id = 10010;
        outfit.ItemIdAry = {100101, 100102, 100103};
        outfit.AddPropsAry = {1, 7, 0, 2, 3, 0};
        tables.Put("ferrowick_tboutfit", std::vector<F::Outfit>{outfit});
        // A new account begins with role level 1001001 and 1000 of item 1, the balance the money
        // tests count from.
        tables.Put("ferrowick_tbgameconfig",
                   std::vector<F::GameConfig>{Cfg(2003, {1001001, 1, 1000})});
    }
};

TEST_F(GameDataMgrItems, AddingRespectsTheStackCapAndReportsTheRequestedCount) {
    auto& mgr = Load();
    mgr.AddItem(7, 8);
    itemChanges.clear();
    // 8 + 5 goes over the cap of 10, so 10 is stored while the event carries the requested 5
    // beside the new total. Once the stack is full, a further add neither sends an event nor
    // changes the stored account.
    mgr.AddItem(7, 5);
    EXPECT_EQ(mgr.GetItemNum(7), 10);
    EXPECT_EQ(itemChanges, (std::vector<ItemChange>{{7, 5, 10}}));
    std::string stored = prefs().GetString("AAA");
    mgr.AddItem(7, 1);
    EXPECT_EQ(itemChanges.size(), 1u);
    EXPECT_EQ(prefs().GetString("AAA"), stored);
    // An id without a row leaves an entry of 0 and sends nothing.
    mgr.AddItem(4242, 3);
    EXPECT_EQ(mgr.GetItemNum(4242), 0);
    EXPECT_TRUE(mgr.MAccountData->ItemInfoDic->Contains(4242));
    EXPECT_EQ(itemChanges.size(), 1u);
}

TEST_F(GameDataMgrItems, CostItemOnlySpendsWhatIsOwned) {
    auto& mgr = Load();
    // A cost above the balance is refused whole: no partial payment and no event.
    mgr.CostItem(1, 2000);
    EXPECT_EQ(mgr.GetItemNum(1), 1000);
    EXPECT_TRUE(itemChanges.empty());
    mgr.CostItem(1, 300);
    EXPECT_EQ(mgr.GetItemNum(1), 700);
    EXPECT_EQ(itemChanges, (std::vector<ItemChange>{{1, -300, 700}}));
    // An id without an entry is never enough, not even for a need of 0.
    EXPECT_FALSE(mgr.HasEnoughItem(99, 0));
    EXPECT_TRUE(mgr.HasEnoughItem(1, 700));
}

TEST_F(GameDataMgrItems, ASkinItemUnlocksTheSkinEvenAtTheCap) {
    auto& mgr = Load();
    EXPECT_FALSE(mgr.IsRoleHasUnlockedNewSkin(1001, 100103));
    mgr.AddItem(100103, 1);
    // Found with the role id and with any of its role-level ids.
    for (int id : {1001, 1001001, 1001002})
        EXPECT_TRUE(mgr.IsRoleHasUnlockedNewSkin(id, 100103)) << id;
    EXPECT_FALSE(mgr.IsRoleHasUnlockedNewSkin(1002, 100103));
    EXPECT_TRUE(mgr.SetRoleWearNewSkin(1001001, 100103));
    EXPECT_TRUE(mgr.IsNewSkinWorn(1001, 100103));
    // A skin that was never unlocked is refused, with an error that names the role and the skin.
    EXPECT_FALSE(mgr.SetRoleWearNewSkin(1001, 100203));
    EXPECT_EQ(CountLogs(eng::LogType::Error, "--------角色1001未解锁皮肤100203-----"), 1);
}

TEST_F(GameDataMgrItems, ARoleItemUnlocksTheRoleOnceAndAlwaysOpensThePopUp) {
    auto& mgr = Load();
    mgr.AddItem(1002, 1);
    // Unlocking puts the first real level, 1002001, in the list and not the locked stage 1002000.
    // The role's three default skins are put on in the same step.
    EXPECT_EQ(*mgr.MAccountData->RoleList, (std::vector<int>{1001001, 1002001}));
    EXPECT_EQ(mgr.GetRoleWornNewSkinDic(1002).size(), 3u);
    ASSERT_EQ(opened, std::vector<std::string>{"UIObtainRole"});
    EXPECT_EQ(openedParams[0].As<Hotfix::UI::OpenObtainRoleParams>()->ItemId, 1002);
    std::string account = prefs().GetString("AAA");
    // An owned role leaves the list unchanged, but the pop-up is still opened a second time.
    mgr.AddItem(1001, 1);  // already owned
    EXPECT_EQ(*mgr.MAccountData->RoleList, (std::vector<int>{1001001, 1002001}));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(GameDataMgrItems, LevellingUpChecksPiecesFirstThenMoneyAndMovesTheSelection) {
    auto& mgr = Load();
    // Empties the money first, so money and pieces are both short. The only tip is then about
    // pieces, which shows which check comes first.
    mgr.CostItem(1, 1000);
    tips.clear();
    EXPECT_FALSE(mgr.DoRoleLevelup(1001001));
    EXPECT_EQ(tips, std::vector<std::string>{"碎片不足"});
    mgr.AddItem(7, 5);
    tips.clear();
    EXPECT_FALSE(mgr.DoRoleLevelup(1001001));
    EXPECT_EQ(tips, std::vector<std::string>{"金币不足"});
    mgr.AddItem(1, 150);
    tips.clear();
    itemChanges.clear();
    EXPECT_TRUE(mgr.DoRoleLevelup(1001001));
    EXPECT_EQ(tips, std::vector<std::string>{"升级成功"});
    EXPECT_EQ(mgr.MAccountData->SelectedRoleLevelId, 1001002);
    EXPECT_EQ(levelups, (std::vector<std::pair<int, int>>{{1001001, 1001002}}));
    // Money is taken before pieces, 150 - 100 = 50 and then 5 - 5 = 0, and listeners see the
    // changes in that order.
    EXPECT_EQ(itemChanges, (std::vector<ItemChange>{{1, -100, 50}, {7, -5, 0}}));
    tips.clear();
    EXPECT_FALSE(mgr.DoRoleLevelup(1001002));
    EXPECT_EQ(tips, std::vector<std::string>{"已经是最高等级"});
}

TEST_F(GameDataMgrItems, UnlockingABoughtRoleWearsItsDefaultsAndLeavesTheSelection) {
    auto& mgr = Load();
    EXPECT_FALSE(mgr.DoRoleLevelup(1002000));
    EXPECT_EQ(tips, std::vector<std::string>{"未解锁"});
    // Written directly because AddItem would unlock the role by itself and leave DoRoleLevelup
    // nothing to do.
    mgr.MAccountData->ItemInfoDic->Set(1002, 1);
    tips.clear();
    EXPECT_TRUE(mgr.DoRoleLevelup(1002000));
    EXPECT_TRUE(tips.empty());
    // The selection follows a level-up of the selected role only, so unlocking another role leaves
    // it at 1001001.
    EXPECT_EQ(mgr.MAccountData->SelectedRoleLevelId, 1001001);
    Parts worn = (*mgr.MAccountData->WornNewSkinDic)[1002];
    EXPECT_EQ(*worn.Find(SkinType::Head), 100200);
    EXPECT_EQ(*worn.Find(SkinType::Body), 100201);
    EXPECT_EQ(*worn.Find(SkinType::Weapon), 100202);
    // A next level costing 0 pieces never refuses, even without a piece entry.
    mgr.MAccountData->ItemInfoDic->Set(7, 0);
    // An empty inventory has no entry at all for item 7, which is a different case from an entry
    // of 0.
    mgr.MAccountData->ItemInfoDic = OrderedMap<int, int>{};
    mgr.AddItem(1, 10);
    EXPECT_TRUE(mgr.DoRoleLevelup(1002001));
}

TEST_F(GameDataMgrItems, DebutAndTheRoleBadge) {
    auto& mgr = Load();
    mgr.DebutRole(1001001);
    EXPECT_EQ(tips, std::vector<std::string>{"已登场"});
    mgr.DebutRole(1002000);
    EXPECT_EQ(mgr.MAccountData->SelectedRoleLevelId, 1002000);
    EXPECT_EQ(tips.back(), "登场成功");
    // No pieces are owned for 1001 and no item for 1002, so neither role can advance. Item 1002
    // then makes an unlock possible, but HasRole stays false until the unlock has been done.
    EXPECT_FALSE(mgr.HasRoleCanLevelupOrUnlock());
    mgr.MAccountData->ItemInfoDic->Set(1002, 1);
    EXPECT_TRUE(mgr.HasRoleCanLevelupOrUnlock());
    EXPECT_TRUE(mgr.HasRole(1001));
    EXPECT_FALSE(mgr.HasRole(1002));
}

TEST_F(GameDataMgrItems, OutfitBonusCountsOnlyACompleteSetAndRoundsUp) {
    auto& mgr = Load();
    struct Case {
        const char* name;
        std::vector<std::pair<SkinType, int>> skins;
        int hp, atk;
    };
    // A skin id divided by 10 gives its outfit: 100101 gives 10010 and 100203 gives 10020. The
    // mixed set has two different quotients and loses the outfit's 7 hp and 3 attack, keeping what
    // its skins add. 999999 has no row and is skipped, so it does not break the set.
    const Case cases[] = {
        // 100101: ceil(0.1 x 1200 + 50) = 170 hp; 100102: 5 atk; outfit 10010: 7 hp, 3 atk.
        {"complete outfit",
         {{SkinType::Head, 100103}, {SkinType::Body, 100101}, {SkinType::Weapon, 100102}},
         177,
         8},
        {"mixed set",
         {{SkinType::Head, 100203}, {SkinType::Body, 100101}, {SkinType::Weapon, 100102}},
         170,
         5},
        // Every counted skin shares the quotient 10010, so even one skin brings the outfit.
        {"one skin", {{SkinType::Body, 100101}}, 177, 3},
        {"other outfit id", {{SkinType::Head, 100203}}, 0, 0},
        {"unknown skins take no part",
         {{SkinType::Head, 999999}, {SkinType::Body, 100101}, {SkinType::Weapon, 100102}},
         177,
         8},
    };
    for (const auto& c : cases) {
        // The map is built anew for each case, so parts from the case before cannot count.
        Parts skins;
        for (const auto& [part, id] : c.skins)
            skins.Set(part, id);
        int hp = 0, atk = 0;
        float move = 0.f;
        mgr.GetOutfitAddedValues(1001001, skins, hp, atk, move);
        EXPECT_EQ(hp, c.hp) << c.name;
        EXPECT_EQ(atk, c.atk) << c.name;
    }
    int hp = 0, atk = 0;
    float move = 0.f;
    mgr.GetOutfitAddedValues(1001001, hp, atk, move);  // the worn defaults 100100..100102
    EXPECT_EQ(hp, 177);
    // The weapon 100102 adds a fifth of the base movement of 5, plus 1 flat, which makes 2.
    EXPECT_FLOAT_EQ(move, 5.f * 2000 * 0.0001f + 1.f);
    // hp still holds 177 from the call above, so a 0 here shows that an unknown role level clears
    // the outputs and does not leave them untouched.
    mgr.GetOutfitAddedValues(424242, hp, atk, move);
    EXPECT_EQ(hp, 0);
}

TEST_F(GameDataMgrItems, BotSkinsArePickedPerPartAndAMissingPartCarriesZero) {
    auto& mgr = Load();
    // Parts are drawn in this order and stored in it too, so Body is the first entry. The head
    // drawn is 100203, a skin the player has not unlocked, since bots may wear any skin of the
    // role.
    draws = {0, 1, 0};  // Body, Head (second of two), Weapon
    Parts bot = mgr.GetAIRandomNewSkinList(1001001);
    EXPECT_EQ(*bot.Find(SkinType::Body), 100101);
    EXPECT_EQ(*bot.Find(SkinType::Head), 100203);
    EXPECT_EQ(*bot.Find(SkinType::Weapon), 100102);
    EXPECT_EQ(bot.begin()->first, SkinType::Body);
    EXPECT_TRUE(mgr.GetAIRandomNewSkinList(5555).empty());
}

TEST_F(GameDataMgrItems, DuplicateDefaultsAreReportedAndTheFirstKept) {
    tables.Put("ferrowick_tbnewskin",
               std::vector<F::NewSkin>{SkinRow(100100, 1001, F::SkinType::Head, 1),
                                       SkinRow(100105, 1001, F::SkinType::Head, 1)});
    auto& mgr = Load();
    auto defaults = mgr.GetRoleDefaultNewSkin(1001);
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0]->Id, 100100);
    // At least one line is required and not exactly one, because more than one call may look up
    // the defaults and report the duplicate.
    EXPECT_GE(CountLogs(eng::LogType::Error, "已选用 100100，忽略重复的 100105"), 1);
    EXPECT_EQ(mgr.GetRoleWornNewSkinPrefabList(1001), std::vector<std::string>{"Pfb_SkinU10010_0"});
}

TEST_F(GameDataMgrItems, RoleLookupsAcceptRoleAndRoleLevelIds) {
    auto& mgr = Load();
    int roleId = 0;
    EXPECT_TRUE(mgr.GetRoleConfigId(1002001, roleId));
    EXPECT_EQ(roleId, 1002);
    EXPECT_TRUE(mgr.GetRoleConfigId(1001, roleId));
    EXPECT_EQ(roleId, 1001);
    // An unknown id also overwrites the output with -1, so the 1001 from the call before cannot be
    // mistaken for a result.
    EXPECT_FALSE(mgr.GetRoleConfigId(77, roleId));
    EXPECT_EQ(roleId, -1);
    EXPECT_EQ(mgr.GetRoleLevelByRoleIdAndLevel(1002, 1)->Id, 1002001);
    int role = 0, level = 0;
    mgr.GetCurRoleIdLevel(role, level);
    EXPECT_EQ(role, 1001);
    EXPECT_EQ(level, 1);
    int outfitRarity = 0;
    std::string name;
    EXPECT_EQ(mgr.GetOutfitByNewSkinId(100102, outfitRarity, name)->Id, 10010);
    // 100200 has a skin row but appears in no outfit's item list, so the lookup gives nullptr and
    // logs the id once.
    EXPECT_EQ(mgr.GetOutfitByNewSkinId(100200, outfitRarity, name), nullptr);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "没有找到对应的物品ID100200(在Outfit里查询)"), 1);
}

}  // namespace
}  // namespace profile_test

#include "Hotfix/AnalyticsAgent.h"
#include "engine/core/world.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

class GameDataMgrTrophyGrades : public ProfileTest {
protected:
    GameDataMgrTrophyGrades() {
        std::vector<F::Trophy> tiers;
        // Each row's id equals its trophy count, so the reported value can be read as the
        // threshold that was crossed.
        for (int num : {50, 100}) {
            auto row = Blank<F::Trophy>();
            row.Id = num;
            row.TrophyNum = num;
            row.SegGrade = "G";
            row.SegLevel = "L";
            tiers.push_back(row);
        }
        tables.Put("ferrowick_tbtrophy", tiers);
    }
};

TEST_F(GameDataMgrTrophyGrades, ACrossedGradeIsReportedOncePerCall) {
    auto& mgr = Load();
    // AddItem reports through AnalyticsAgent::Instance, so the component must exist and the engine
    // be stepped once before the cases run.
    auto& agent = world().CreateObject("analytics").AddComponent<AnalyticsAgent>();
    Step();
    ASSERT_EQ(AnalyticsAgent::Instance, &agent);
    struct Case {
        int from, add;
        const char* reported;
    };
    // 45 + 10 = 55 crosses 50. 45 + 75 = 120 crosses both 50 and 100, yet only 50 is reported. 45
    // + 4 = 49 falls short, and a start at exactly 50 has that grade already, so the marker stays
    // in both.
    const Case cases[] = {{45, 10, "50"}, {45, 75, "50"}, {45, 4, "none"}, {50, 10, "none"}};
    for (const auto& c : cases) {
        // Sets the starting count without AddItem, so preparing a case cannot send an event of its
        // own.
        mgr.MAccountData->ItemInfoDic->Set(3, c.from);
        agent.LogNewGuideSceneProg("none");  // a marker in the last event's parameters
        mgr.AddItem(3, c.add);
        EXPECT_EQ(agent.EventParams().Get("prog_value"), c.reported) << c.from << "+" << c.add;
    }
}

}  // namespace
}  // namespace profile_test
