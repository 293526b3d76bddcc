/*
 * Turns device state into the phases of an input action and reports them to listeners. Evaluate is
 * the main path: Sample picks the strongest permitted source, value and pressed state are derived
 * from it, and a state machine chosen by the interaction calls Fire, which records the phase
 * before the listeners run. Listeners run synchronously and may disable the action or dispose its
 * set, so later steps check for that. Enable decides whether controls already held count at once
 * or must change first, and Disable cancels a phase in progress.
 */
#include "engine/input/input_action.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/input/action_set.h"
#include "engine/input/input_system.h"
#include "engine/log/log.h"

namespace eng::input {

std::string_view ActionKindName(ActionKind kind) {
    return kind == ActionKind::Value ? "value" : "button";
}

std::string_view ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Vector2:
            return "vector2";
        case ValueType::Axis:
            return "axis";
        case ValueType::Button:
            return "button";
        case ValueType::Any:
            return "any";
    }
    return "?";
}

std::string_view InteractionName(Interaction interaction) {
    switch (interaction) {
        case Interaction::None:
            return "";
        case Interaction::Press:
            return "press";
        case Interaction::Tap:
            return "tap";
    }
    return "?";
}

std::string_view PhaseName(ActionPhase phase) {
    switch (phase) {
        case ActionPhase::Waiting:
            return "waiting";
        case ActionPhase::Started:
            return "started";
        case ActionPhase::Performed:
            return "performed";
        case ActionPhase::Canceled:
            return "canceled";
    }
    return "?";
}

glm::vec2 ActionContext::ReadVector2() const {
    // Reads the action's current value, not one stored with the event: a context kept for later
    // shows later values, and reading through it throws once the action is disposed.
    return action ? action->ReadVector2() : glm::vec2(0.f);
}

float ActionContext::ReadFloat() const {
    return action ? action->ReadFloat() : 0.f;
}

// ActionEvent ---------------------------------------------------------------------------------

void ActionEvent::Add(Listener listener) {
    entries_.push_back({std::move(listener), false});
}

bool ActionEvent::Remove(const Listener& listener) {
    // Searches from the newest entry, so a listener added twice loses its latest registration
    // first.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->removed || !(it->listener == listener))
            continue;
        // During a run the entry is only marked: erasing it would shift the entries behind it
        // under the index in Invoke, and one would be skipped.
        if (running_ > 0)
            it->removed = true;
        else
            entries_.erase(std::next(it).base());
        return true;
    }
    return false;
}

void ActionEvent::Clear() {
    if (running_ > 0)
        for (auto& e : entries_)
            e.removed = true;
    else
        entries_.clear();
}

int ActionEvent::Count() const {
    // Entries marked during a run are still stored, so the vector's size would count too many.
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ActionEvent::Invoke(const ActionContext& context) {
    // By index over the listeners present now: one added meanwhile waits for the next run.
    const std::size_t count = entries_.size();
    // Counts nested runs, since a listener may trigger the same event again. Only the outermost
    // run erases marked entries, because an inner one would move them under the outer loop.
    ++running_;
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        // A listener removed by an earlier one in this same run is no longer called.
        if (entries_[i].removed)
            continue;
        // A listener's std::exception is logged and swallowed here, so the remaining listeners
        // still run and the depth count is lowered again below.
        try {
            entries_[i].listener(context);
        } catch (const std::exception& e) {
            LogError(fmt::format("input action {} {} callback {} failed: {}",
                                 context.action->FullName(), PhaseName(context.phase),
                                 entries_[i].listener.Name(), e.what()));
        }
    }
    if (--running_ == 0)
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

// InputBinding --------------------------------------------------------------------------------

bool InputBinding::Matches(std::string_view maskPath) const {
    // Compares the path text exactly, without parsing it.
    if (!IsComposite())
        return path == maskPath;
    // One matching part admits the composite with all its parts: a mask naming only the "up" key
    // leaves the other three directions working.
    return std::find(parts.begin(), parts.end(), maskPath) != parts.end();
}

// InputAction ---------------------------------------------------------------------------------

namespace {
// Directions of a "dpad2d" composite's parts: up, down, left, right.
constexpr glm::vec2 kPartDirections[4] = {{0.f, 1.f}, {0.f, -1.f}, {-1.f, 0.f}, {1.f, 0.f}};
}  // namespace

InputAction::InputAction(ActionMap& map, std::string name, std::string id, ActionKind kind,
                         ValueType type, Interaction interaction, bool initialStateCheck)
    : map_(&map),
      name_(std::move(name)),
      id_(std::move(id)),
      kind_(kind),
      type_(type),
      interaction_(interaction),
      initialCheck_(initialStateCheck) {}

std::string InputAction::FullName() const {
    // Does without CheckAlive because CheckAlive builds its message with it, and Invoke may log a
    // failure after a listener has disposed the set.
    return map_->Name() + "/" + name_;
}

void InputAction::CheckAlive() const {
    if (disposed_)
        throw ObjectDisposedError(
            fmt::format("input action \"{}\" was disposed with its set", FullName()));
}

ActionKind InputAction::Kind() const {
    CheckAlive();
    return kind_;
}
ValueType InputAction::Type() const {
    CheckAlive();
    return type_;
}
Interaction InputAction::GetInteraction() const {
    CheckAlive();
    return interaction_;
}
bool InputAction::InitialStateCheck() const {
    CheckAlive();
    return initialCheck_;
}
ActionMap& InputAction::Map() const {
    CheckAlive();
    return *map_;
}
std::span<const InputBinding> InputAction::Bindings() const {
    CheckAlive();
    return bindings_;
}
bool InputAction::Enabled() const {
    CheckAlive();
    return enabled_;
}
float InputAction::ReadFloat() const {
    CheckAlive();
    // Vector2 and Any actions answer with the strength of the source, the one-dimensional types
    // with x, so a negative x is passed on as it is.
    return type_ == ValueType::Vector2 || type_ == ValueType::Any ? magnitude_ : value_.x;
}
glm::vec2 InputAction::ReadVector2() const {
    CheckAlive();
    return value_;
}
bool InputAction::IsPressed() const {
    CheckAlive();
    return pressed_;
}
bool InputAction::WasTriggered() const {
    CheckAlive();
    return triggered_;
}
ActionPhase InputAction::Phase() const {
    CheckAlive();
    return phase_;
}
std::string InputAction::ActiveControl() const {
    CheckAlive();
    // Empty text when no control drives the action.
    return activeControl_ ? ControlPathText(*activeControl_) : std::string();
}
int InputAction::ActiveDeviceId() const {
    CheckAlive();
    return activeDevice_;
}
ActionEvent& InputAction::Started() {
    CheckAlive();
    return started_;
}
ActionEvent& InputAction::Performed() {
    CheckAlive();
    return performed_;
}
ActionEvent& InputAction::Canceled() {
    CheckAlive();
    return canceled_;
}

void InputAction::AddBinding(InputBinding binding) {
    // Growing the vector can move the bindings already in it, so pointers to them, such as those a
    // map holds, should be taken only after the last one is added.
    bindings_.push_back(std::move(binding));
}

bool InputAction::IsIgnored(int device, int control) const {
    for (const Ignored& i : ignored_)
        if (i.device == device && i.control == control)
            return true;
    return false;
}

// Picks the source with the greatest magnitude over all bindings and devices, leaving out those
// the set or the ignore list excludes. With nothing actuated it returns a default Candidate.
InputAction::Candidate InputAction::Sample() const {
    Candidate best;
    const ActionSet& set = map_->Set();
    const InputSystem* system = set.System();
    if (!system)
        return best;
    auto devices = system->Devices();
    for (int b = 0; b < static_cast<int>(bindings_.size()); ++b) {
        const InputBinding& binding = bindings_[b];
        if (!set.AllowsBinding(binding))
            continue;
        if (!binding.IsComposite()) {
            const ControlPath& path = binding.control;
            for (const auto& d : devices) {
                if (d->Kind() != path.kind || !set.AllowsDevice(d->Id()) ||
                    IsIgnored(d->Id(), path.control))
                    continue;
                const float m = d->Magnitude(path.control);
                // Strictly greater, so a control at rest never wins and a tie stays with the
                // earlier binding or device: 0.4 then 0.9 picks the second, 1 then 1 the first.
                if (m > best.magnitude)
                    best = {d->Value(path.control), m, b, d->Id(), path};
            }
            continue;
        }
        // A composite counts as one control: its parts held on any allowed device.
        glm::vec2 sum(0.f);
        int firstDevice = -1;
        std::optional<ControlPath> firstPart;
        // The part index also selects the direction, so partControls must be in the order up,
        // down, left, right.
        for (int p = 0; p < 4; ++p) {
            const ControlPath& path = binding.partControls[p];
            for (const auto& d : devices) {
                if (d->Kind() != path.kind || !set.AllowsDevice(d->Id()) ||
                    IsIgnored(d->Id(), path.control))
                    continue;
                // Parts count as held or not held; how far one is pressed beyond the press point
                // makes no difference.
                if (d->Magnitude(path.control) >= kPressPoint) {
                    sum += kPartDirections[p];
                    if (!firstPart) {
                        firstPart = path;
                        firstDevice = d->Id();
                    }
                    // One device is enough for a part, so the same key held on two keyboards does
                    // not add its direction twice.
                    break;
                }
            }
        }
        const float length = glm::length(sum);
        // Opposite parts cancel to length 0 and give no candidate. Up and right sum to (1, 1) and
        // are scaled to about (0.71, 0.71), so diagonals are no stronger than straight directions.
        // The fixed strength of 1 beats a partly moved stick but not an earlier source already at
        // 1.
        if (length > 0.f && 1.f > best.magnitude)
            best = {sum / length, 1.f, b, firstDevice, firstPart};
    }
    return best;
}

void InputAction::ForgetChangedIgnored() {
    const InputSystem* system = map_->Set().System();
    // An entry lapses when the control's version differs from the one noted at enabling, or when
    // its device or the system is gone.
    std::erase_if(ignored_, [system](const Ignored& i) {
        const InputDevice* d = system ? system->Device(i.device) : nullptr;
        return !d || d->Version(i.control) != i.version;
    });
}

void InputAction::IgnoreActuatedControls() {
    // Cleared first because IsIgnored below serves to keep out duplicates when two bindings name
    // the same control; old entries would block fresh versions from being noted.
    ignored_.clear();
    const ActionSet& set = map_->Set();
    const InputSystem* system = set.System();
    if (!system)
        return;
    auto note = [this, &set, system](const ControlPath& path) {
        for (const auto& d : system->Devices())
            if (d->Kind() == path.kind && set.AllowsDevice(d->Id()) &&
                d->Magnitude(path.control) > 0.f && !IsIgnored(d->Id(), path.control))
                ignored_.push_back({d->Id(), path.control, d->Version(path.control)});
    };
    for (const InputBinding& binding : bindings_) {
        if (!binding.IsComposite())
            note(binding.control);
        else
            for (const ControlPath& part : binding.partControls)
                note(part);
    }
}

void InputAction::ResetState() {
    value_ = glm::vec2(0.f);
    magnitude_ = 0.f;
    pressed_ = false;
    triggered_ = false;
    phase_ = ActionPhase::Waiting;
    activeDevice_ = -1;
    activeControl_.reset();
    ignored_.clear();
}

void InputAction::Enable() {
    CheckAlive();
    // Enabling twice must not reset an action in progress.
    if (enabled_)
        return;
    enabled_ = true;
    // Comes before sampling because it also empties the ignore list, which would otherwise hide
    // held controls from Sample.
    ResetState();
    // The flag has an effect on value actions only; a button held while its action is enabled goes
    // to the other branch and does not trigger it.
    if (initialCheck_ && kind_ == ActionKind::Value) {
        // The held state counts at once; its phases follow at the next update.
        const Candidate c = Sample();
        // pressed_ and phase_ stay at rest on purpose of the next Evaluate, which then sees a new
        // press and fires the first phases.
        value_ = c.value;
        magnitude_ = c.magnitude;
        activeDevice_ = c.device;
        activeControl_ = c.control;
    } else {
        // A control already actuated counts only once it changes.
        IgnoreActuatedControls();
    }
}

void InputAction::Disable() {
    CheckAlive();
    if (!enabled_)
        return;
    // Cleared before the listeners run, so a listener that calls Disable again returns at once.
    enabled_ = false;
    // Must be read before ResetState puts the phase back to Waiting.
    const bool inProgress = phase_ == ActionPhase::Started || phase_ == ActionPhase::Performed;
    ResetState();
    if (inProgress) {
        phase_ = ActionPhase::Canceled;
        // The state is already reset, so a canceled listener reads zero from the context. Without
        // a system the time is given as 0.
        ActionContext context{this, ActionPhase::Canceled,
                              map_->Set().System() ? map_->Set().System()->Time() : 0.0};
        canceled_.Invoke(context);
        phase_ = ActionPhase::Waiting;
    }
}

void InputAction::MarkDisposed() {
    if (disposed_)
        return;
    // Has to precede setting disposed_: Disable throws on a disposed action, and its canceled
    // listeners must run before the lists are emptied.
    Disable();
    started_.Clear();
    performed_.Clear();
    canceled_.Clear();
    disposed_ = true;
}

void InputAction::Fire(ActionEvent& event, ActionPhase phase, double time) {
    // Phase and trigger flag are set before the call, so listeners that query the action already
    // see them.
    phase_ = phase;
    if (phase == ActionPhase::Performed)
        triggered_ = true;
    event.Invoke(ActionContext{this, phase, time});
}

void InputAction::Evaluate(double time, double tapTime) {
    // Clears the flag from the previous evaluation, so WasTriggered stays true only until the next
    // one.
    triggered_ = false;
    if (!enabled_ || disposed_)
        return;
    // Done before sampling, so a control that has just changed counts in this same evaluation.
    ForgetChangedIgnored();
    const Candidate c = Sample();
    // Kept for the change test of value actions further down, as value_ is overwritten next.
    const glm::vec2 previous = value_;
    switch (type_) {
        case ValueType::Vector2:
        case ValueType::Any:
            value_ = c.value;
            break;
        case ValueType::Axis:
        case ValueType::Button:
            // A 2D control drives a 1D action by its length.
            value_ = glm::vec2(c.magnitude, 0.f);
            // A one-dimensional source passes its own x instead of its magnitude, which keeps the
            // sign. With no source the magnitude of 0 stands.
            if (c.control && c.control->Type() != ControlType::Vector2)
                value_ = glm::vec2(c.value.x, 0.f);
            break;
    }
    magnitude_ = c.magnitude;
    activeDevice_ = c.device;
    activeControl_ = c.control;
    // With no winning source the last binding's interaction stays in force, so letting go of a tap
    // binding is still judged as a tap.
    if (c.binding >= 0)
        current_ = bindings_[c.binding].interaction.value_or(interaction_);

    const bool wasPressed = pressed_;
    // Two thresholds keep a control hovering near one of them from pressing and releasing
    // repeatedly: once pressed, it stays so until it falls below the release point.
    if (!pressed_ && magnitude_ >= kPressPoint)
        pressed_ = true;
    else if (pressed_ && magnitude_ < kReleasePoint)
        pressed_ = false;
    const bool pressedNow = pressed_ && !wasPressed;
    const bool releasedNow = !pressed_ && wasPressed;

    // A callback may disable the action or dispose its set: stop at once when it does.
    auto live = [this] { return enabled_ && !disposed_; };
    switch (current_) {
        case Interaction::None:
            if (kind_ == ActionKind::Button) {
                // A button action starts and performs within one evaluation and then stays quiet
                // until release, however the value moves in between.
                if (pressedNow) {
                    Fire(started_, ActionPhase::Started, time);
                    if (live())
                        Fire(performed_, ActionPhase::Performed, time);
                } else if (releasedNow && phase_ != ActionPhase::Waiting) {
                    Fire(canceled_, ActionPhase::Canceled, time);
                    // If a listener has disabled the action, its state was already reset and is
                    // left alone.
                    if (live())
                        phase_ = ActionPhase::Waiting;
                }
            } else if (magnitude_ > 0.f) {
                // Works on any magnitude above 0, not on the press point. Values of 0.3, 0.3 and
                // 0.7 after rest fire started and performed, then nothing, then performed again.
                if (phase_ == ActionPhase::Waiting) {
                    Fire(started_, ActionPhase::Started, time);
                    if (live())
                        Fire(performed_, ActionPhase::Performed, time);
                } else if (value_ != previous) {
                    Fire(performed_, ActionPhase::Performed, time);
                }
            } else if (phase_ != ActionPhase::Waiting) {
                Fire(canceled_, ActionPhase::Canceled, time);
                if (live())
                    phase_ = ActionPhase::Waiting;
            }
            break;
        case Interaction::Press:
            // This interaction has no started phase: crossing the press point performs at once,
            // and the release cancels.
            if (pressedNow) {
                Fire(performed_, ActionPhase::Performed, time);
            } else if (releasedNow && phase_ != ActionPhase::Waiting) {
                Fire(canceled_, ActionPhase::Canceled, time);
                if (live())
                    phase_ = ActionPhase::Waiting;
            }
            break;
        case Interaction::Tap:
            if (pressedNow) {
                tapStart_ = time;
                Fire(started_, ActionPhase::Started, time);
            } else if (phase_ == ActionPhase::Started && releasedNow) {
                // With a tap time of 0.2, a press at 1.0 released at 1.15 performs. If the next
                // evaluation after 1.15 comes at 1.3 and finds it released, 0.3 is too long and it
                // cancels.
                if (time - tapStart_ <= tapTime) {
                    Fire(performed_, ActionPhase::Performed, time);
                } else {
                    Fire(canceled_, ActionPhase::Canceled, time);
                }
                if (live())
                    phase_ = ActionPhase::Waiting;
            } else if (phase_ == ActionPhase::Started && time - tapStart_ > tapTime) {
                // Held past the tap time: canceled the moment it runs out.
                Fire(canceled_, ActionPhase::Canceled, time);
                // Back in Waiting, the later release matches neither Started branch and fires
                // nothing; a new tap needs a new press.
                if (live())
                    phase_ = ActionPhase::Waiting;
            }
            break;
    }
}

}  // namespace eng::input
