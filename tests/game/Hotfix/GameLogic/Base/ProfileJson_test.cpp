/*
 * Pins down the stored text of the profile records: what the readers accept, what the writers
 * emit, and what the manager does with a record it cannot read. The ProfileJson tests call readers
 * and writers directly, mostly writing a value, reading it back and comparing. The
 * UnreadableRecords tests put broken text into the preferences and go through GameDataMgr, which
 * must keep a copy of that text and carry on with a fresh record.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/ProfileJson.h"
#include "ProfileFixture.h"

namespace profile_test {
namespace {

using namespace Marrowfen::Quillory;

struct ReadCase {
    const char* name;
    const char* text;
    bool readable;
};

TEST(ProfileJson, AccountReaderAcceptsTheStoredFormAndRejectsEverythingElse) {
    // Missing, unknown and null members are tolerated, while a wrong type is refused. Integers
    // must fit 32 bits: 2147483648 is one above the maximum and is refused, not wrapped, whereas
    // 3.0 passes because it is whole.
    const ReadCase cases[] = {
        {"empty object", "{}", true},
        {"missing members and unknown ones",
         R"({"Extra": [1, {"x": 2}], "SelectedRoleLevelId": 5})", true},
        {"null collections and string",
         R"({"RoleList": null, "ItemInfoDic": null, "AccountName": null, "WornNewSkinDic": null})",
         true},
        {"whole float", R"({"TodayPlayTimes": 3.0})", true},
        {"int at 2^31", R"({"TodayPlayTimes": 2147483648})", false},
        {"int below -2^31", R"({"TodayPlayTimes": -2147483649})", false},
        {"fraction", R"({"TodayPlayTimes": 1.5})", false},
        {"string for an int", R"({"TodayPlayTimes": "1"})", false},
        {"number for a string", R"({"AccountName": 5})", false},
        {"object for a list", R"({"RoleList": {}})", false},
        {"bad date", R"({"LastLoginTime": "yesterday"})", false},
        {"good date with Z", R"({"LastLoginTime": "2025-03-01T10:20:30Z"})", true},
        {"non-numeric map key", R"({"ItemInfoDic": {"gold": 1}})", false},
        {"unknown skin part", R"({"WornNewSkinDic": {"1001": {"Hat": 1}}})", false},
        {"not an object", "[1, 2]", false},
        {"garbage", "{", false},
        {"plain text", "hello", false},
    };
    for (const auto& c : cases) {
        bool readable = true;
        try {
            (void)ProfileJson::ReadAccountData(c.text);
        } catch (const UnreadableRecordError&) {
            // Only this error counts as a refusal; an exception of another type escapes the loop
            // and fails the test.
            readable = false;
        }
        EXPECT_EQ(readable, c.readable) << c.name;
    }
}

TEST(ProfileJson, AbsentAndEmptyCollectionsStayDistinctAndRoundTrip) {
    auto absent = ProfileJson::ReadCountdownRewardBag(R"({"ItemList": null})");
    EXPECT_FALSE(absent.ItemList.has_value());
    // An absent list is written out as null, so the member is still present in the text.
    EXPECT_EQ(ProfileJson::Write(absent), "{\n  \"ItemList\": null\n}");
    auto empty = ProfileJson::ReadCountdownRewardBag(R"({"ItemList": []})");
    ASSERT_TRUE(empty.ItemList.has_value());
    EXPECT_TRUE(empty.ItemList->empty());

    AccountData a;
    a.ItemInfoDic.emplace();
    // JSON keys are strings, so both numbers, one of them negative, must be parsed back into ints.
    a.ItemInfoDic->Set(9, 1);
    a.ItemInfoDic->Set(-3, 2);
    a.AccountName = std::string("名字\xff");  // an invalid byte is replaced, never thrown on
    std::string text = ProfileJson::Write(a);
    auto back = ProfileJson::ReadAccountData(text);
    EXPECT_EQ(back.ItemInfoDic, a.ItemInfoDic);
    // The byte FF cannot occur in UTF-8; U+FFFD, encoded as EF BF BD, takes its place, so this
    // name does not come back unchanged.
    EXPECT_EQ(back.AccountName, std::string("名字\xEF\xBF\xBD"));
    EXPECT_EQ(back.RoleList, std::nullopt);
    EXPECT_NE(text.find("\"RoleList\": null"), std::string::npos);
}

TEST(ProfileJson, LongTicksStayExactAndTheIsoTimeDropsTrailingZeros) {
    TryUseData t;
    // A double cannot hold this value; a reader or writer that went through one would return
    // 9007199254740992.
    t.TryUseSetTimeTicks = 9007199254740993;  // 2^53 + 1
    t.LastDismissTicks = 3155378975999999999;
    auto back = ProfileJson::ReadTryUseData(ProfileJson::Write(t));
    EXPECT_EQ(back, t);
    std::int64_t base = Ticks(2025, 3, 1, 10, 20, 30);
    EXPECT_EQ(ProfileJson::FormatIsoLocal(base, 8 * 3600), "2025-03-01T10:20:30+08:00");
    // 1000000 ticks are 0.1 s, and -5 * 3600 - 1800 is -19800 s, or -05:30. The offset is only
    // appended: the clock time stays 10:20:30 in all three texts.
    EXPECT_EQ(ProfileJson::FormatIsoLocal(base + 1000000, -5 * 3600 - 1800),
              "2025-03-01T10:20:30.1-05:30");
    EXPECT_EQ(ProfileJson::FormatIsoLocal(base + 1234567, 0), "2025-03-01T10:20:30.1234567+00:00");
}

TEST(ProfileJson, SignTracksRoundTripWithStatesAsNumbers) {
    SevenSignData s;
    s.FirstSignDate = 638763840000000000;
    s.DataList = std::vector<SignDateData>{{SignState::Again, std::string("再次领取"), 0, 11},
                                           {SignState::None, std::nullopt, 1, 12}};
    std::string text = ProfileJson::Write(s);
    // Again is stored as 3, so renumbering SignState would make existing saves read as other
    // states.
    EXPECT_NE(text.find("\"State\": 3"), std::string::npos);
    EXPECT_NE(text.find("\"Text\": null"), std::string::npos);
    EXPECT_EQ(ProfileJson::ReadSevenSignData(text), s);
    DailySignData d;
    d.Year = 2025;
    d.Month = 3;
    d.AccumulatedDays = 1;
    d.DataList = s.DataList;
    EXPECT_EQ(ProfileJson::ReadDailySignData(ProfileJson::Write(d)), d);
    SuppriseReward r{638763840000000000, 2};
    // This record is written on one line without spaces, unlike the indented countdown bag, and
    // the exact comparison fixes the member order too.
    EXPECT_EQ(ProfileJson::Write(r), R"({"Date":638763840000000000,"UsedTimes":2})");
    EXPECT_EQ(ProfileJson::ReadSuppriseReward(ProfileJson::Write(r)), r);
}

class UnreadableRecords : public ProfileTest {};

TEST_F(UnreadableRecords, EveryRecordIsBackedUpLoggedAndRebuiltAndStartUpCompletes) {
    // Load() reads these records at start-up. The surprise reward record is read on request, so it
    // has its own test.
    const std::vector<std::string> keys = {"AAA",      "S_LINKEDWIN", "S_COUNTDOWNREWARDBAG",
                                           "S_TRYUSE", "S_SEVENSIGN", "S_DAILYSIGN"};
    for (const auto& key : keys)
        prefs().SetString(key, "{");
    auto& mgr = Load();
    // The backup key ends in the clock's ticks, and the fixed clock makes it predictable.
    std::string backupSuffix = ".unreadable." + std::to_string(now);
    for (const auto& key : keys) {
        EXPECT_EQ(prefs().GetString(key + backupSuffix), "{") << key;
        EXPECT_EQ(CountLogs(eng::LogType::Error,
                            "存档记录无法解析，原文已备份：" + key + " -> " + key + backupSuffix),
                  1)
            << key;
        // The broken text must be replaced under its own key, or the next start would meet it
        // again.
        EXPECT_NE(prefs().GetString(key), "{") << key;
    }
    EXPECT_EQ(mgr.GetItemNum(1), 500);
    EXPECT_EQ(mgr.mCountdownRewardBag->ItemList->size(), 0u);
    EXPECT_EQ(mgr.mTryUseData->TodayDay, 1);
}

TEST_F(UnreadableRecords, AnUnreadableSurpriseRecordIsBackedUpAndNotStoredYet) {
    auto& mgr = Load();
    prefs().SetString("S_SUPPRISE_REWARD_DATA", "not json");
    EXPECT_EQ(mgr.GetSuppriseRewardData().UsedTimes, 0);
    // Reading yields a fresh record in memory but leaves the stored text as it was.
    EXPECT_EQ(prefs().GetString("S_SUPPRISE_REWARD_DATA"), "not json");
    EXPECT_EQ(prefs().GetString("S_SUPPRISE_REWARD_DATA.unreadable." + std::to_string(now)),
              "not json");
    // Recording a use is what stores the new record: UsedTimes goes from 0 to 1, and Date is
    // 739310 days of 864000000000 ticks, midnight of the fixture's 2025-03-01.
    mgr.RecordGetSuppriseReward();
    EXPECT_EQ(prefs().GetString("S_SUPPRISE_REWARD_DATA"),
              R"({"Date":638763840000000000,"UsedTimes":1})");
}

}  // namespace
}  // namespace profile_test
