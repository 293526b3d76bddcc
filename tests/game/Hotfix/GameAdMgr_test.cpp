/*
 * Pins how GameAdMgr counts advert watches per shop row, starts a cooldown with the last allowed
 * watch and stores its records as JSON under one preferences key. Expired cooldowns are not ended
 * by a timer but when GetAdStatus, CheckAllCooldowns or Init looks at the records. The fixture
 * swaps in its own preferences store and wall clock, so writes can be counted or made to fail and
 * time moves only when nowMs changes. Many tests assign allRecords directly to start from a state
 * that watching alone would not produce.
 */
#include "Hotfix/GameAdMgr.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/object.h"
#include "engine/prefs/memory_preferences.h"
#include "tests/game/ChannelSdks/PlatformTestSupport.h"

using Marrowfen::Quillory::AdRecord;
using Marrowfen::Quillory::GameAdMgr;

namespace {

// A store that counts writes and can refuse or throw on them.
class ProbePreferences : public eng::MemoryPreferences {
public:
    enum class Mode { Normal, Refuse, Throw };
    Mode mode = Mode::Normal;
    int writes = 0;

protected:
    bool Write(std::string_view key, const Value& value) override {
        // Counted before the mode is looked at, so a refused or throwing write counts as an
        // attempt as well. SetString calls made by a test go through here too.
        ++writes;
        if (mode == Mode::Refuse)
            return false;
        if (mode == Mode::Throw)
            throw std::runtime_error("disk full");
        return eng::MemoryPreferences::Write(key, value);
    }
};

constexpr std::int64_t kStart = 1'800'000'000'000;  // ms since 1970

class GameAdMgrTest : public platform_test::PlatformTest {
public:
    GameAdMgrTest() {
        ChannelSdks::SetPlatformPrefsOverride(&prefs);
        engine().Wall().SetSource([this] { return eng::DateTime::FromUnixMilliseconds(nowMs); });
        // A row holds id, payment kind with 0 for an advert, limit kind with 1 for a limit that
        // renews, number of watches and cooldown in seconds. Only rows 1, 2 and 5 are therefore
        // offers the manager accepts.
        SetShop({{1, 0, 1, 3, 600},
                 {2, 0, 1, 1, 60},
                 {3, 1, 1, 3, 600},  // paid with items
                 {4, 0, 2, 3, 600},  // lifetime limit
                 {5, 0, 1, 2, 2'000'000}});
        // The instance is fetched last, so that anything it reads on creation comes from the
        // replaced store, clock and shop.
        mgr = &GameAdMgr::Instance();
    }
    ~GameAdMgrTest() override { engine().Wall().SetSource(nullptr); }

    struct Status {
        bool ok;
        int remaining, cooldown, max;
    };
    Status Get(int id) {
        // Zeroing first means a refused query reads as 0 whether or not it writes its outputs.
        Status s{};
        s.ok = mgr->GetAdStatus(id, s.remaining, s.cooldown, s.max);
        return s;
    }
    // The fallback text tells a key that was never saved apart from one saved as empty.
    std::string Stored() { return prefs.GetString(GameAdMgr::SAVE_KEY, "<none>"); }

    ProbePreferences prefs;
    std::int64_t nowMs = kStart;
    GameAdMgr* mgr = nullptr;
};

}  // namespace

TEST_F(GameAdMgrTest, ThreeWatchesCountDownThenTheCooldownRunsAndAFourthIsRefused) {
    std::vector<int> remaining;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(mgr->AddWatchCount(1));
        remaining.push_back(Get(1).remaining);
    }
    EXPECT_EQ(remaining, (std::vector<int>{2, 1, 0}));
    auto s = Get(1);
    EXPECT_TRUE(s.ok);
    // No time has passed since the third watch, so the full 600 s remain.
    EXPECT_EQ(s.cooldown, 600);
    EXPECT_EQ(s.max, 3);
    // Remaining time is cut down to whole seconds: 599,999 ms left reads as 599.
    nowMs += 1;
    EXPECT_EQ(Get(1).cooldown, 599);
    EXPECT_FALSE(mgr->AddWatchCount(1));
    EXPECT_EQ(CountLogs(eng::LogType::Warning, "项目1不可领取：剩余次数0，倒计时599秒"), 1);
    EXPECT_EQ(CountLogs("项目1领取成功，当前已用次数3/3"), 1);
}

TEST_F(GameAdMgrTest, ASingleWatchOfferStartsItsCooldownWithTheFirstWatch) {
    ASSERT_TRUE(mgr->AddWatchCount(2));
    ASSERT_EQ(mgr->allRecords.size(), 1u);
    EXPECT_EQ(mgr->allRecords[0].usedCount, 1);
    // The row gives 60 seconds and the record stores an absolute end in milliseconds, hence 60 *
    // 1000 added to the current time.
    EXPECT_EQ(mgr->allRecords[0].cooldownEndTimestamp, kStart + 60'000);
    EXPECT_EQ(CountLogs("项目2领取成功，当前已用次数1/1"), 1);
}

TEST_F(GameAdMgrTest, ALongCooldownIsComputedInSixtyFourBits) {
    mgr->AddWatchCount(5);
    mgr->AddWatchCount(5);
    // The end comes to 1,802,000,000,000 ms, far beyond what a 32-bit integer holds, so the sum
    // must stay in 64 bits.
    EXPECT_EQ(mgr->allRecords[0].cooldownEndTimestamp, kStart + 2'000'000'000LL);
    EXPECT_EQ(Get(5).cooldown, 2'000'000);
}

TEST_F(GameAdMgrTest, UnderOneSecondLeftCountsAsOverAndResetsTheRecord) {
    // 500 ms left is 0 whole seconds, and 0 counts as expired, so the offer is back up to half a
    // second before its stored end.
    mgr->allRecords = {AdRecord{1, 3, kStart + 500}};
    const auto s = Get(1);
    EXPECT_EQ(s.remaining, 3);
    EXPECT_EQ(s.cooldown, 0);
    EXPECT_EQ(mgr->allRecords[0].usedCount, 0);
    EXPECT_EQ(mgr->allRecords[0].cooldownEndTimestamp, 0);
    // The query itself writes the reset record to the store; reading a status can therefore cause
    // a save.
    EXPECT_EQ(Stored(), R"({"records":[{"itemId":1,"usedCount":0,"cooldownEndTimestamp":0}]})");
}

TEST_F(GameAdMgrTest, AStaleRecordIsResetByTheNextQuery) {
    // Three ways to be stale: used up with no cooldown set, used beyond the limit of 3 with an end
    // 1 ms ago, and an end exactly at the current time.
    for (const AdRecord stale :
         {AdRecord{1, 3, 0}, AdRecord{1, 5, kStart - 1}, AdRecord{1, 3, kStart}}) {
        mgr->allRecords = {stale};
        const auto s = Get(1);
        EXPECT_EQ(s.remaining, 3) << stale.usedCount << " " << stale.cooldownEndTimestamp;
        EXPECT_EQ(mgr->allRecords[0].usedCount, 0);
    }
}

TEST_F(GameAdMgrTest, StoredTextLoadsLeniently) {
    struct Case {
        const char* text;
        std::size_t records;
        bool error;
    };
    // Absent or null records and missing fields load as empty or zero without complaint. Malformed
    // JSON or a wrong type logs an error and leaves no records.
    const Case cases[] = {
        {"", 0, false},
        {"{}", 0, false},
        {R"({"records":null})", 0, false},
        {R"({"records":[{"itemId":4}]})", 1, false},
        {"{not json", 0, true},
        {R"({"records":"x"})", 0, true},
        {R"({"records":[{"itemId":"seven"}]})", 0, true},
    };
    for (const Case& c : cases) {
        logs().messages.clear();
        prefs.SetString(GameAdMgr::SAVE_KEY, c.text);
        // This leftover record shows that loading replaces the list, also when it fails: a kept
        // record would make the size 1 where 0 is expected.
        mgr->allRecords = {AdRecord{9, 9, 9}};
        mgr->LoadRecords();
        EXPECT_EQ(mgr->allRecords.size(), c.records) << c.text;
        EXPECT_EQ(CountLogs(eng::LogType::Error, "加载广告记录失败："), c.error ? 1 : 0) << c.text;
    }
    prefs.SetString(GameAdMgr::SAVE_KEY, R"({"records":[{"itemId":4}]})");
    mgr->LoadRecords();
    EXPECT_EQ(mgr->allRecords[0].usedCount, 0);
    EXPECT_EQ(mgr->allRecords[0].cooldownEndTimestamp, 0);
}

TEST_F(GameAdMgrTest, SavedTextIsCompactWithFieldsInDeclarationOrder) {
    mgr->allRecords.clear();
    mgr->AddWatchCount(1);
    // The end stays 0 while watches remain; it is set only by the watch that reaches the limit, as
    // for row 2 below.
    EXPECT_EQ(Stored(), R"({"records":[{"itemId":1,"usedCount":1,"cooldownEndTimestamp":0}]})");
    mgr->AddWatchCount(2);
    EXPECT_EQ(Stored(), R"({"records":[{"itemId":1,"usedCount":1,"cooldownEndTimestamp":0},)"
                        R"({"itemId":2,"usedCount":1,"cooldownEndTimestamp":1800000060000}]})");
    // And it reads back as written.
    const auto back = GameAdMgr::FromJson(Stored());
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.records[1].cooldownEndTimestamp, kStart + 60'000);
}

TEST_F(GameAdMgrTest, CheckAllCooldownsWritesOnlyWhenSomethingExpired) {
    // One cooldown still has 10 s to run and the other record is unused, so neither gives a reason
    // to write.
    mgr->allRecords = {AdRecord{1, 3, kStart + 10'000}, AdRecord{2, 0, 0}};
    const int before = prefs.writes;
    mgr->CheckAllCooldowns();
    EXPECT_EQ(prefs.writes, before);
    // This lands exactly on the stored end, which already counts as expired, and the whole list is
    // saved with a single write.
    nowMs += 10'000;
    mgr->CheckAllCooldowns();
    EXPECT_EQ(prefs.writes, before + 1);
    EXPECT_EQ(mgr->allRecords[0].usedCount, 0);
}

TEST_F(GameAdMgrTest, ARecordWhoseRowIsGoneIsKeptAndSavedWithTheOthers) {
    // Row 77 is not in the shop. Its cooldown is long past, yet the record is left as it is, while
    // record 1 beside it is reset and both are saved.
    mgr->allRecords = {AdRecord{77, 3, 1}, AdRecord{1, 3, 1}};
    mgr->CheckAllCooldowns();
    ASSERT_EQ(mgr->allRecords.size(), 2u);
    EXPECT_EQ(mgr->allRecords[0].usedCount, 3);
    EXPECT_EQ(Stored(), R"({"records":[{"itemId":77,"usedCount":3,"cooldownEndTimestamp":1},)"
                        R"({"itemId":1,"usedCount":0,"cooldownEndTimestamp":0}]})");
}

TEST_F(GameAdMgrTest, AFailedSaveIsLoggedAndTheRecordsInMemoryStay) {
    for (auto mode : {ProbePreferences::Mode::Refuse, ProbePreferences::Mode::Throw}) {
        logs().messages.clear();
        mgr->allRecords.clear();
        prefs.mode = mode;
        // The watch succeeds although the save fails: the records in memory decide the result, and
        // the failure shows only in the log.
        EXPECT_TRUE(mgr->AddWatchCount(1));
        ASSERT_EQ(mgr->allRecords.size(), 1u);
        EXPECT_EQ(mgr->allRecords[0].usedCount, 1);
        EXPECT_EQ(CountLogs(eng::LogType::Error, "保存广告记录失败："), 1);
    }
    logs().messages.clear();
    prefs.mode = ProbePreferences::Mode::Throw;
    mgr->AddWatchCount(1);
    // When the store throws, the exception's text is appended to the log line.
    EXPECT_EQ(CountLogs(eng::LogType::Error, "保存广告记录失败：disk full"), 1);
}

TEST_F(GameAdMgrTest, ARowThatIsNotAnAdvertOfferIsRefusedWithItsError) {
    // Paid with items, lifetime limit, and no such row: three different reasons that end in the
    // same refusal.
    for (int id : {3, 4, 404}) {
        const auto s = Get(id);
        EXPECT_FALSE(s.ok) << id;
        EXPECT_EQ(s.remaining + s.cooldown + s.max, 0);
        EXPECT_FALSE(mgr->AddWatchCount(id));
        // One error comes from the status query and one from the watch attempt, which makes two
        // for each id.
        EXPECT_EQ(
            CountLogs(eng::LogType::Error, "项目" + std::to_string(id) + "配置无效或非广告类型"),
            2);
    }
    // These ids are turned away before the remaining count is considered, so the warning for a
    // used-up offer must not appear.
    EXPECT_EQ(logs().Count(eng::LogType::Warning), 0);
}

TEST_F(GameAdMgrTest, HasAdTimesForceStartCooldownAndResetAdStatus) {
    EXPECT_TRUE(mgr->HasAdTimes());
    // These are the only accepted advert offers in the shop, so forcing all three into cooldown
    // leaves nothing to watch; rows 3 and 4 do not count.
    for (int id : {1, 2, 5})
        mgr->ForceStartCooldown(id);
    EXPECT_FALSE(mgr->HasAdTimes());
    EXPECT_EQ(CountLogs("已强制项目1进入倒计时：600秒"), 1);
    EXPECT_EQ(Get(1).remaining, 0);
    mgr->ResetAdStatus(2);
    EXPECT_EQ(CountLogs("已重置项目2状态：次数满额，无倒计时"), 1);
    // One row with watches left is enough for true, although rows 1 and 5 are still cooling down.
    EXPECT_TRUE(mgr->HasAdTimes());
    mgr->ForceStartCooldown(404);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "项目404配置无效"), 1);
}

TEST_F(GameAdMgrTest, InitLoadsAndEndsExpiredCooldowns) {
    // The end is 5 ms after 1970, long expired, so Init has to load the record first and then run
    // the cooldown check on it.
    prefs.SetString(GameAdMgr::SAVE_KEY,
                    R"({"records":[{"itemId":1,"usedCount":3,"cooldownEndTimestamp":5}]})");
    mgr->Init();
    ASSERT_EQ(mgr->allRecords.size(), 1u);
    EXPECT_EQ(mgr->allRecords[0].usedCount, 0);
}

TEST_F(GameAdMgrTest, ASecondManagerDestroysItsOwnObject) {
    auto& other = world().CreateObject("second");
    other.AddComponent<GameAdMgr>();
    // The duplicate's object is already marked when AddComponent returns. After the next frame the
    // first manager must still be the instance.
    EXPECT_TRUE(other.IsPendingDestroy());
    Step();
    EXPECT_EQ(&GameAdMgr::Instance(), mgr);
}
