#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/MatchInputSource.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/Combat/System/InputData.h"

namespace Marrowfen::Quillory::HeadlessMatch {

// One line of an input file: from fight-clock `time` on, `seat` holds what the line sets.
struct InputLine {
    enum class Field { Move, Shot, Skill, Dive, Prepare, Cast, Target, Angle, Idle, Bot, Hit };
    double time = 0.0;
    int seat = 0;
    Field field = Field::Idle;
    glm::vec3 values{0.f};
    bool on = false;
    int attacker = 0;  // hit: the attacking seat, 0 for none
    int amount = 0;    // hit
};

// Reads an input file's text; a line that does not read throws eng::ui::DriverError with
// "FILE:LINE: " and the reason.
std::vector<InputLine> ParseInput(const std::string& text, const std::string& fileName);

// The held input of one seat, moved on by the lines whose time the fight clock has reached.
class SeatInput {
public:
    explicit SeatInput(std::vector<InputLine> lines);

    // Applies every line due at fight clock `clock` (hits excepted) and answers the frame's
    // input; one-frame bits are cleared after.
    InputData Next(double clock);
    // The hits due at `clock`, each handed out once.
    std::vector<InputLine> DueHits(double clock);
    bool BotDriven() const { return bot_; }
    // Some line other than a hit drives the seat.
    bool NamesSeat() const { return drives_; }

private:
    std::vector<InputLine> lines_;
    std::size_t next_ = 0;
    std::size_t nextHit_ = 0;
    InputData held_;
    bool diving_ = false;
    bool bot_ = false;
    bool drives_ = false;
    int oneFrameBits_ = 0;
};

// The harness bot: wanders between sampled mesh points, aims at the nearest living opponent
// within 12 m (else toward its target) and dives a while when below half hp.
class HarnessBot {
public:
    InputData Next(CharacterSystem& self);
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetPaused(bool paused) { paused_ = paused; }

    // The floor's bounds (x, z) the bot draws its points in, before the 2-m margin.
    static constexpr float kFloorMin = -20.f;
    static constexpr float kFloorMax = 20.f;
    static constexpr float kMargin = 2.f;
    static constexpr float kAimRange = 12.f;

private:
    bool enabled_ = true;
    bool paused_ = false;
    bool hasTarget_ = false;
    glm::vec3 target_{0.f};
    double nextDraw_ = -1.0;
    double diveUntil_ = -1.0;
    double restUntil_ = -1.0;
};

// A seat's controller in a harness match: its input file's lines, or the harness bot.
class HarnessController : public IInputController {
public:
    explicit HarnessController(std::shared_ptr<SeatInput> input) : input_(std::move(input)) {}

    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override {
        system_ = system;
    }
    InputData GetInputData() override;
    void DisableController(glm::vec3 bornPosition, glm::quat bornRotation) override;
    void EnableController() override;
    void Pause(bool isPause) override;
    void OnDamage(int) override {}
    void Dispose() override { system_.reset(); }

private:
    std::shared_ptr<SeatInput> input_;
    std::weak_ptr<CharacterSystem> system_;
    HarnessBot bot_;
    bool disabled_ = false;
    bool paused_ = false;
};

// What the harness installs in the engine's service slot: a controller for every bot seat and
// for a local seat its file names.
class HarnessInputSource : public MatchInputSource {
public:
    explicit HarnessInputSource(std::vector<InputLine> lines) : lines_(std::move(lines)) {}

    InputControllerRef ControllerFor(int playerId, bool isLocalPlayer, PlayerView& view) override;
    // Every seat's input, made on first ask.
    std::shared_ptr<SeatInput> Seat(int playerId);
    const std::vector<std::pair<int, std::shared_ptr<SeatInput>>>& Seats() const { return seats_; }

private:
    std::vector<InputLine> lines_;
    std::vector<std::pair<int, std::shared_ptr<SeatInput>>> seats_;
};

}  // namespace Marrowfen::Quillory::HeadlessMatch
