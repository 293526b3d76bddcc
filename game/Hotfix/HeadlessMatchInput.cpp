/*
 * Parses timed text lines into per-seat input and feeds it to fighters in place of a player.
 * ParseInput checks the whole text and gives a flat list; HarnessInputSource picks out the lines
 * of one seat, sorts them by time and shares one SeatInput per seat. A HarnessController then asks
 * that SeatInput with the fight clock, or HarnessBot while a bot line is in force. Hits travel
 * apart from the rest, through DueHits. Both cursors into a seat's lines only move forward, so a
 * line is used once even if the clock goes back.
 */
#include "Hotfix/HeadlessMatchInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/ui/driver.h"

namespace Marrowfen::Quillory::HeadlessMatch {

namespace {

using Field = InputLine::Field;

// The option constants are bit positions, not masks, so they pass through here before being
// combined: position 3 gives 8.
constexpr int Bit(int number) {
    return std::int32_t{1} << number;
}

// Takes one whole word and demands that stod used all of it, so "1.5x" fails. stod accepts "nan"
// and "inf", hence the finite test, and throws on words without a number or out of range, which
// becomes false here. After a failure, out may still have been overwritten.
bool ReadNumber(std::istringstream& in, double& out) {
    std::string word;
    if (!(in >> word))
        return false;
    try {
        std::size_t used = 0;
        out = std::stod(word, &used);
        return used == word.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

// Goes through double, so "2.0" and "1e3" count as integers while "2.5" does not. The 1e9 limit
// keeps the cast within int.
bool ReadInt(std::istringstream& in, int& out) {
    double value = 0.0;
    if (!ReadNumber(in, value) || value != std::floor(value) || std::fabs(value) > 1e9)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Null while the fighter has no view, so callers test the result.
eng::NavAgent* AgentOf(CharacterSystem& system) {
    PlayerView* view = system.MPlayerView();
    return view != nullptr ? view->GetObject().GetComponent<eng::NavAgent>() : nullptr;
}

// Without a live match the clock reads 0, which already makes lines at time 0 due.
double FightClock() {
    return CombatLogicSingleton::isInstanceAlive()
               ? CombatLogicSingleton::Instance().CombatTotalTime
               : 0.0;
}

}  // namespace

// Returns the lines in file order, or throws DriverError at the first bad one, so no partial list
// gets out. For example "2.5 1 move 0 1" becomes time 2.5, seat 1, Move with values 0 and 1.
std::vector<InputLine> ParseInput(const std::string& text, const std::string& fileName) {
    std::vector<InputLine> lines;
    std::istringstream all(text);
    std::string raw;
    int number = 0;
    while (std::getline(all, raw)) {
        // Counted before blank and comment lines are skipped, so an error names the line as an
        // editor shows it.
        ++number;
        if (const auto hash = raw.find('#'); hash != std::string::npos)
            raw.erase(hash);
        std::istringstream in(raw);
        std::string first;
        if (!(in >> first))
            continue;
        // Throws every time, so the code after a failed check can rely on the value it read.
        auto fail = [&](const std::string& why) {
            throw eng::ui::DriverError(fmt::format("{}:{}: {}", fileName, number, why));
        };
        InputLine line;
        // The time's word was already taken to detect a blank line; a stream of its own lets it go
        // through the same number check.
        std::istringstream head(first);
        if (!ReadNumber(head, line.time) || line.time < 0.0)
            fail(fmt::format("bad time \"{}\"", first));
        if (!ReadInt(in, line.seat) || line.seat < 1)
            fail("bad seat");
        std::string field;
        if (!(in >> field))
            fail("missing field");
        auto vector = [&](int count) {
            for (int i = 0; i < count; ++i) {
                double v = 0.0;
                if (!ReadNumber(in, v))
                    fail(fmt::format("{} needs {} numbers", field, count));
                line.values[i] = static_cast<float>(v);
            }
        };
        if (field == "move" || field == "shot" || field == "skill") {
            line.field = field == "move"   ? Field::Move
                         : field == "shot" ? Field::Shot
                                           : Field::Skill;
            vector(2);
        } else if (field == "target") {
            line.field = Field::Target;
            vector(3);
        } else if (field == "angle") {
            line.field = Field::Angle;
            vector(1);
        } else if (field == "dive") {
            line.field = Field::Dive;
            std::string state;
            if (!(in >> state) || (state != "on" && state != "off"))
                fail("dive needs on or off");
            line.on = state == "on";
        } else if (field == "prepare" || field == "cast" || field == "idle" || field == "bot") {
            line.field = field == "prepare" ? Field::Prepare
                         : field == "cast"  ? Field::Cast
                         : field == "idle"  ? Field::Idle
                                            : Field::Bot;
        } else if (field == "hit") {
            line.field = Field::Hit;
            if (!ReadInt(in, line.amount) || line.amount < 0)
                fail("hit needs an amount");
            // The attacker is optional; without "by" the line keeps the default of InputLine.
            std::string by;
            if (in >> by) {
                if (by != "by" || !ReadInt(in, line.attacker) || line.attacker < 1)
                    fail("hit takes \"by SEAT\"");
            }
        } else {
            fail(fmt::format("unknown field \"{}\"", field));
        }
        std::string extra;
        if (in >> extra)
            fail(fmt::format("unexpected \"{}\"", extra));
        lines.push_back(line);
    }
    return lines;
}

// The loop reads the member, since the parameter has been moved from. A seat with nothing but hits
// leaves drives_ unchanged, as being hit is not steering.
SeatInput::SeatInput(std::vector<InputLine> lines) : lines_(std::move(lines)) {
    for (const InputLine& line : lines_)
        drives_ = drives_ || line.field != Field::Hit;
}

InputData SeatInput::Next(double clock) {
    while (next_ < lines_.size() && lines_[next_].time <= clock) {
        const InputLine& line = lines_[next_++];
        switch (line.field) {
            case Field::Move:
                held_.MoveJoy = glm::vec2(line.values);
                break;
            case Field::Shot:
                held_.ShotJoy = glm::vec2(line.values);
                break;
            case Field::Skill:
                held_.SkillJoy = glm::vec2(line.values);
                break;
            case Field::Target:
                held_.AIMoveTarget = line.values;
                break;
            case Field::Angle:
                held_.SkillAngle = line.values.x;
                break;
            case Field::Dive:
                diving_ = line.on;
                break;
            case Field::Prepare:
                oneFrameBits_ |= Bit(StaticValue::NewOptMaskSkillPreparing);
                break;
            case Field::Cast:
                oneFrameBits_ |= Bit(StaticValue::NewOptMaskSkillStart);
                break;
            // Drops the held state, the dive and the bot, but not one-frame bits: a cast due in
            // the same call still goes out.
            case Field::Idle:
                held_ = InputData{};
                diving_ = false;
                bot_ = false;
                break;
            case Field::Bot:
                bot_ = true;
                break;
            case Field::Hit:
                break;
        }
    }
    // The held state never carries option bits. They are rebuilt for each call, so prepare and
    // cast show up in exactly one result.
    InputData out = held_;
    out.NewOptMask = oneFrameBits_;
    oneFrameBits_ = 0;
    // Diving wins over shooting: the shot stick is still passed on, but without its bit.
    if (diving_)
        out.NewOptMask |= Bit(StaticValue::NewOptMaskDivePressing);
    else if (out.ShotJoy != glm::vec2(0.f))
        out.NewOptMask |= Bit(StaticValue::NewOptMaskShoting);
    return out;
}

// Walks the same lines as Next with a separate cursor, so neither call takes lines from the other.
// Each hit is returned once, in time order.
std::vector<InputLine> SeatInput::DueHits(double clock) {
    std::vector<InputLine> due;
    while (nextHit_ < lines_.size() && lines_[nextHit_].time <= clock) {
        if (lines_[nextHit_].field == Field::Hit)
            due.push_back(lines_[nextHit_]);
        ++nextHit_;
    }
    return due;
}

// Gives empty input while disabled, paused, or without an engine or view. Otherwise it wanders
// between random points, shoots, and dives when low on health.
InputData HarnessBot::Next(CharacterSystem& self) {
    InputData out;
    if (!enabled_ || paused_)
        return out;
    eng::Engine* engine = eng::Engine::Current();
    PlayerView* view = self.MPlayerView();
    if (engine == nullptr || view == nullptr)
        return out;
    const double now = engine->Clock().Time();
    // If the sampled point misses the navigation mesh, the old target stays and the next draw
    // still waits 1.5 to 3 seconds.
    if (now >= nextDraw_) {
        const float lo = kFloorMin + kMargin;
        const float hi = kFloorMax - kMargin;
        const float x = ProfileServices::RandomRange(lo, hi);
        const float z = ProfileServices::RandomRange(lo, hi);
        const eng::NavSampleHit hit = engine->Navigation().SamplePosition({x, 0.f, z}, 2.f);
        if (hit.hit) {
            target_ = hit.position;
            hasTarget_ = true;
        }
        nextDraw_ = now + ProfileServices::RandomRange(1.5f, 3.0f);
    }
    const glm::vec3 me = view->GetTransform().Position();
    if (hasTarget_)
        out.AIMoveTarget = target_;

    // Aim: the nearest living opponent in range, else the way it walks.
    glm::vec3 aim = hasTarget_ ? target_ - me : glm::vec3(0.f);
    if (CombatLogicSingleton::isInstanceAlive()) {
        std::vector<std::shared_ptr<CharacterSystem>> others;
        CombatLogicSingleton::Instance().GetOtherCampCharacterSystem(self, others);
        // Compares squared ground distances, leaving height out: an offset of 3 and 4 gives 25.
        // The bound shrinks with each closer opponent, and on a tie the later one wins.
        float best = kAimRange * kAimRange;
        for (const auto& other : others) {
            PlayerView* otherView = other ? other->MPlayerView() : nullptr;
            if (otherView == nullptr || other->IsDead())
                continue;
            const glm::vec3 d = otherView->GetTransform().Position() - me;
            const float d2 = d.x * d.x + d.z * d.z;
            if (d2 <= best) {
                best = d2;
                aim = d;
            }
        }
    }
    const glm::vec2 flat(aim.x, aim.z);
    const float length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    // Avoids dividing by a near-zero length; without a direction the bot does not shoot in this
    // call.
    if (length > 1e-4f) {
        out.ShotJoy = flat / length;
        out.NewOptMask |= Bit(StaticValue::NewOptMaskShoting);
    }

    // Below half hp: dive for 2 s, then not for 4 s.
    if (self.CurHp() * 2 < self.MaxHp()) {
        // One timer covers dive and rest: starting at 10, it dives until 12 and may dive again at
        // 16. The timer keeps its value when health recovers, so falling below half again at 13
        // still waits until 16.
        if (now >= restUntil_) {
            diveUntil_ = now + 2.0;
            restUntil_ = now + 6.0;
        }
        if (now < diveUntil_) {
            out.NewOptMask |= Bit(StaticValue::NewOptMaskDivePressing);
            out.NewOptMask &= ~Bit(StaticValue::NewOptMaskShoting);
        }
    }
    return out;
}

InputData HarnessController::GetInputData() {
    std::shared_ptr<CharacterSystem> system = system_.lock();
    if (!system || disabled_ || paused_)
        return {};
    const double clock = FightClock();
    if (input_->NamesSeat()) {
        // Read even while the bot drives, because a later idle line is what hands the seat back to
        // the script. While disabled or paused nothing is read, so overdue lines are all applied
        // at the next active call.
        InputData scripted = input_->Next(clock);
        if (!input_->BotDriven())
            return scripted;
    }
    return bot_.Next(*system);
}

// Stops the agent and clears its path before switching it off, and only if it stands on the mesh.
void HarnessController::DisableController(glm::vec3, glm::quat) {
    disabled_ = true;
    bot_.SetEnabled(false);
    if (auto system = system_.lock())
        if (eng::NavAgent* agent = AgentOf(*system)) {
            if (agent->IsOnNavMesh()) {
                agent->SetStopped(true);
                agent->ResetPath();
            }
            agent->SetEnabled(false);
        }
}

// The local player's agent is left as it is; only other seats get theirs switched on.
void HarnessController::EnableController() {
    disabled_ = false;
    bot_.SetEnabled(true);
    if (auto system = system_.lock())
        if (!system->IsLocalPlayer)
            if (eng::NavAgent* agent = AgentOf(*system))
                agent->SetEnabled(true);
}

// Kept apart from disabled_, so ending a pause does not revive a disabled controller.
void HarnessController::Pause(bool isPause) {
    paused_ = isPause;
    bot_.SetPaused(isPause);
}

// Builds a seat's input on first request and returns the same object afterwards, so all holders
// share its cursors and held state.
std::shared_ptr<SeatInput> HarnessInputSource::Seat(int playerId) {
    for (auto& [id, seat] : seats_)
        if (id == playerId)
            return seat;
    std::vector<InputLine> mine;
    for (const InputLine& line : lines_)
        if (line.seat == playerId)
            mine.push_back(line);
    // Lines of a seat apply in time order; equal times keep the file's order.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const InputLine& a, const InputLine& b) { return a.time < b.time; });
    seats_.emplace_back(playerId, std::make_shared<SeatInput>(std::move(mine)));
    return seats_.back().second;
}

// Asking again for a seat makes a new controller on the same SeatInput, so lines already applied
// are not replayed.
InputControllerRef HarnessInputSource::ControllerFor(int playerId, bool /*isLocalPlayer*/,
                                                     PlayerView& /*view*/) {
    std::shared_ptr<SeatInput> seat = Seat(playerId);
    // A seat no line names keeps the match's own controller: the player's, or the bot of the
    // mode; a "bot" line asks for the harness bot.
    if (!seat->NamesSeat())
        return {};
    return InputControllerRef(std::make_shared<HarnessController>(seat));
}

}  // namespace Marrowfen::Quillory::HeadlessMatch
