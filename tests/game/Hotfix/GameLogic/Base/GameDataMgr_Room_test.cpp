/*
 * Exercises the room roster and the colours looked up from it. Seats enter through SetRoomInfo for
 * the local player, AddAIPlayer for bots or AddPlayer directly, and land in an insertion-ordered
 * dictionary that the name, skin and colour queries read. Colour entries differ in their red
 * channel, so one float tells which table entry or seat a lookup used.
 */
#include <gtest/gtest.h>

#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

// Colour entry i of the test tuning asset has red i / 10.
float Red(const eng::Color& c) {
    return c.r;
}

class GameDataMgrRoom : public ProfileTest {
protected:
    GameDataMgrRoom() {
        tables.Put("ferrowick_tblanguage",
                   std::vector<F::Language>{LangRow("RobotName1", "机器人一", "Bot One")});
    }
};

// The ids and the seat limit are stored before the role level is looked up. With 9999001 they are
// kept but no roster is created; the second call, with an existing row, fills in name, skins and
// camp colour.
TEST_F(GameDataMgrRoom, ThePlayerSeatNeedsARoleLevelRow) {
    auto& mgr = Load();
    mgr.SetRoomInfo(1, 9999001, 1, CombatCamp::Camp1, 6);
    EXPECT_EQ(mgr.mRoomData.LocalPlayerId, 1);
    EXPECT_EQ(mgr.mRoomData.LocalPlayerRoleLevelConfigId, 9999001);
    EXPECT_EQ(mgr.mRoomData.MaxPlayerNum, 6);
    EXPECT_FALSE(mgr.mRoomData.PlayerIdList.has_value());
    mgr.SetRoomInfo(1, 1001001, 1, CombatCamp::Camp1, 6);
    EXPECT_EQ(mgr.mRoomData.GetPlayerName(1), "Varn Shooter");
    EXPECT_EQ(mgr.mRoomData.GetRoleNewSkinDic(1).size(), 3u);
    EXPECT_FLOAT_EQ(Red(mgr.GetLocalPlayerCampColor()), 0.1f);
}

TEST_F(GameDataMgrRoom, ASeatAddedTwiceKeepsItsFirstEntryAndOddCampsGetEntryZero) {
    auto& mgr = Load();
    mgr.AddAIPlayer(4, 1001001, 1, 11, -1, CombatCamp::Camp2);
    mgr.AddAIPlayer(4, 1002000, 2, 12, -1, CombatCamp::Camp3);
    EXPECT_EQ(mgr.mRoomData.GetRoleLevelConfiId(4), 1001001);
    EXPECT_EQ(mgr.mRoomData.GetPlayerName(4), "Bot One");
    EXPECT_EQ(mgr.mRoomData.InfoDic->Find(4)->AIId, 11);
    // The seats become 19, 29 and 120, each new to the roster, so the rule that keeps a first
    // entry cannot hide the colour result.
    for (int camp : {-1, 9, 100}) {
        mgr.mRoomData.AddPlayer(20 + camp, 1001001, 0, 1, {}, static_cast<CombatCamp>(camp), "x");
        EXPECT_FLOAT_EQ(Red(mgr.mRoomData.InfoDic->Find(20 + camp)->CampColor), 0.f) << camp;
    }
    // An int argument is a seat id, not a camp; seat 777 does not exist and falls to entry zero as
    // well.
    EXPECT_FLOAT_EQ(Red(mgr.GetCampColor(777)), 0.f);
    EXPECT_FLOAT_EQ(Red(mgr.GetCampFGColor(static_cast<CombatCamp>(40))), 0.f);
}

TEST_F(GameDataMgrRoom, RepresentativeColourPrefersTheSeatThenTheFirstOfTheCamp) {
    auto& mgr = Load();
    // A brawl roster: seat 4 has camp 5, seats 6 and 2 (in that order) camp 2.
    mgr.mRoomData.AddPlayer(4, 1001001, 0, 1, {}, CombatCamp::Camp5, "a");
    mgr.mRoomData.AddPlayer(6, 1001001, 0, 1, {}, CombatCamp::Camp2, "b");
    // Seat 6 is recoloured so that 0.66 can only come from the seat itself; seat 2 and the table
    // would both give 0.2.
    mgr.mRoomData.InfoDic->Find(6)->CampColor = eng::Color{0.66f, 0, 0, 1};
    mgr.mRoomData.AddPlayer(2, 1001001, 0, 1, {}, CombatCamp::Camp2, "c");
    // Seat 4 wins although its camp is 5, not the requested 2. Without a known seat the first
    // member of the camp answers, and camp 3, having no members, takes table entry 3.
    EXPECT_FLOAT_EQ(Red(mgr.GetPaintCampRepresentativeColor(CombatCamp::Camp2, 4)), 0.5f);
    EXPECT_FLOAT_EQ(Red(mgr.GetPaintCampRepresentativeColor(CombatCamp::Camp2, 0)), 0.66f);
    EXPECT_FLOAT_EQ(Red(mgr.GetPaintCampRepresentativeColor(CombatCamp::Camp3, 0)), 0.3f);
    EXPECT_FLOAT_EQ(Red(mgr.GetPaintCampRepresentativeColor(CombatCamp::Camp3, 9)), 0.3f);
    std::vector<int> order;
    for (const auto& [id, info] : *mgr.mRoomData.InfoDic)
        order.push_back(id);
    EXPECT_EQ(order, (std::vector<int>{4, 6, 2}));
}

TEST_F(GameDataMgrRoom, ResetDataEmptiesTheRoster) {
    auto& mgr = Load();
    mgr.SetRoomInfo(1, 1001001, 1, CombatCamp::Camp1, 6);
    mgr.mRoomData.ResetData();
    EXPECT_EQ(mgr.mRoomData.GetRoleLevelConfiId(1), 0);
    EXPECT_EQ(mgr.mRoomData.GetPlayerName(1), "");
    EXPECT_TRUE(mgr.mRoomData.GetRoleNewSkinDic(1).empty());
    EXPECT_EQ(mgr.mRoomData.MaxPlayerNum, 0);
    // Resetting a roster that was never filled creates the empty id list, which is otherwise
    // unset.
    RoomData never;
    never.ResetData();
    EXPECT_TRUE(never.PlayerIdList->empty());
    // A roster reset before its first seat still takes seats afterwards.
    never.AddPlayer(4, 1001001, 1, 1, {}, CombatCamp::Camp2, "bot");
    ASSERT_NE(never.Find(4), nullptr);
    EXPECT_EQ(never.GetRoleLevelConfiId(4), 1001001);
}

TEST_F(GameDataMgrRoom, WithoutAColourTableEveryLookupIsWhite) {
    auto& mgr = Load();
    // An empty configuration object stands in for the loaded one, so the lookup finds no colour
    // table, logs one error and returns opaque white.
    mgr.GameConfig = std::make_shared<::GameConfig>();
    eng::Color c = mgr.GetCampColor(CombatCamp::Camp1);
    EXPECT_EQ(c.r, 1.f);
    EXPECT_EQ(c.a, 1.f);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "camp colour table"), 1);
}

TEST_F(GameDataMgrRoom, ABotWhoseRoleHasNoWeaponSkinsCarriesZero) {
    tables.Put("ferrowick_tbnewskin",
               std::vector<F::NewSkin>{SkinRow(100100, 1001, F::SkinType::Head, 1),
                                       SkinRow(100101, 1001, F::SkinType::Body, 1)});
    auto& mgr = Load();
    mgr.AddAIPlayer(5, 1001001, 1, 0, 1, CombatCamp::Camp2);
    // The weapon key must be present with value 0, since Find's result is dereferenced here.
    EXPECT_EQ(*mgr.mRoomData.GetRoleNewSkinDic(5).Find(SkinType::Weapon), 0);
    EXPECT_EQ(
        CountLogs(eng::LogType::Warning, "AI角色 1001 缺少 Weapon 类型的皮肤配置，将使用默认ID=0"),
        1);
}

}  // namespace
}  // namespace profile_test
