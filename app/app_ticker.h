#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/core/component.h"

namespace ferrowick {

// The boot scene's one component until the start-up sequence exists: ticks the game's updater
// each frame, prints a line per whole second of game time and ends the run at its limit.
class AppTicker : public eng::Component {
public:
    AppTicker(double seconds, std::FILE* out) : seconds_(seconds), out_(out) {}

    void OnFrame() override;

private:
    double seconds_;
    std::FILE* out_;
    std::int64_t printedSecond_ = 0;
};

}  // namespace ferrowick
