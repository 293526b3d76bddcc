#include "app/app_ticker.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/engine.h"

#include "SDK/Updater.h"

namespace ferrowick {

namespace {
// Stepped time accumulates 1/70 s in floating point; a frame that lands a hair under a whole
// second still counts as reaching it.
constexpr double kTimeSlack = 1e-9;
}  // namespace

void AppTicker::OnFrame() {
    eng::Engine& engine = *eng::Engine::Current();
    GameBase::Updater::Instance().Tick();
    const eng::Clock& clock = engine.Clock();
    const double time = clock.Time();
    const auto whole = static_cast<std::int64_t>(std::floor(time + kTimeSlack));
    if (whole > printedSecond_) {
        printedSecond_ = whole;
        fmt::print(out_, "frame {}, time {:.2f} s, fixed steps {}\n", clock.FrameCount(), time,
                   clock.FixedStepCount());
        std::fflush(out_);
    }
    if (time + kTimeSlack >= seconds_) {
        engine.RequestQuit();
    }
}

}  // namespace ferrowick
