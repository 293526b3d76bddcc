/*
 * Checks a calendar date type that counts ticks from the start of year 1, together with its spans,
 * its text forms, its zone conversions and a clock with a replaceable source. Calendar fields are
 * compared with the C library, and the rest with worked values. Conversions to and from local time
 * depend on the process's TZ setting, so the tests that need a zone set it first.
 */
#include "engine/platform/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using eng::DateTime;
using eng::DateTimeKind;
using eng::TimeSpan;

// Changes the zone for the whole process and does not restore it. tzset makes the C library read
// the new value. In these strings the sign is reversed: "CST-8" means 8 hours ahead of UTC.
void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

TEST(DateTime, KnownMomentsHaveTheirTicks) {
    EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::kUnixEpochTicks);
    EXPECT_EQ(DateTime(1601, 1, 1).Ticks(), DateTime::kFileTimeEpochTicks);
    // One millisecond is 10'000 ticks, so 9'999 of them still follow the start of the last
    // millisecond.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks(), DateTime::kMaxTicks - 9'999);
}

TEST(DateTime, FieldsMatchTheSystemCalendarAcrossCenturiesAndLeapDays) {
    // One moment every 7 days and 13 hours from 1900 to 2100, checked against gmtime_r.
    const std::int64_t start = -2'208'988'800;  // 1900-01-01 UTC
    const std::int64_t stop = 4'102'444'800;    // 2100-01-01 UTC
    // The odd step, 651'617 seconds, shifts weekday, hour, minute and second from sample to
    // sample. The range includes 1900, which has no leap day, and 2000, which has one.
    for (std::int64_t t = start; t < stop; t += 7 * 86400 + 13 * 3600 + 17) {
        const time_t tt = static_cast<time_t>(t);
        std::tm tm{};
        gmtime_r(&tt, &tm);
        const DateTime d(DateTime::kUnixEpochTicks + t * TimeSpan::kTicksPerSecond,
                         DateTimeKind::Utc);
        // The C structure counts years from 1900, and months and days of the year from 0, hence
        // the corrections here and below. A failed assertion ends the test, which keeps one
        // mistake from being reported thousands of times.
        ASSERT_EQ(d.Year(), tm.tm_year + 1900) << t;
        ASSERT_EQ(d.Month(), tm.tm_mon + 1) << t;
        ASSERT_EQ(d.Day(), tm.tm_mday) << t;
        ASSERT_EQ(d.Hour(), tm.tm_hour) << t;
        ASSERT_EQ(d.Minute(), tm.tm_min) << t;
        ASSERT_EQ(d.Second(), tm.tm_sec) << t;
        ASSERT_EQ(static_cast<int>(d.DayOfWeek()), tm.tm_wday) << t;
        ASSERT_EQ(d.DayOfYear(), tm.tm_yday + 1) << t;
        // The way back: the fields alone must rebuild the same ticks, which works because every
        // sample is a whole second.
        ASSERT_EQ(DateTime(d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(), d.Second()).Ticks(),
                  d.Ticks());
    }
}

TEST(DateTime, FormatsThePatternsTheGameUses) {
    // Single digits in nearly every field and 42 milliseconds make missing zero padding visible:
    // "MM" gives 03 where "M" gives 3.
    const DateTime d(2026, 3, 7, 9, 5, 4, 42);
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"yyyy-MM-dd", "2026-03-07"},
        {"yyyy-MM-dd HH:mm:ss", "2026-03-07 09:05:04"},
        {"yyyy-MM-dd HH:mm:ss.fff", "2026-03-07 09:05:04.042"},
        {"yyyyMMdd_HHmmss", "20260307_090504"},
        {"HH:mm:ss.fff", "09:05:04.042"},
        {"yy/M/d h:m:s tt", "26/3/7 9:5:4 AM"},
        {"'yyyy' yyyy", "yyyy 2026"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(d.Format(c.pattern), c.expected) << c.pattern;
    }
    // Hour 23 becomes 11 on the twelve-hour clock.
    EXPECT_EQ(DateTime(2026, 12, 31, 23, 0, 0).Format("hh tt"), "11 PM");
    EXPECT_EQ(DateTime(5, 1, 2).Format("yyyy-MM-dd"), "0005-01-02");
}

TEST(DateTime, ParsesOnlyWholeSortableMomentsThatExist) {
    // Includes a real leap day and both ends of the supported years.
    for (const char* good : {"2026-03-01T10:00:00", "2024-02-29T23:59:59", "0001-01-01T00:00:00",
                             "9999-12-31T23:59:59"}) {
        const auto parsed = DateTime::ParseSortable(good, DateTimeKind::Local);
        ASSERT_TRUE(parsed.has_value()) << good;
        // Formatting again must return the very same text, so no field was shifted or dropped.
        EXPECT_EQ(parsed->Format("yyyy-MM-ddTHH:mm:ss"), good);
        EXPECT_EQ(parsed->Kind(), DateTimeKind::Local);
    }
    // Wrong shapes come first: missing parts, a space for the T, a trailing Z, a sign in place of
    // a digit. Values that do not exist follow, such as February 29 in 2026. The last one has the
    // letter O where a zero belongs.
    for (const char* bad :
         {"", "2026-03-01", "2026-03-01 10:00:00", "2026-03-01T10:00", "2026-03-01T10:00:00Z",
          "2026-3-01T10:00:00", "+026-03-01T10:00:00", "0000-01-01T00:00:00", "2026-00-01T00:00:00",
          "2026-13-01T00:00:00", "2026-02-29T00:00:00", "2026-04-31T00:00:00",
          "2026-03-00T00:00:00", "2026-03-01T24:00:00", "2026-03-01T10:60:00",
          "2026-03-01T10:00:60", "2026-03-01t10:00:00", "2026-03-01T1O:00:00"}) {
        EXPECT_FALSE(DateTime::ParseSortable(bad).has_value()) << bad;
    }
}

TEST(DateTime, ArithmeticAndSpans) {
    // 2024 is a leap year, so the additions below have to pass through February 29.
    const DateTime d(2024, 2, 28, 23, 0, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(d.AddHours(1).Format("yyyy-MM-dd HH"), "2024-02-29 00");
    EXPECT_EQ(d.AddDays(2).Format("yyyy-MM-dd"), "2024-03-01");
    EXPECT_EQ(d.AddSeconds(1.5).Millisecond(), 500);
    EXPECT_EQ(d.AddMilliseconds(-1).Format("HH:mm:ss.fff"), "22:59:59.999");
    EXPECT_EQ(d.AddDays(1).Kind(), DateTimeKind::Local);
    EXPECT_EQ(d.Date().Format("yyyy-MM-dd HH:mm"), "2024-02-28 00:00");

    // From February 28 23:00 it is one day to February 29 23:00, and then 2 h 2 min 3.004 s to the
    // end.
    const TimeSpan span = DateTime(2024, 3, 1, 1, 2, 3, 4) - d;
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 2);
    EXPECT_EQ(span.Minutes(), 2);
    EXPECT_EQ(span.Seconds(), 3);
    EXPECT_EQ(span.Milliseconds(), 4);
    EXPECT_DOUBLE_EQ(span.TotalSeconds(), 86400 + 7200 + 123.004);
    EXPECT_EQ((d - DateTime(2024, 3, 1, 1, 2, 3, 4)).Duration(), span);
    // Each part of a negative span carries the sign, while Duration removes it.
    EXPECT_EQ((-span).Hours(), -2);
    EXPECT_EQ(TimeSpan::FromSeconds(28800).TotalHours(), 8.0);
}

TEST(DateTime, ArithmeticSaturatesAtTheCalendarEnds) {
    EXPECT_EQ(DateTime(1, 1, 1).AddDays(-1).Ticks(), 0);
    EXPECT_EQ(DateTime(9999, 12, 31).AddDays(10).Ticks(), DateTime::kMaxTicks);
    // The amount is far beyond 64 bits, so it has to be limited before it is turned into ticks.
    EXPECT_EQ(DateTime(2000, 1, 1).AddSeconds(1e300).Ticks(), DateTime::kMaxTicks);
    // A plain addition would overflow the signed count; the result stops at the last tick instead.
    EXPECT_EQ(DateTime(2000, 1, 1).AddTicks(INT64_MAX).Ticks(), DateTime::kMaxTicks);
    // The constructor limits each field by itself instead of carrying over: month 13 becomes 12,
    // day 40 becomes 31, hour 25 becomes 23.
    EXPECT_EQ(DateTime(2000, 13, 40, 25, 61, 61).Format("yyyy-MM-dd HH:mm:ss"),
              "2000-12-31 23:59:59");
}

TEST(DateTime, LocalAndUniversalConversionFollowTheZone) {
    UseZone("CST-8");
    const DateTime utc(2026, 12, 27, 20, 30, 0, 0, DateTimeKind::Utc);
    const DateTime local = utc.ToLocalTime();
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    // 20:30 plus 8 hours passes midnight, so the date has to move as well.
    EXPECT_EQ(local.Format("yyyy-MM-dd HH:mm"), "2026-12-28 04:30");
    EXPECT_EQ(local.ToUniversalTime().Ticks(), utc.Ticks());
    // Both values name the same moment though their ticks differ, so the conversion must take the
    // kind into account.
    EXPECT_EQ(local.ToUnixMilliseconds(), utc.ToUnixMilliseconds());
    EXPECT_EQ(DateTime::FromUnixMilliseconds(utc.ToUnixMilliseconds()).Ticks(), utc.Ticks());

    // A zone with daylight saving: summer and winter offsets differ.
    UseZone("EST5EDT,M3.2.0,M11.1.0");
    const DateTime summer(2026, 7, 1, 12, 0, 0, 0, DateTimeKind::Utc);
    const DateTime winter(2026, 1, 1, 12, 0, 0, 0, DateTimeKind::Utc);
    // Noon UTC is 8:00 with the summer offset and 7:00 with the winter one, so the offset has to
    // come from the date itself.
    EXPECT_EQ(summer.ToLocalTime().Hour(), 8);
    EXPECT_EQ(winter.ToLocalTime().Hour(), 7);
    EXPECT_EQ(summer.ToLocalTime().ToUniversalTime().Ticks(), summer.Ticks());
    EXPECT_EQ(winter.ToLocalTime().ToUniversalTime().Ticks(), winter.Ticks());
}

TEST(DateTime, FileTimeCountsFrom1601InUtc) {
    UseZone("CST-8");
    const DateTime local(1601, 1, 1, 8, 0, 0, 0, DateTimeKind::Local);
    // 08:00 local time is midnight UTC in this zone, exactly the start of the count.
    EXPECT_EQ(local.ToFileTimeUtc(), 0);
    EXPECT_EQ(DateTime(1601, 1, 1, 0, 0, 1, 0, DateTimeKind::Utc).ToFileTimeUtc(), 10'000'000);
}

TEST(WallClock, ReadsTheInjectedSourceAsUtcAndLocal) {
    UseZone("CST-8");
    eng::WallClock clock;
    DateTime now(2026, 6, 1, 0, 0, 0, 0, DateTimeKind::Utc);
    // Captured by reference, so assigning to the variable moves the clock without setting the
    // source again.
    clock.SetSource([&] { return now; });
    EXPECT_EQ(clock.UtcNow().Ticks(), now.Ticks());
    EXPECT_EQ(clock.UtcNow().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(clock.Now().Format("yyyy-MM-dd HH:mm:ss.fff"), "2026-06-01 08:00:00.000");
    now = now.AddSeconds(1.25);
    EXPECT_EQ(clock.Now().Format("HH:mm:ss.fff"), "08:00:01.250");

    // An empty source puts the clock back on the system time.
    clock.SetSource(nullptr);
    const DateTime system = clock.UtcNow();
    EXPECT_GT(system.Year(), 2000);
    // std::time gives whole seconds and is read a moment later, so the two may differ slightly
    // either way; Duration drops the sign, and 5 seconds leaves room for a slow run.
    EXPECT_LT((system - DateTime::FromUnixMilliseconds(std::time(nullptr) * 1000LL))
                  .Duration()
                  .TotalSeconds(),
              5.0);
}

}  // namespace
