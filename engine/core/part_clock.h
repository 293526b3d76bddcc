#pragma once

#include <array>
#include <chrono>
#include <vector>

namespace eng {

// Where the wall time of frames goes, part by part, while one is set as the engine's service
// (`Engine::SetService<PartClock>`): a scope adds its own time, less that of the scopes nested
// in it, to its part. With none set a scope reads no clock, so a run without one is untouched.
class PartClock {
public:
    static constexpr int kParts = 16;
    // The engine's own parts; the game numbers its parts from kFirstGamePart.
    enum EnginePart : int {
        Navigation = 0,
        Animators = 1,
        Triggers = 2,
        Gui = 3,
        kFirstGamePart = 4,
    };

    void Enter(int part);
    void Leave();
    // Seconds spent in a part (its nested parts not included).
    double Seconds(int part) const;
    double Total() const;
    void Reset();

private:
    using Clock = std::chrono::steady_clock;
    struct Open {
        int part;
        Clock::time_point start;
        double nested;
    };
    std::array<double, kParts> seconds_{};
    std::vector<Open> open_;
};

// Times its own life as `part` on the current engine's clock, when one is set.
class PartScope {
public:
    explicit PartScope(int part);
    ~PartScope();
    PartScope(const PartScope&) = delete;
    PartScope& operator=(const PartScope&) = delete;

private:
    PartClock* clock_;
};

}  // namespace eng
