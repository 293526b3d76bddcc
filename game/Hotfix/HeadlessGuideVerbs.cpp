/*
 * Adds script verbs that play the guide and its fights through simulated fingers and wait on game
 * time for the outcome. The waiting verbs share StepUntil, which calls a test, steps one frame and
 * repeats; for walking and fighting that test also steers the fingers, so each frame runs with
 * fresh aim. StickFinger turns world directions into drags on a stick and lifts its finger when
 * the verb ends, even through an error. The dive and skill verbs press on-screen buttons with a
 * third finger, and a dive press stays down between script lines. Bad arguments, timeouts and a
 * stopped run are reported by throwing DriverError.
 */
#include "Hotfix/HeadlessGuideVerbs.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideDirector.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/HeadlessVerbs.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/screen_controls.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory::HeadlessGuideVerbs {

namespace {

using Args = std::vector<std::string>;
using eng::ui::DriverError;

// Separate pointer ids let the walking, shooting and button fingers be down at the same time.
constexpr int kMovePointer = 1;
constexpr int kShotPointer = 2;
constexpr int kButtonPointer = 3;
constexpr double kDefaultWithin = 0.8;
constexpr double kDefaultWalkTimeout = 30.0;
constexpr double kDefaultTap = 0.2;
// Longest wait, in seconds of game time, for a released skill button to show its effect.
constexpr double kSkillTakeLimit = 1.0;
// Beyond this the fighting finger also walks toward the enemy.
constexpr float kFightWalkDistance = 6.f;
// How far the finger drags a stick, in the stick's own units: past any handle range.
constexpr float kStickDrag = 400.f;

// Accepts a plain number or one with a trailing s, so 2.5 and 2.5s both give 2.5. Negative,
// infinite and partly read text such as 1.5x is refused. The walk-to verb uses it for its distance
// too.
double Seconds(const std::string& text) {
    std::string number = text;
    // A lone s is left as it is, so the conversion fails on it and it is reported as a bad number.
    if (number.size() > 1 && number.back() == 's')
        number.pop_back();
    try {
        std::size_t used = 0;
        const double value = std::stod(number, &used);
        // Comparing the count of characters read with the length rejects text that merely begins
        // with a number.
        if (used == number.size() && std::isfinite(value) && value >= 0.0)
            return value;
    } catch (const std::exception&) {
    }
    // Reached both when the conversion throws and when the value is refused, so the script sees
    // one kind of error for either.
    throw DriverError(fmt::format("bad number \"{}\"", text));
}

// Asked anew in each frame by the verbs below, because the match may begin or end while they wait.
CombatLogicSingleton* Controller() {
    return CombatLogicSingleton::isInstanceAlive() ? &CombatLogicSingleton::Instance() : nullptr;
}

GuideDirector* Director() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return nullptr;
    const auto directors = engine->World().FindComponents<GuideDirector>();
    return directors.empty() ? nullptr : directors.front();
}

// The position in this list is the state's integer value, and the verbs below take a higher value
// to mean a later step, so the order matters.
constexpr const char* kStateNames[] = {"None", "Move",       "Shot",  "ShotFinish",
                                       "Dive", "DiveFinish", "Skill", "SkillFinish"};

// The name must match exactly, including upper and lower case.
GuideState ParseState(const std::string& text) {
    for (int i = 0; i < static_cast<int>(std::size(kStateNames)); ++i)
        if (text == kStateNames[i])
            return static_cast<GuideState>(i);
    throw DriverError(fmt::format("unknown guide state \"{}\"", text));
}

std::string StateName(GuideState state) {
    const int i = static_cast<int>(state);
    // A value outside the list is shown as its number, so a message can still be built from it.
    return i >= 0 && i < static_cast<int>(std::size(kStateNames)) ? kStateNames[i]
                                                                  : std::to_string(i);
}

// Checks the name at once, so that a misspelt mode fails here instead of waiting until the
// timeout. The returned reference points into a static list and stays valid.
const std::string& ParseMode(const std::string& text) {
    static const std::vector<std::string> modes = {"None",  "MainCity", "Combat",
                                                   "Guide", "Arena",    "Brawl"};
    for (const std::string& mode : modes)
        if (text == mode)
            return mode;
    throw DriverError(fmt::format("unknown mode \"{}\"", text));
}

// Steps frames until `done`, failing after `timeout` seconds of game time with what it saw.
void StepUntil(eng::ui::Driver& driver, const std::function<bool()>& stop, double timeout,
               const std::function<bool()>& done, const std::string& what,
               const std::function<std::string()>& saw) {
    eng::Engine& engine = *eng::Engine::Current();
    const double start = engine.Clock().Time();
    // The test runs before the first step, so a condition that already holds costs no frame. When
    // it fails, a stopped run is reported ahead of a timeout.
    while (!done()) {
        if (stop && stop())
            throw DriverError(fmt::format("the run ended while waiting for {}", what));
        if (engine.Clock().Time() - start > timeout)
            throw DriverError(
                fmt::format("timed out after {:g} s waiting for {}; {}", timeout, what, saw()));
        // Runs the frame with whatever the test has just done to the fingers.
        driver.Step();
    }
}

std::shared_ptr<CharacterSystem> LocalFighter() {
    CombatLogicSingleton* controller = Controller();
    return controller != nullptr ? controller->LocalPlayer : nullptr;
}

// Empty while the fighter has no view, in which case callers treat it as having no place in the
// world.
std::optional<glm::vec3> PositionOf(const CharacterSystem& fighter) {
    if (PlayerView* view = fighter.MPlayerView())
        return view->GetTransform().Position();
    return std::nullopt;
}

// Turns stick directions round for a local player whose room factor is negative, and leaves them
// alone when the room has no entry for that player.
float SideFactor() {
    const auto& room = GameDataMgr::Instance().MRoomData();
    const RoomInfo* info = room.Find(room.LocalPlayerId);
    return info != nullptr && info->FactorId < 0 ? -1.f : 1.f;
}

// Distance on the ground; a difference in height does not count.
float Flat(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// One finger on a stick: pressed at its centre, then held at a drag toward a world direction.
class StickFinger {
public:
    StickFinger(eng::ui::Driver& driver, int pointer) : driver_(driver), pointer_(pointer) {}
    // Lifts the finger when a verb leaves by an exception, such as a timeout, so no press is
    // carried into the next script line.
    ~StickFinger() { Lift(); }
    // Two copies would both lift the same pointer, so copying is barred.
    StickFinger(const StickFinger&) = delete;
    StickFinger& operator=(const StickFinger&) = delete;

    bool Held() const { return object_.Get() != nullptr; }

    // Holds the stick toward the world direction (x, z); a zero direction lifts the finger.
    void Hold(eng::Component* stick, glm::vec2 worldDirection) {
        // The length is used for two things: to notice a direction too short to aim with, and to
        // reduce the direction to unit length below without dividing by zero.
        const float length = glm::length(worldDirection);
        if (stick == nullptr || length < 1e-4f) {
            Lift();
            return;
        }
        eng::GameObject& object = stick->GetObject();
        // Pressed only when the stick is a different object from the one held; on later frames the
        // finger just moves, which keeps it one continuous drag.
        if (object_.Get() != &object) {
            Lift();
            driver_.PressAt(eng::ui::Driver::PathOf(object), pointer_);
            object_ = eng::Ref<eng::GameObject>(&object);
            // The drag is measured from where the pointer really went down.
            pressedAt_ = eng::ui::PointerInput::Instance().Position(pointer_);
            const glm::vec2 centre = driver_.ScreenPointOf(object);
            // The screen distance covered by one stick unit to the right, found by projecting the
            // centre and a point one unit beside it. This carries the stick's scale and rotation
            // into the drag.
            right_ =
                driver_.ScreenPointOf(object, LocalCentre(object) + glm::vec2(1.f, 0.f)) - centre;
            // The same for one unit up, which also settles which way the screen's vertical axis
            // runs.
            up_ = driver_.ScreenPointOf(object, LocalCentre(object) + glm::vec2(0.f, 1.f)) - centre;
        }
        // Only the direction counts, not how far away the goal is: (3, 4) becomes (0.6, 0.8) and
        // then a drag of (240, 320), or (-240, -320) for a side that is turned round.
        const glm::vec2 value = worldDirection / length * SideFactor() * kStickDrag;
        eng::ui::PointerInput::Instance().Move(pressedAt_ + right_ * value.x + up_ * value.y,
                                               pointer_);
    }

    void Lift() {
        // The pointer is asked as well as the reference, because the stick's object may be gone
        // while the finger is still down. Calling this with nothing held does nothing.
        if (object_.Get() == nullptr && !eng::ui::PointerInput::Instance().IsPressed(pointer_))
            return;
        object_ = {};
        eng::ui::PointerInput& pointers = eng::ui::PointerInput::Instance();
        if (pointers.IsPressed(pointer_))
            pointers.Up(pointers.Position(pointer_), pointer_);
    }

private:
    glm::vec2 LocalCentre(eng::GameObject& object) const {
        // The driver's default point is the box's centre; offsets are taken from it.
        if (const auto* box = object.GetComponent<eng::ui::RectBox>())
            return box->LocalRect().Center();
        // Without a box the object's own origin serves as the centre.
        return glm::vec2(0.f);
    }

    eng::ui::Driver& driver_;
    int pointer_;
    eng::Ref<eng::GameObject> object_;
    glm::vec2 pressedAt_{0.f};
    glm::vec2 right_{1.f, 0.f};
    glm::vec2 up_{0.f, 1.f};
};

// The nearest living fighter of another camp (ties to the lower seat).
std::shared_ptr<CharacterSystem> NearestEnemy(const CharacterSystem& self, glm::vec3 from) {
    CombatLogicSingleton* controller = Controller();
    if (controller == nullptr)
        return nullptr;
    std::shared_ptr<CharacterSystem> best;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& [id, fighter] : controller->mSystems) {
        // Hit points are tested beside the dead flag, so a fighter at 0 is no target even if the
        // flag is not set.
        if (!fighter || fighter->MCamp == self.MCamp || fighter->IsDead() || fighter->CurHp() <= 0)
            continue;
        const auto at = PositionOf(*fighter);
        if (!at)
            continue;
        const float d = Flat(*at, from);
        // The tie rule makes the choice independent of the order in which the fighters are
        // visited.
        if (d < bestDistance || (d == bestDistance && best && fighter->MId < best->MId)) {
            best = fighter;
            bestDistance = d;
        }
    }
    return best;
}

// The shown on-screen button of an open screen that drives that control.
eng::GameObject& ScreenButtonFor(eng::ui::Driver& driver, const std::string& controlPath) {
    // Takes the first match in the order of the open screens; a button that is disabled or not
    // shown is passed over even if its control path fits.
    for (const HeadlessVerbs::OpenScreen& screen : HeadlessVerbs::OpenScreens()) {
        const UIMgrScreenLink* link = screen.link.Get();
        if (link == nullptr)
            continue;
        for (eng::input::ScreenButton* button :
             link->GetObject().GetComponentsInChildren<eng::input::ScreenButton>())
            if (button->ControlPath() == controlPath && button->Enabled() &&
                driver.IsShown(button->GetObject()))
                return button->GetObject();
    }
    throw DriverError(
        fmt::format("no open screen shows an on-screen button for \"{}\"", controlPath));
}

std::string RunIfModeFile(const std::string& name, const std::string& scriptFile,
                          std::string& path) {
    namespace fs = std::filesystem;
    // Only a bare file name is taken: one such as sub/next has a parent path and is refused, while
    // the two dot names have none and must be named on their own.
    if (name.empty() || fs::path(name).has_parent_path() || name == "." || name == "..")
        throw DriverError(fmt::format("run-if-mode: \"{}\" is not a script file name", name));
    // Looked up next to the running script, so the working directory makes no difference when that
    // script's path is absolute.
    const fs::path beside = fs::path(scriptFile).parent_path() / name;
    std::ifstream in(beside, std::ios::binary);
    if (!in)
        throw DriverError(fmt::format("run-if-mode: cannot read \"{}\"", beside.string()));
    // Handed back so the nested script runs under its own path and can in turn name files beside
    // it.
    path = beside.string();
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The verbs keep their own copy of the stop test, which may be empty. The run-if-mode verb holds
// the script by reference, so the script must stay in place as long as its verbs are used.
void Register(eng::ui::Script& script, std::function<bool()> stop) {
    script.RegisterVerb("wait-guide", [stop](eng::ui::Driver& driver, const Args& a) {
        if (a.size() != 2)
            throw DriverError("usage: wait-guide STATE TIMEOUT");
        const GuideState state = ParseState(a[0]);
        StepUntil(
            driver, stop, Seconds(a[1]),
            [state] {
                const GuideDirector* d = Director();
                // A later step also ends the wait: waiting for Shot, value 2, succeeds if the
                // guide already stands at Dive, value 4. A step that passes between two frames is
                // therefore not missed.
                return d != nullptr && static_cast<int>(d->MState()) >= static_cast<int>(state);
            },
            fmt::format("guide step {}", a[0]),
            [] {
                const GuideDirector* d = Director();
                return d == nullptr ? std::string("no guide director")
                                    : "the step is " + StateName(d->MState());
            });
    });
    script.RegisterVerb("wait-mode", [stop](eng::ui::Driver& driver, const Args& a) {
        if (a.size() != 2)
            throw DriverError("usage: wait-mode MODE TIMEOUT");
        const std::string mode = ParseMode(a[0]);
        StepUntil(
            driver, stop, Seconds(a[1]), [&mode] { return HeadlessVerbs::GameModeName() == mode; },
            "game mode " + mode, [] { return "the mode is " + HeadlessVerbs::GameModeName(); });
    });
    script.RegisterVerb("walk-to", [stop](eng::ui::Driver& driver, const Args& a) {
        if (a.empty() || a.size() > 3)
            throw DriverError("usage: walk-to PATH [WITHIN] [TIMEOUT]");
        const double within = a.size() > 1 ? Seconds(a[1]) : kDefaultWithin;
        const double timeout = a.size() > 2 ? Seconds(a[2]) : kDefaultWalkTimeout;
        // Held as a reference that can become null, since the target may be destroyed during the
        // walk; that ends the verb with an error.
        eng::Ref<eng::GameObject> target(&driver.Require(a[0]));
        StickFinger finger(driver, kMovePointer);
        // Negative until a distance has been measured, which lets the timeout message tell a walk
        // that never began from one that fell short.
        double left = -1.0;
        auto arrived = [&] {
            eng::GameObject* goal = target.Get();
            if (goal == nullptr)
                throw DriverError(fmt::format("\"{}\" is gone", a[0]));
            const auto self = LocalFighter();
            const auto at = self ? PositionOf(*self) : std::nullopt;
            CombatLogicSingleton* c = Controller();
            // The stick registers a little after it first shows: wait for it.
            if (!at || c == nullptr || c->MoveJoyStick() == nullptr || self->IsDead()) {
                // Lifted while the fighter is missing or dead; the next Hold presses the stick
                // again once there is someone to steer.
                finger.Lift();
                return false;
            }
            const glm::vec3 to = goal->GetTransform().Position();
            left = Flat(*at, to);
            if (left <= within)
                return true;
            // Aimed again each frame along the straight line to the target's present position, so
            // a moving target is followed, but no way round an obstacle is sought.
            finger.Hold(c->MoveJoyStick(), {to.x - at->x, to.z - at->z});
            return false;
        };
        StepUntil(driver, stop, timeout, arrived, fmt::format("the walk to {}", a[0]), [&] {
            return left < 0.0 ? std::string("no local fighter or move stick")
                              : fmt::format("{:.2f} m left", left);
        });
        finger.Lift();
    });
    script.RegisterVerb("fight-until", [stop](eng::ui::Driver& driver, const Args& a) {
        // The search at position 0 tests for the prefix only, and the state name after it is
        // checked below.
        if (a.size() != 2 || (a[0] != "over" && a[0].rfind("guide=", 0) != 0))
            throw DriverError("usage: fight-until guide=STATE|over TIMEOUT");
        const bool untilOver = a[0] == "over";
        // Cuts off the six characters of the prefix, so guide=Dive leaves Dive.
        const GuideState state = untilOver ? GuideState::None : ParseState(a[0].substr(6));
        const double timeout = Seconds(a[1]);
        StickFinger walk(driver, kMovePointer);
        StickFinger shoot(driver, kShotPointer);
        // Remembers that the fight has been seen running. Without it, a call made before the fight
        // starts would take the quiet phase for its end.
        bool fought = false;
        auto done = [&] {
            CombatLogicSingleton* c = Controller();
            if (untilOver) {
                const bool fighting = c != nullptr && c->CurState == CombatSubState::Fighting;
                fought = fought || fighting;
                // Over means a fight that was seen and is no longer running, which includes the
                // case where the match controller itself has gone.
                if (fought && !fighting)
                    return true;
            } else if (const GuideDirector* d = Director();
                       d != nullptr && static_cast<int>(d->MState()) >= static_cast<int>(state)) {
                return true;
            }
            const auto self = LocalFighter();
            const auto at = self ? PositionOf(*self) : std::nullopt;
            // No enemy is sought while the local fighter is dead or has no position, which leads
            // to both fingers being lifted below.
            const auto enemy = at && !self->IsDead() ? NearestEnemy(*self, *at) : nullptr;
            const auto there = enemy ? PositionOf(*enemy) : std::nullopt;
            if (!there || c == nullptr) {
                walk.Lift();
                shoot.Lift();
                return false;
            }
            const glm::vec2 toward{there->x - at->x, there->z - at->z};
            // Held toward the enemy in each frame, so the aim follows it; a missing shot stick
            // simply lifts the finger.
            shoot.Hold(c->ShotJoyStick(), toward);
            // At exactly the limit the fighter stands still and only shoots; beyond it, both
            // sticks are held in the same direction.
            if (Flat(*at, *there) > kFightWalkDistance)
                walk.Hold(c->MoveJoyStick(), toward);
            else
                walk.Lift();
            return false;
        };
        // On a timeout the message gives the guide step and the fight phase as a number, or none
        // where either is absent.
        StepUntil(
            driver, stop, timeout, done,
            untilOver ? std::string("the end of the fight") : "guide step " + StateName(state), [] {
                const GuideDirector* d = Director();
                CombatLogicSingleton* c = Controller();
                return fmt::format("the step is {}, the phase {}",
                                   d ? StateName(d->MState()) : "none",
                                   c ? std::to_string(static_cast<int>(c->CurState)) : "none");
            });
    });
    // Uses the pointer directly instead of a StickFinger, because the press has to outlast this
    // verb and stay down until a later dive off.
    script.RegisterVerb("dive", [](eng::ui::Driver& driver, const Args& a) {
        if (a.size() != 1 || (a[0] != "on" && a[0] != "off"))
            throw DriverError("usage: dive on|off");
        eng::ui::PointerInput& pointers = eng::ui::PointerInput::Instance();
        if (a[0] == "on") {
            // The same finger serves tap-skill, so a second press is refused here, and tap-skill
            // refuses likewise while a dive is held.
            if (pointers.IsPressed(kButtonPointer))
                throw DriverError("dive on: the button finger is already down");
            eng::GameObject& button = ScreenButtonFor(driver, "gamepad/select");
            driver.PressAt(eng::ui::Driver::PathOf(button), kButtonPointer);
        } else if (pointers.IsPressed(kButtonPointer)) {
            // An off with no finger down changes nothing and still runs the one frame below.
            pointers.Up(pointers.Position(kButtonPointer), kButtonPointer);
        }
        // One frame passes so that the press or release is in place before the next script line.
        driver.Step();
    });
    script.RegisterVerb("tap-skill", [stop](eng::ui::Driver& driver, const Args& a) {
        if (a.size() > 1)
            throw DriverError("usage: tap-skill [DURATION]");
        const double duration = a.empty() ? kDefaultTap : Seconds(a[0]);
        eng::ui::PointerInput& pointers = eng::ui::PointerInput::Instance();
        if (pointers.IsPressed(kButtonPointer))
            throw DriverError("tap-skill: the button finger is already down");
        eng::GameObject& button = ScreenButtonFor(driver, "gamepad/start");
        driver.PressAt(eng::ui::Driver::PathOf(button), kButtonPointer);
        eng::Engine& engine = *eng::Engine::Current();
        const double start = engine.Clock().Time();
        // A stopped run cuts the hold short, but the release below still takes place.
        while (engine.Clock().Time() - start < duration && !(stop && stop()))
            driver.Step();
        // The match takes the release a few frames later: wait for the skill's cooldown to
        // start, so the next line sees its mask. A refused tap (cooling down) just ends.
        bool started = false;
        const eng::Delegate<void(float)> onCooldown(&started, "tap-skill",
                                                    [&started](float) { started = true; });
        // Starts listening before the button is released, so a cooldown that begins in the very
        // next frame is not missed. The destructor removes the listener even if a step throws;
        // otherwise the callback could later write to a local variable that no longer exists.
        struct Listening {
            const eng::Delegate<void(float)>& callback;
            Listening(const eng::Delegate<void(float)>& c) : callback(c) {
                GameBase::EventCenter::Instance().AddListener<float>(EventId::StartSkillCD_0f, c);
            }
            ~Listening() {
                GameBase::EventCenter::Instance().RemoveListener<float>(EventId::StartSkillCD_0f,
                                                                        callback);
            }
        } listening(onCooldown);
        pointers.Up(pointers.Position(kButtonPointer), kButtonPointer);
        driver.Step();
        // The limit runs from after the first frame that follows the release. Reaching it is not
        // an error, and the script goes on.
        const double released = engine.Clock().Time();
        while (!started && engine.Clock().Time() - released < kSkillTakeLimit && !(stop && stop()))
            driver.Step();
    });
    script.RegisterVerb("run-if-mode", [&script](eng::ui::Driver&, const Args& a) {
        if (a.size() != 2)
            throw DriverError("usage: run-if-mode MODE FILE");
        const std::string mode = ParseMode(a[0]);
        const std::string outer = script.CurrentFile();
        std::string path;
        // The file is read before the mode is compared, so a wrong file name fails even on runs
        // where the line would be skipped.
        const std::string text = RunIfModeFile(a[1], outer, path);
        const std::string now = HeadlessVerbs::GameModeName();
        // A different mode is a normal outcome: it is printed and the outer script continues.
        if (now != mode) {
            script.Print(
                fmt::format("script: run-if-mode {} {}: skipped (mode {})", a[0], a[1], now));
            return;
        }
        // Runs the nested text on the same script object, so it has the same verbs; a failure
        // inside is thrown again and fails this line as well.
        if (script.Run(text, path) != 0)
            throw DriverError(script.Error());
    });
}

}  // namespace Marrowfen::Quillory::HeadlessGuideVerbs
