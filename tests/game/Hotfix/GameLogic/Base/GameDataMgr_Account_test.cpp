/*
 * Checks how the account manager loads, creates and saves its records as JSON text in the
 * preferences. A test sets the fixture's tables, clock and stored texts before Load(), because
 * loading reads them. Restart() builds the manager again over the same preferences, so its values
 * show what was really saved. Day changes come from moving the clock, and the midnight reset also
 * needs played frames.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/ProfileJson.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

// Compared as whole text, so key order, indentation and the seven decimals of the login time all
// count. A changed field or field order needs a change here too.
const char* kGoldenAccount = R"({
  "RoleList": [
    1001001,
    1002000
  ],
  "SelectedRoleLevelId": 1001001,
  "ItemInfoDic": {
    "1": 500,
    "2": 10
  },
  "UnrecordItemInfoDic": {},
  "FetchedTrophyIdList": [],
  "LastLoginTime": "2025-03-01T10:20:30.1234567+08:00",
  "TodayPlayTimes": 0,
  "TodayLookAdvTimes": 0,
  "AccountName": "Varn Shooter",
  "UserRobotScores": 80,
  "EnemyRobotScores": 30,
  "BrawlEnemyRobotScores": 20,
  "WornNewSkinDic": {
    "1001": {
      "Head": 100100,
      "Body": 100101,
      "Weapon": 100102
    }
  },
  "UnlockedNewSkinDic": {
    "1001": {
      "Head": [
        100100
      ],
      "Body": [
        100101
      ],
      "Weapon": [
        100102
      ]
    }
  },
  "CachedTrophyNum": 0
})";

// The records written by the first Load(). S_SUPPRISE_REWARD_DATA is left out because it is
// written on first use.
const std::vector<std::string> kRecordKeys = {"AAA",      "S_LINKEDWIN", "S_COUNTDOWNREWARDBAG",
                                              "S_TRYUSE", "S_SEVENSIGN", "S_DAILYSIGN"};

class GameDataMgrAccount : public ProfileTest {};

TEST_F(GameDataMgrAccount, FirstRunWritesEveryRecordAndTheGoldenAccount) {
    Load();
    for (const auto& key : kRecordKeys)
        EXPECT_TRUE(prefs().HasKey(key)) << key;
    EXPECT_EQ(prefs().GetString("AAA"), kGoldenAccount);
    EXPECT_EQ(prefs().GetString("S_LINKEDWIN"),
              "{\n  \"SavedDate\": 1,\n  \"WinTimes\": 0,\n  \"FetchMaskData\": 0\n}");
    EXPECT_EQ(prefs().GetString("S_COUNTDOWNREWARDBAG"), "{\n  \"ItemList\": []\n}");
}

TEST_F(GameDataMgrAccount, SecondRunReadsEveryRecordAndWritesBackIdenticalTexts) {
    auto& first = Load();
    // Moves two values off their defaults, so the second run can't pass by building a new account
    // instead of reading the stored one.
    first.AddItem(3, 7);
    first.SetCachedTrophyNum(12);
    std::map<std::string, std::string> before;
    for (const auto& key : kRecordKeys)
        before[key] = prefs().GetString(key);

    auto& second = Restart();
    EXPECT_EQ(second.GetItemNum(3), 7);
    EXPECT_EQ(second.MAccountData->CachedTrophyNum, 12);
    second.SaveAccountInfo();
    second.SaveLinkedWinData();
    second.SaveCountdownRewardBag();
    second.SaveTryUseData();
    second.SaveSevenSignData();
    second.SaveDailySignData();
    for (const auto& key : kRecordKeys)
        EXPECT_EQ(prefs().GetString(key), before[key]) << key;
}

TEST_F(GameDataMgrAccount, SurpriseRecordIsCompactAndWrittenOnlyOnFirstUse) {
    auto& mgr = Load();
    EXPECT_FALSE(prefs().HasKey("S_SUPPRISE_REWARD_DATA"));
    mgr.GetSuppriseRewardData();
    EXPECT_EQ(prefs().GetString("S_SUPPRISE_REWARD_DATA"),
              R"({"Date":638763840000000000,"UsedTimes":0})");
}

TEST_F(GameDataMgrAccount, ItemsKeepTheOrderTheyWereAddedInAndTicksStayExact) {
    tables.Put(
        "ferrowick_tbitem",
        std::vector<F::Item>{ItemRow(1, F::ItemType::Money), ItemRow(2, F::ItemType::Diamond),
                             ItemRow(3, F::ItemType::Trophy), ItemRow(5, F::ItemType::ADS)});
    tables.Put("ferrowick_tbgameconfig", std::vector<F::GameConfig>{Cfg(2003, {1001001})});
    auto& mgr = Load();
    // Items 1 and 2 are in a new account already; 5 is then added before 3, so a map sorted by id
    // would fail the last comparison.
    for (int id : {1, 2, 5, 3})
        mgr.AddItem(id, 1);
    std::string text = prefs().GetString("AAA");
    auto p1 = text.find("\"1\":"), p2 = text.find("\"2\":"), p5 = text.find("\"5\":"),
         p3 = text.find("\"3\":");
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p5);
    EXPECT_LT(p5, p3);

    // A tick beyond 2^53 must survive the text exactly.
    now = 638763840000000001;
    mgr.SetTryUseRole();
    mgr.RecordTryUseDismissed();
    auto& again = Restart();
    EXPECT_EQ(again.mTryUseData->LastDismissTicks, 638763840000000001);
}

struct BornCase {
    const char* name;
    std::vector<F::GameConfig> rows;
    int user, enemy, brawl;
};

TEST_F(GameDataMgrAccount, NewAccountScoresComeFromRows2001And2002OrTheDefaults) {
    // Row 2002 holds the user score, then the enemy score, and row 2001 the brawl score. A missing
    // row and an empty one both fall back to 80, 30 and 20. Row 2003 is in each case because no
    // account can be built without it.
    const BornCase cases[] = {
        {"no rows", {Cfg(2003, {1001001})}, 80, 30, 20},
        {"both rows", {Cfg(2003, {1001001}), Cfg(2001, {44}), Cfg(2002, {70, 40})}, 70, 40, 44},
        {"empty rows", {Cfg(2003, {1001001}), Cfg(2001, {}), Cfg(2002, {})}, 80, 30, 20},
    };
    for (const auto& c : cases) {
        TableSet t = BaseTables();
        t.Put("ferrowick_tbgameconfig", c.rows);
        auto tablesBuilt = t.Build();
        AccountData account(0);
        account.SetBornData(*tablesBuilt, "2025-03-01T00:00:00+08:00");
        EXPECT_EQ(account.UserRobotScores, c.user) << c.name;
        EXPECT_EQ(account.EnemyRobotScores, c.enemy) << c.name;
        EXPECT_EQ(account.BrawlEnemyRobotScores, c.brawl) << c.name;
    }
}

TEST_F(GameDataMgrAccount, ARow2003ThatCannotBuildAnAccountIsAClearError) {
    // No row at all, an empty row, a single number after 1001001, and a list with 1 twice at
    // alternate places. A row of just 1001001 is valid.
    const std::vector<std::vector<F::GameConfig>> bad = {
        {}, {Cfg(2003, {})}, {Cfg(2003, {1001001, 1})}, {Cfg(2003, {1001001, 1, 5, 1, 6})}};
    for (const auto& rows : bad) {
        TableSet t = BaseTables();
        t.Put("ferrowick_tbgameconfig", rows);
        auto built = t.Build();
        AccountData account(0);
        try {
            account.SetBornData(*built, "");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // The message must name row 2003, so an error from a plain out-of-range access
            // wouldn't be enough.
            EXPECT_NE(std::string(e.what()).find("2003"), std::string::npos) << e.what();
        }
    }
}

TEST_F(GameDataMgrAccount, ClearAccountDataDeletesForeignKeysAndBuildsANewAccount) {
    auto& mgr = Load();
    mgr.AddItem(1, 100);
    prefs().SetFloat("Master_Volume", 0.5f);
    prefs().SetInt("LS_OstrelPrivacyGranted", 1);
    // Clearing removes unrelated keys too, then saves a new account at once. Item 1 returns from
    // 600 to 500, and even the login time matches because the clock hasn't moved.
    mgr.ClearAccountData();
    EXPECT_FALSE(prefs().HasKey("Master_Volume"));
    EXPECT_FALSE(prefs().HasKey("LS_OstrelPrivacyGranted"));
    EXPECT_EQ(mgr.GetItemNum(1), 500);
    EXPECT_EQ(prefs().GetString("AAA"), kGoldenAccount);
}

TEST_F(GameDataMgrAccount, LoadingReadsBagCapacityAndGradeCountsAndKeepsAnOverfullBag) {
    tables.Put("ferrowick_tbgameconfig",
               std::vector<F::GameConfig>{Cfg(2003, {1001001}), Cfg(1004, {}, 2)});
    auto t1 = Blank<F::Trophy>();
    t1.Id = 1;
    t1.TrophyNum = 50;
    t1.SegGrade = "A";
    t1.SegLevel = "1";
    auto t2 = Blank<F::Trophy>();
    t2.Id = 2;
    t2.TrophyNum = 70;
    t2.SegGrade = "A";
    tables.Put("ferrowick_tbtrophy", std::vector<F::Trophy>{t1, t2});
    prefs().SetString("S_COUNTDOWNREWARDBAG",
                      R"({"ItemList":[{"RewardId":1,"Seconds":5,"StartTime":1},)"
                      R"({"RewardId":1,"Seconds":5,"StartTime":2},)"
                      R"({"RewardId":1,"Seconds":5,"StartTime":3}]})");
    auto& mgr = Load();
    EXPECT_EQ(mgr.MaxCountdownRewardNum, 2);
    EXPECT_EQ(mgr.mKeyTrophyNum, std::vector<int>{50});
    // Three stored entries against a capacity of 2: loading drops none, so full has to mean at
    // least the capacity, not equal to it.
    EXPECT_EQ(mgr.mCountdownRewardBag->ItemList->size(), 3u);
    EXPECT_TRUE(mgr.IsCountdownRewardBagFull());
    mgr.ClearAccountData();
    EXPECT_EQ(mgr.mKeyTrophyNum, (std::vector<int>{50, 50}));
}

TEST_F(GameDataMgrAccount, DayOfWinsIsResetOnlyWhenTheDayOfTheMonthDiffers) {
    auto& mgr = Load();
    mgr.RecordWinGame();
    // Same day of the next month: kept (only the day of the month is compared).
    now = Ticks(2025, 4, 1, 9);
    auto& next = Restart();
    EXPECT_EQ(next.LWData->WinTimes, 1);
    now = Ticks(2025, 4, 2, 9);
    auto& later = Restart();
    EXPECT_EQ(later.LWData->WinTimes, 0);
    EXPECT_EQ(later.LWData->SavedDate, 2);
}

TEST_F(GameDataMgrAccount, TheMidnightIntervalResetsTheDayOnceInFrameTime) {
    now = Ticks(2025, 3, 1, 23, 59, 58);
    auto& mgr = Load();
    mgr.RecordWinGame();
    // At load, 2 seconds of the day were left. The reset waits for frame time: 1.0 s of frames
    // changes nothing although the clock is past midnight, and 3.5 s in total does. Moving the
    // clock first lets the reset read day 2.
    now = Ticks(2025, 3, 2, 0, 0, 1);
    PlayFrames(1.0);
    EXPECT_EQ(mgr.LWData->WinTimes, 1);
    PlayFrames(2.5);
    EXPECT_EQ(mgr.LWData->WinTimes, 0);
    EXPECT_EQ(mgr.LWData->SavedDate, 2);
    // A win after the reset survives 5 more seconds, so the interval doesn't fire again.
    mgr.RecordWinGame();
    PlayFrames(5.0);
    EXPECT_EQ(mgr.LWData->WinTimes, 1);
}

TEST_F(GameDataMgrAccount, PreferenceHelpersAndLookups) {
    auto& mgr = Load();
    EXPECT_EQ(mgr.GetInt("CombatGuideOver", 7), 7);
    mgr.SetInt("CombatGuideOver", 1);
    EXPECT_EQ(mgr.GetInt("CombatGuideOver"), 1);
    mgr.SetString("k", "v");
    EXPECT_EQ(mgr.GetString("k"), "v");
    mgr.SetFloat("f", 0.25f);
    EXPECT_EQ(mgr.GetFloat("f"), 0.25f);
    EXPECT_EQ(mgr.LastSevenSignTip, 0);
    // Empty and unknown ids both give null, so callers have to check the result.
    EXPECT_EQ(mgr.GetAudioConfig(""), nullptr);
    EXPECT_EQ(mgr.GetAudioConfig("none"), nullptr);
    EXPECT_EQ(mgr.GetSceneConfig("none"), nullptr);
    EXPECT_TRUE(mgr.MGlobal().NeedMidgameAd);
    // Written through the returned reference, so the next MGlobal() call sees it.
    mgr.MGlobal().NeedMidgameAd = false;
    EXPECT_FALSE(mgr.MGlobal().NeedMidgameAd);
}

}  // namespace
}  // namespace profile_test
