/*
 * Keeps a clock as a start moment plus the engine's real time elapsed since. Either start method
 * records the start reading and the matching moments, and the getters add whole elapsed seconds to
 * them. GetCurrentTime is the exception in local mode, where it reads the device afresh.
 */
#include "SDK/DateTimeMgr.h"

#include <charconv>
#include <string>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/errors.h"

namespace GameBase {

namespace {

// Without an engine this gives 0, so a start and a later reading both taken without one show no
// elapsed time.
double RealtimeNow() {
    eng::Engine* engine = eng::Engine::Current();
    return engine ? engine->Clock().RealtimeSinceStartup() : 0.0;
}

eng::DateTime LocalNow() {
    eng::Engine* engine = eng::Engine::Current();
    return engine ? engine->Wall().Now() : eng::WallClock::SystemUtcNow().ToLocalTime();
}

}  // namespace

// The other two origins are computed from utcOrgin, so it must stay declared before them in the
// class.
DateTimeMgr::DateTimeMgr()
    : utcOrgin(1970, 1, 1, 0, 0, 0, 0, eng::DateTimeKind::Utc),
      utcStartTick(utcOrgin.Ticks()),
      locOrgin(utcOrgin.ToLocalTime()) {}

void DateTimeMgr::InitLocalTime() {
    IsUseServerTime = false;
    startupTick = RealtimeNow();
    utcStart = LocalNow();
    locStart = utcStart;
    csTimeSpan = eng::TimeSpan();
}

void DateTimeMgr::InitByServerTimeStamp(std::string_view timeStamp) {
    std::int64_t milliseconds = 0;
    const char* first = timeStamp.data();
    const char* last = first + timeStamp.size();
    auto [end, error] = std::from_chars(first, last, milliseconds);
    // The end test refuses trailing text: "12a" parses as 12 but stops before the "a". A number
    // too large for 64 bits arrives here as an error.
    if (timeStamp.empty() || error != std::errc() || end != last)
        throw eng::ArgumentError("server time stamp \"" + std::string(timeStamp) +
                                 "\" is not a decimal count of milliseconds");
    // Beyond the calendar's years 1 to 9999 the moment would be clamped into a wrong one.
    constexpr std::int64_t kEarliest =
        -eng::DateTime::kUnixEpochTicks / eng::TimeSpan::kTicksPerMillisecond;
    constexpr std::int64_t kLatest = (eng::DateTime::kMaxTicks - eng::DateTime::kUnixEpochTicks) /
                                     eng::TimeSpan::kTicksPerMillisecond;
    if (milliseconds < kEarliest || milliseconds > kLatest)
        throw eng::ArgumentError("server time stamp \"" + std::string(timeStamp) +
                                 "\" is outside the years 1 to 9999");
    // Fields are written only from here on, after the checks, so a refused stamp changes nothing.
    IsUseServerTime = true;
    startupTick = RealtimeNow();
    utcStart = eng::DateTime::FromUnixMilliseconds(milliseconds, eng::DateTimeKind::Utc);
    locStart = utcStart.ToLocalTime();
    // UTC minus local, so a zone eight hours ahead of UTC gives minus eight hours.
    csTimeSpan = utcStart - locStart;
}

// The cast drops the fraction, so 2.9 seconds count as 2. A reading at or before the start counts
// as 0, so the clock does not run behind its start moment.
std::int64_t DateTimeMgr::ElapsedWholeSeconds() const {
    const double elapsed = RealtimeNow() - startupTick;
    return elapsed > 0.0 ? static_cast<std::int64_t>(elapsed) : 0;
}

eng::DateTime DateTimeMgr::GetCurrentTime() const {
    if (!IsUseServerTime)
        return LocalNow();
    return locStart.AddTicks(ElapsedWholeSeconds() * eng::TimeSpan::kTicksPerSecond);
}

std::string DateTimeMgr::GetTodayDate() const {
    return GetCurrentTime().Format("yyyy-MM-dd");
}

std::string DateTimeMgr::GetCurrentTimeString() const {
    return GetCurrentTime().Format("yyyy-MM-dd HH:mm:ss.fff");
}

std::string DateTimeMgr::GetUtcTimeStampStr() const {
    // In local mode the start moment is a local reading: it is taken back to UTC first, so the
    // stamp is a true UTC count whatever the device's zone.
    eng::DateTime start = utcStart;
    if (start.Kind() == eng::DateTimeKind::Local)
        start = start.ToUniversalTime();
    const eng::DateTime moment =
        start.AddTicks(ElapsedWholeSeconds() * eng::TimeSpan::kTicksPerSecond);
    const std::int64_t milliseconds =
        (moment - utcOrgin).Ticks() / eng::TimeSpan::kTicksPerMillisecond;
    return std::to_string(milliseconds);
}

}  // namespace GameBase
