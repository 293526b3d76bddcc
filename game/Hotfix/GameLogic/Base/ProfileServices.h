#pragma once

#include <cstdint>
#include <functional>

namespace Marrowfen::Quillory::ProfileServices {

// The local wall clock every profile operation reads: local civil ticks (100 ns since
// 0001-01-01 of the local clock) and the current UTC offset in seconds. By default the engine's
// wall clock (the system clock without an engine); tests set fixed moments.
std::int64_t NowLocalTicks();
int UtcOffsetSeconds();
// Null functions restore the default.
void SetClock(std::function<std::int64_t()> nowLocalTicks, std::function<int()> utcOffsetSeconds);

// The random source: a uniform int in [a, b) (a when b <= a) and a uniform float in [a, b].
// By default the engine's generator; tests script it.
int RandomRange(int a, int b);
float RandomRange(float a, float b);
void SetRandom(std::function<int(int, int)> ints, std::function<float(float, float)> floats);

}  // namespace Marrowfen::Quillory::ProfileServices
