#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "SDK/Base/Singleton.h"
#include "engine/platform/datetime.h"

namespace GameBase {

// A small clock reading either the device's local time or a clock started from a server time
// stamp, and formatting dates. Until a start operation runs it reads the device's local time.
class DateTimeMgr : public Base::Singleton<DateTimeMgr> {
public:
    DateTimeMgr();

    // Local mode: the clock starts at the device's local now.
    void InitLocalTime();
    // Server mode from a decimal count of milliseconds since 1970-01-01 UTC. Anything else
    // throws ArgumentError naming the text, leaving the clock as it was.
    void InitByServerTimeStamp(std::string_view timeStamp);

    // Local now; in server mode the stamp's moment in local time plus the whole seconds of real
    // time since the start.
    eng::DateTime GetCurrentTime() const;
    // "yyyy-MM-dd" of GetCurrentTime.
    std::string GetTodayDate() const;
    // "yyyy-MM-dd HH:mm:ss.fff" of GetCurrentTime.
    std::string GetCurrentTimeString() const;
    // Milliseconds since 1970-01-01 UTC of the start moment plus the whole seconds elapsed since,
    // as a plain whole number.
    std::string GetUtcTimeStampStr() const;

    bool IsUseServerTime = false;

    // Real time since start-up (seconds) when the clock was started.
    double startupTick = 0.0;
    eng::DateTime utcOrgin;
    std::int64_t utcStartTick = 0;
    eng::DateTime locOrgin;
    eng::DateTime utcStart;
    eng::DateTime locStart;
    eng::TimeSpan csTimeSpan;

private:
    std::int64_t ElapsedWholeSeconds() const;
};

}  // namespace GameBase
