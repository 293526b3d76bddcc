/*
 * Checks a clock manager that runs either on the device's local time or from a server's
 * millisecond stamp. The fixture freezes the wall clock and sets a zone eight hours ahead of UTC,
 * while StepSeconds moves engine time separately, so the tests can tell which of the two a reading
 * follows. A server stamp is read as UTC and shown as local time, then advances by whole elapsed
 * seconds. InitLocalTime leaves server mode again.
 */
#include "SDK/DateTimeMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/errors.h"
#include "tests/support/engine_fixture.h"

namespace {

using GameBase::DateTimeMgr;

// The device's wall clock stands still at 2026-03-04 05:06:07.089 UTC, 13:06:07.089 in a
// UTC+8 zone given as a POSIX TZ string.
class DateTimeClock : public EngineTest {
protected:
    // Before the manager exists: it reads the zone when it is created.
    static void SetUpTestSuite() {
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
    }
    DateTimeClock() {
        engine().Wall().SetSource(
            [] { return eng::DateTime(2026, 3, 4, 5, 6, 7, 89, eng::DateTimeKind::Utc); });
    }
    // This initializer runs after SetUpTestSuite has set the zone but before the constructor body
    // replaces the wall clock source.
    DateTimeMgr& clockMgr = DateTimeMgr::Instance();
};

TEST_F(DateTimeClock, BeforeAnyStartItReadsTheDevicesLocalTime) {
    EXPECT_FALSE(clockMgr.IsUseServerTime);
    EXPECT_EQ(clockMgr.GetTodayDate(), "2026-03-04");
    EXPECT_EQ(clockMgr.GetCurrentTimeString(), "2026-03-04 13:06:07.089");
    // Unstarted, the stamp counts from the default moment, year 1.
    EXPECT_EQ(clockMgr.GetUtcTimeStampStr(), "-62135596800000");
}

TEST_F(DateTimeClock, TheOriginsAreTheUnixEpochInUtcAndInLocalTime) {
    EXPECT_EQ(clockMgr.utcOrgin.Format("yyyy-MM-dd HH:mm:ss"), "1970-01-01 00:00:00");
    EXPECT_EQ(clockMgr.utcStartTick, eng::DateTime::kUnixEpochTicks);
    EXPECT_EQ(clockMgr.locOrgin.Format("yyyy-MM-dd HH:mm:ss"), "1970-01-01 08:00:00");
}

TEST_F(DateTimeClock, TheUtcStampOfLocalModeIsTheTrueUnixMillisecondsPlusWholeElapsedSeconds) {
    clockMgr.InitLocalTime();
    EXPECT_EQ(clockMgr.GetUtcTimeStampStr(), "1772600767089");
    StepSeconds(2.5);
    // Of the 2.5 seconds just 2 are added, so the stamp goes from ...767089 to ...769089 and keeps
    // its 089 milliseconds.
    EXPECT_EQ(clockMgr.GetUtcTimeStampStr(), "1772600769089");
    EXPECT_EQ(clockMgr.GetCurrentTimeString(), "2026-03-04 13:06:07.089")
        << "local mode reads the device clock itself";
}

TEST_F(DateTimeClock, ServerModeMovesWithWholeRealSecondsFromTheStamp) {
    StepSeconds(0.5);
    clockMgr.InitByServerTimeStamp("1700000000123");
    EXPECT_TRUE(clockMgr.IsUseServerTime);
    EXPECT_EQ(clockMgr.GetCurrentTimeString(), "2023-11-15 06:13:20.123");
    EXPECT_EQ(clockMgr.GetUtcTimeStampStr(), "1700000000123");
    // This is UTC minus local time, hence negative for a zone ahead of UTC. The stamp is 22:13:20
    // on the 14th in UTC and shows as 06:13:20 on the 15th.
    EXPECT_EQ(clockMgr.csTimeSpan, eng::TimeSpan::FromHours(-8));
    // Elapsed time is measured from the moment of the stamp: 0.75 s counts as 0, and after the
    // next step 1.75 s counts as 1.
    StepSeconds(0.75);
    EXPECT_EQ(clockMgr.GetCurrentTimeString(), "2023-11-15 06:13:20.123") << "less than a second";
    StepSeconds(1.0);
    EXPECT_EQ(clockMgr.GetCurrentTimeString(), "2023-11-15 06:13:21.123");
    EXPECT_EQ(clockMgr.GetUtcTimeStampStr(), "1700000001123");
    EXPECT_EQ(clockMgr.GetTodayDate(), "2023-11-15");
}

TEST_F(DateTimeClock, AStampThatIsNotADecimalMillisecondCountIsRefusedAndChangesNothing) {
    // The last two are all digits but too large. Twenty nines overflow a signed 64-bit integer,
    // while eighteen nines fit one but lie millions of years ahead.
    const char* const bad[] = {
        "", "12a", "1.5", " 12", "+12", "0x10", "99999999999999999999", "999999999999999999"};
    for (const char* stamp : bad) {
        SCOPED_TRACE(stamp);
        try {
            clockMgr.InitByServerTimeStamp(stamp);
            // ADD_FAILURE lets the loop go on to the remaining stamps.
            ADD_FAILURE() << "accepted";
        } catch (const eng::ArgumentError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + stamp + "\""),
                      std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(clockMgr.IsUseServerTime);
        EXPECT_EQ(clockMgr.GetCurrentTimeString(), "2026-03-04 13:06:07.089");
    }
}

TEST_F(DateTimeClock, BackToLocalModeAfterAServerStamp) {
    // Zero is a valid stamp and means the Unix epoch, which is 08:00 in this zone.
    clockMgr.InitByServerTimeStamp("0");
    EXPECT_EQ(clockMgr.GetCurrentTimeString(), "1970-01-01 08:00:00.000");
    clockMgr.InitLocalTime();
    EXPECT_FALSE(clockMgr.IsUseServerTime);
    EXPECT_EQ(clockMgr.csTimeSpan, eng::TimeSpan());
    EXPECT_EQ(clockMgr.GetCurrentTimeString(), "2026-03-04 13:06:07.089");
}

}  // namespace
