/*
 * Turns 100-ns tick counts into calendar fields, text, Unix and file times, and back. Calendar
 * work goes through a pair of inverse helpers that count days from 1970, while the time of day
 * comes from plain division of the ticks. Both constructors keep the ticks between 0 and
 * kMaxTicks, and the field getters rely on that because they divide without handling negatives.
 * Adding time saturates at the ends of that range. Conversions between local and UTC ask the C
 * library for the zone offset, and the clock at the end hands out UTC moments that it converts to
 * local on request.
 */
#include "engine/platform/datetime.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {

namespace {

// Days from 0001-01-01 to 1970-01-01. Multiplied by kTicksPerDay it gives exactly kUnixEpochTicks,
// so the two constants must stay in step.
constexpr std::int64_t kDaysTo1970 = 719'162;

// llround rounds halves away from zero, so 2.5 ticks become 3 and -2.5 become -3.
std::int64_t RoundToTicks(double value, std::int64_t scale) {
    return static_cast<std::int64_t>(std::llround(value * static_cast<double>(scale)));
}

// C++ division truncates toward zero, which would put moments just before 1970 in the wrong unit.
// For -1 / 10000 the quotient is 0 with remainder -1, the signs differ, and the result drops to
// -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table directly, so callers must have brought it into 1..12 first.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end of the year.
    y -= m <= 2;
    // An era is 400 years, after which the calendar repeats. Subtracting 399 first makes the
    // truncating division round down for negative years, which keeps yoe in 0..399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year. March gives month index 0 and (0 + 2) / 5 = 0 days before
    // it; April gives index 1 and (153 + 2) / 5 = 31. Adding -3 to the unsigned month wraps around
    // and still yields the right index.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01. For
    // 1970-01-01 itself era is 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 =
    // 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// Inverse of DaysFromCivil: undoes the shift to 0000-03-01, then peels off era, year, month and
// day in turn.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365, so the last day of a leap
    // year does not spill into the next. Day 0 gives doe 135080 and (135080 - 92 + 3 - 0) / 365 =
    // 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Month index 0 is March and 11 is February, so 10 and 11 map back to January and February.
    // Those two also need the year raised by one in the next line.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Offset of local time from UTC, in seconds, at the UTC moment `utcSeconds` since 1970.
long LocalOffsetAt(std::int64_t utcSeconds) {
    const auto t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    // localtime_r fails when the year does not fit its result; the moment is then treated as
    // having no offset.
    if (localtime_r(&t, &tm) == nullptr) {
        return 0;
    }
    return tm.tm_gmtoff;
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    return TimeSpan(RoundToTicks(seconds, kTicksPerSecond));
}
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    return TimeSpan(RoundToTicks(milliseconds, kTicksPerMillisecond));
}
TimeSpan TimeSpan::FromMinutes(double minutes) {
    return TimeSpan(RoundToTicks(minutes, kTicksPerMinute));
}
TimeSpan TimeSpan::FromHours(double hours) {
    return TimeSpan(RoundToTicks(hours, kTicksPerHour));
}
TimeSpan TimeSpan::FromDays(double days) {
    return TimeSpan(RoundToTicks(days, kTicksPerDay));
}

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind)
    : ticks_(std::clamp<std::int64_t>(ticks, 0, kMaxTicks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
    year = std::clamp(year, 1, 9999);
    month = std::clamp(month, 1, 12);
    // The day is clamped last of the three because its limit depends on the corrected year and
    // month: 2023-02-31 becomes 2023-02-28.
    day = std::clamp(day, 1, DaysInMonth(year, month));
    hour = std::clamp(hour, 0, 23);
    minute = std::clamp(minute, 0, 59);
    second = std::clamp(second, 0, 59);
    millisecond = std::clamp(millisecond, 0, 999);
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    // The 64-bit tick constants widen each product, so the int fields cannot overflow here.
    ticks_ = days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
             minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
             millisecond * TimeSpan::kTicksPerMillisecond;
}

std::optional<DateTime> DateTime::ParseSortable(std::string_view text, DateTimeKind kind) {
    // A zero in the shape stands for any digit; the other characters must match exactly, including
    // the capital T.
    constexpr std::string_view kShape = "0000-00-00T00:00:00";
    if (text.size() != kShape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == '0' ? !digit : text[i] != kShape[i])
            return std::nullopt;
    }
    // Reads digits without checking them, which is fine only after the loop above has accepted the
    // whole text.
    auto field = [&](std::size_t at, std::size_t digits) {
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // The constructor would quietly turn 2023-02-29 into the 28th, so bad fields must be caught
    // here. The month tests come before DaysInMonth because it uses the month as an index.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return DateTime(year, month, day, hour, minute, second, 0, kind);
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds, DateTimeKind kind) {
    const std::int64_t limit = (kMaxTicks - kUnixEpochTicks) / TimeSpan::kTicksPerMillisecond;
    // Clamping before the multiplication keeps the product within 64 bits, whatever the caller
    // passes.
    milliseconds = std::clamp<std::int64_t>(
        milliseconds, -kUnixEpochTicks / TimeSpan::kTicksPerMillisecond, limit);
    return DateTime(kUnixEpochTicks + milliseconds * TimeSpan::kTicksPerMillisecond, kind);
}

std::int64_t DateTime::ToUnixMilliseconds() const {
    // Floors rather than truncates, so half a millisecond before 1970 is -1, not 0.
    return FloorDiv(ToUniversalTime().ticks_ - kUnixEpochTicks, TimeSpan::kTicksPerMillisecond);
}

std::int64_t DateTime::ToFileTimeUtc() const {
    return ToUniversalTime().ticks_ - kFileTimeEpochTicks;
}

int DateTime::Year() const {
    // Since ticks_ is not negative, plain division already rounds down to the day number.
    return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970).day;
}
int DateTime::Hour() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerHour % 24);
}
int DateTime::Minute() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerMinute % 60);
}
int DateTime::Second() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerSecond % 60);
}
int DateTime::Millisecond() const {
    return static_cast<int>(ticks_ / TimeSpan::kTicksPerMillisecond % 1000);
}

int DateTime::DayOfYear() const {
    const std::int64_t days = ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970;
    const Civil c = CivilFromDays(days);
    // Counts from January 1 of the same year and adds one, so February 1 gives 31 + 1 = 32.
    return static_cast<int>(days - DaysFromCivil(c.year, 1, 1)) + 1;
}

// Day 0 gives (0 + 1) % 7 = 1, the value of Monday in an enum that starts with Sunday at 0.
// Reordering the enum would break the cast.
eng::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<eng::DayOfWeek>((ticks_ / TimeSpan::kTicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
    return DateTime(ticks_ - ticks_ % TimeSpan::kTicksPerDay, kind_);
}

TimeSpan DateTime::TimeOfDay() const {
    return TimeSpan(ticks_ % TimeSpan::kTicksPerDay);
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Saturate instead of overflowing; the constructor clamps to the calendar's range.
    std::int64_t result = 0;
    // This GCC and Clang builtin reports overflow through its return value, where a plain signed
    // addition would be undefined behavior.
    if (__builtin_add_overflow(ticks_, ticks, &result)) {
        result = ticks > 0 ? kMaxTicks : 0;
    }
    return DateTime(result, kind_);
}

namespace {
// Converting a double outside the 64-bit range to an integer is undefined, so both ends are cut
// off first. A shift of kMaxTicks either way is enough to carry any moment to the end of the
// calendar.
std::int64_t SaturatingTicks(double value, std::int64_t scale) {
    const double ticks = std::round(value * static_cast<double>(scale));
    // Every comparison with NaN is false, so the negated test lets it in and the inner test then
    // picks -kMaxTicks. Adding NaN days therefore ends at tick 0.
    if (!(ticks > -9.2e18)) {  // also catches NaN
        return ticks > 0 ? DateTime::kMaxTicks : -DateTime::kMaxTicks;
    }
    if (ticks > 9.2e18) {
        return DateTime::kMaxTicks;
    }
    return static_cast<std::int64_t>(ticks);
}
}  // namespace

DateTime DateTime::AddMilliseconds(double ms) const {
    return AddTicks(SaturatingTicks(ms, TimeSpan::kTicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double s) const {
    return AddTicks(SaturatingTicks(s, TimeSpan::kTicksPerSecond));
}
DateTime DateTime::AddMinutes(double m) const {
    return AddTicks(SaturatingTicks(m, TimeSpan::kTicksPerMinute));
}
DateTime DateTime::AddHours(double h) const {
    return AddTicks(SaturatingTicks(h, TimeSpan::kTicksPerHour));
}
DateTime DateTime::AddDays(double d) const {
    return AddTicks(SaturatingTicks(d, TimeSpan::kTicksPerDay));
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) {
        return *this;
    }
    const std::int64_t localSeconds = FloorDiv(ticks_ - kUnixEpochTicks, TimeSpan::kTicksPerSecond);
    // The offset depends on the UTC moment, which is what we look for: guess, then refine once
    // so moments next to a daylight-saving change land on the right side.
    long offset = LocalOffsetAt(localSeconds);
    // Say the offset goes from 1 h to 2 h at 01:00 UTC and local time is 01:30. Read as UTC, 01:30
    // is after the change and gives 2 h; looking again at 23:30 UTC gives 1 h, so the answer is
    // 00:30 UTC.
    offset = LocalOffsetAt(localSeconds - offset);
    return DateTime(ticks_ - static_cast<std::int64_t>(offset) * TimeSpan::kTicksPerSecond,
                    DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) {
        return *this;
    }
    const std::int64_t utcSeconds = FloorDiv(ticks_ - kUnixEpochTicks, TimeSpan::kTicksPerSecond);
    // One lookup is enough here, because the ticks are already taken as UTC.
    const long offset = LocalOffsetAt(utcSeconds);
    return DateTime(ticks_ + static_cast<std::int64_t>(offset) * TimeSpan::kTicksPerSecond,
                    DateTimeKind::Local);
}

std::string DateTime::Format(std::string_view pattern) const {
    const std::int64_t days = ticks_ / TimeSpan::kTicksPerDay - kDaysTo1970;
    const Civil c = CivilFromDays(days);
    const int hour = Hour();
    const std::int64_t subSecond = ticks_ % TimeSpan::kTicksPerSecond;

    std::string out;
    out.reserve(pattern.size() + 8);
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char ch = pattern[i];
        std::size_t run = 1;
        // A run of the same letter forms one field, and its length picks the width.
        while (i + run < pattern.size() && pattern[i + run] == ch) {
            ++run;
        }
        switch (ch) {
            case 'y':
                // One or two letters give the year within its century: 2005 prints as 5 for y and
                // 05 for yy. Longer runs pad the full year, so year 33 prints as 0033 for yyyy.
                if (run <= 2) {
                    out += fmt::format("{:0{}}", c.year % 100, static_cast<int>(run));
                } else {
                    out += fmt::format("{:0{}}", c.year, static_cast<int>(run));
                }
                break;
            case 'M':
                // The width stops at 2, so longer runs still print a two-digit number and not a
                // month name. A width of 1 is a minimum and does not cut 12 short.
                out +=
                    fmt::format("{:0{}}", c.month, static_cast<int>(std::min<std::size_t>(run, 2)));
                break;
            case 'd':
                out +=
                    fmt::format("{:0{}}", c.day, static_cast<int>(std::min<std::size_t>(run, 2)));
                break;
            case 'H':
                out += fmt::format("{:0{}}", hour, static_cast<int>(std::min<std::size_t>(run, 2)));
                break;
            case 'h': {
                // Midnight and noon both show as 12, and 13 shows as 1.
                const int h12 = hour % 12 == 0 ? 12 : hour % 12;
                out += fmt::format("{:0{}}", h12, static_cast<int>(std::min<std::size_t>(run, 2)));
                break;
            }
            case 'm':
                out += fmt::format("{:0{}}", Minute(),
                                   static_cast<int>(std::min<std::size_t>(run, 2)));
                break;
            case 's':
                out += fmt::format("{:0{}}", Second(),
                                   static_cast<int>(std::min<std::size_t>(run, 2)));
                break;
            case 'f': {
                // A second holds seven decimal digits of ticks. Surplus digits are dropped, not
                // rounded: 9996000 ticks with fff print 999, so the fraction cannot spill into the
                // next second.
                const std::size_t digits = std::min<std::size_t>(run, 7);
                std::int64_t value = subSecond;
                for (std::size_t k = digits; k < 7; ++k) {
                    value /= 10;
                }
                out += fmt::format("{:0{}}", value, static_cast<int>(digits));
                break;
            }
            case 't':
                out += hour < 12 ? (run == 1 ? "A" : "AM") : (run == 1 ? "P" : "PM");
                break;
            case '\'': {
                // Quoted literal; an unterminated quote copies the rest.
                const auto end = pattern.find('\'', i + 1);
                const auto stop = end == std::string_view::npos ? pattern.size() : end;
                out.append(pattern.substr(i + 1, stop - i - 1));
                i = end == std::string_view::npos ? pattern.size() : end + 1;
                // The index already points past the closing quote, so the shared step by run must
                // be skipped. Two quotes in a row copy nothing.
                continue;
            }
            default:
                out.append(run, ch);
                break;
        }
        i += run;
    }
    return out;
}

WallClock::WallClock() = default;

DateTime WallClock::SystemUtcNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Nanoseconds divided by 100 are ticks, counted from the Unix epoch that system_clock uses.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    return DateTime(DateTime::kUnixEpochTicks + ticks, DateTimeKind::Utc);
}

DateTime WallClock::UtcNow() const {
    std::function<DateTime()> source;
    {
        // The source is copied under the lock and called after its release, so a source that
        // itself calls SetSource does not deadlock on this non-recursive mutex.
        std::lock_guard lock(mutex_);
        source = source_;
    }
    if (!source) {
        return SystemUtcNow();
    }
    const DateTime t = source();
    // Stamps the result as UTC whatever kind the source gave; a moment marked Local would make Now
    // skip its conversion.
    return DateTime(t.Ticks(), DateTimeKind::Utc);
}

DateTime WallClock::Now() const {
    return UtcNow().ToLocalTime();
}

// A UtcNow call that has already copied the old source may still use it after this returns.
void WallClock::SetSource(std::function<DateTime()> utcNow) {
    std::lock_guard lock(mutex_);
    source_ = std::move(utcNow);
}

}  // namespace eng
