/*
 * Supplies the current local time, the UTC offset and random numbers to the profile code. Each
 * call looks for an installed hook first, then the current engine, then a process-wide fallback.
 * The hooks are shared static state without locking, so SetClock and SetRandom must not run
 * alongside the readers.
 */
#include "Hotfix/GameLogic/Base/ProfileServices.h"

#include "engine/core/engine.h"
#include "engine/platform/datetime.h"
#include "engine/platform/random.h"

namespace Marrowfen::Quillory::ProfileServices {

namespace {

// A function-local static is built on first use, so the hook can be set even during static
// initialisation.
std::function<std::int64_t()>& ClockHook() {
    static std::function<std::int64_t()> hook;
    return hook;
}
std::function<int()>& OffsetHook() {
    static std::function<int()> hook;
    return hook;
}
std::function<int(int, int)>& IntHook() {
    static std::function<int(int, int)> hook;
    return hook;
}
std::function<float(float, float)>& FloatHook() {
    static std::function<float(float, float)> hook;
    return hook;
}

eng::DateTime UtcNow() {
    if (eng::Engine* e = eng::Engine::Current())
        return e->Wall().UtcNow();
    return eng::WallClock::SystemUtcNow();
}

eng::Random& FallbackRandom() {
    static eng::Random rng;
    return rng;
}

eng::Random& Rng() {
    if (eng::Engine* e = eng::Engine::Current())
        return e->Rng();
    return FallbackRandom();
}

}  // namespace

std::int64_t NowLocalTicks() {
    if (ClockHook())
        return ClockHook()();
    return UtcNow().ToLocalTime().Ticks();
}

int UtcOffsetSeconds() {
    if (OffsetHook())
        return OffsetHook()();
    eng::DateTime utc = UtcNow();
    // Local minus UTC, so a clock eight hours ahead gives 28800.
    return static_cast<int>((utc.ToLocalTime() - utc).Ticks() / eng::TimeSpan::kTicksPerSecond);
}

// Both hooks are replaced together; passing only a clock puts the offset back on its default
// source.
void SetClock(std::function<std::int64_t()> nowLocalTicks, std::function<int()> utcOffsetSeconds) {
    ClockHook() = std::move(nowLocalTicks);
    OffsetHook() = std::move(utcOffsetSeconds);
}

int RandomRange(int a, int b) {
    // Handled before the hook, so a scripted source never sees an empty range and no draw is
    // spent.
    if (b <= a)
        return a;
    if (IntHook())
        return IntHook()(a, b);
    return Rng().Range(a, b);
}

float RandomRange(float a, float b) {
    if (FloatHook())
        return FloatHook()(a, b);
    return Rng().Range(a, b);
}

void SetRandom(std::function<int(int, int)> ints, std::function<float(float, float)> floats) {
    IntHook() = std::move(ints);
    FloatHook() = std::move(floats);
}

}  // namespace Marrowfen::Quillory::ProfileServices
