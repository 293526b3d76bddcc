/*
 * Plays an AnimatorGraph on one object. SetGraph flattens the graph into arrays that Evaluate
 * walks: each layer may take one transition, moves its time on, queues the clip events it crossed
 * and updates its behaviours; then the tracks are written and the queued events sent. Behaviours
 * may call back into the animator, so graphSerial_ and the serial of each layer are compared after
 * such calls to notice a replaced graph or state. References into the layers must not be used once
 * the graph has changed.
 */
#include "engine/anim/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/animator_system.h"
#include "engine/core/engine.h"
#include "engine/core/hash.h"
#include "engine/core/object.h"
#include "engine/fx/named_messages.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"

namespace eng {

namespace {
// CurrentStateName returns a reference, so its empty answer needs an object that outlives the
// call.
const std::string kNoName;

// A behaviour or a receiver that throws is logged; the evaluation goes on.
template <typename F>
void Guarded(F&& f) {
    // Evaluate clears evaluating_ only on its last line; an exception that escaped a callback
    // would leave it set and have later evaluations refused.
    try {
        f();
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        LogException(std::string_view("unknown exception escaped an animator callback"));
    }
}

const char* KindName(AnimatorParameterKind kind) {
    switch (kind) {
        case AnimatorParameterKind::Float:
            return "float";
        case AnimatorParameterKind::Int:
            return "int";
        case AnimatorParameterKind::Bool:
            return "bool";
        case AnimatorParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

Animator::Animator() {
    // The system is remembered, so the destructor leaves the same one it joined. Without a current
    // engine the animator belongs to none.
    if (Engine* engine = Engine::Current()) {
        system_ = &engine->Animators();
        system_->Add(this);
    }
}

Animator::~Animator() {
    if (system_ != nullptr)
        system_->Remove(this);
}

// Rebuilds all that is derived from the graph; a null graph leaves the animator empty. The old
// layers and their behaviours are dropped without OnStateExit.
void Animator::SetGraph(std::shared_ptr<const AnimatorGraph> graph) {
    graph_ = std::move(graph);
    // Raised before the arrays are cleared. Walks in progress further up the call stack compare it
    // to learn that their indices no longer hold.
    ++graphSerial_;
    layers_.clear();
    values_.clear();
    paramIds_.clear();
    paramKinds_.clear();
    transitions_.clear();
    conditions_.clear();
    if (!graph_)
        return;
    for (const AnimatorParameter& p : graph_->parameters) {
        paramIds_.push_back(p.id);
        paramKinds_.push_back(p.kind);
    }
    // Copies a transition into the flat array and its conditions into one shared array, where it
    // keeps only a start and a count. The parameter kinds must be filled in before this runs.
    const auto flatten = [this](const AnimatorTransition& source) {
        Transition t;
        t.to = source.to;
        // A negative value stands for no exit time; Fires skips the time test for it.
        t.exitTime = source.exitTime ? *source.exitTime : -1.0;
        t.firstCondition = static_cast<int>(conditions_.size());
        t.conditionCount = static_cast<int>(source.conditions.size());
        for (const AnimatorCondition& c : source.conditions) {
            const auto kind = paramKinds_[static_cast<std::size_t>(c.parameter)];
            // The two flags spare Fires and the clearing of triggers a look at the parameter's
            // kind for each condition.
            conditions_.push_back({c.parameter, c.mode, kind == AnimatorParameterKind::Int,
                                   kind == AnimatorParameterKind::Trigger, c.threshold});
            t.testsTriggers = t.testsTriggers || kind == AnimatorParameterKind::Trigger;
        }
        transitions_.push_back(t);
    };
    layers_.resize(graph_->layers.size());
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorLayer& source = graph_->layers[l];
        Layer& layer = layers_[l];
        // Any-state transitions first, then each state's, each group in file order.
        layer.anyFirst = static_cast<int>(transitions_.size());
        // Each group must lie in one piece, as it is stored as first and count. If the first layer
        // has two any-state transitions, its state 0 one and its state 1 three, the groups start
        // at 0, 2 and 3.
        for (const AnimatorTransition& t : source.transitions)
            if (t.from == AnimatorTransition::kAnyState)
                flatten(t);
        layer.anyCount = static_cast<int>(transitions_.size()) - layer.anyFirst;
        layer.states.resize(source.states.size());
        for (std::size_t s = 0; s < source.states.size(); ++s) {
            const AnimatorState& state = source.states[s];
            StateRun& run = layer.states[s];
            run.length = state.Length();
            run.speed = state.speed;
            run.speedValue = state.speedParameter;
            // Null also for a clip without events, so evaluation can skip it with one test. This
            // and `tracks` are plain pointers into the graph, which graph_ keeps alive.
            run.clip = state.clip && !state.clip->events.empty() ? state.clip.get() : nullptr;
            run.tracks = state.clip && !state.clip->tracks.empty() ? state.clip.get() : nullptr;
            run.firstTransition = static_cast<int>(transitions_.size());
            for (const AnimatorTransition& t : source.transitions)
                if (t.from == static_cast<int>(s))
                    flatten(t);
            run.transitionCount = static_cast<int>(transitions_.size()) - run.firstTransition;
            // Behaviours are made anew for this animator, so their state is not shared through the
            // graph. A spec without a maker, or one that makes nothing, is skipped.
            for (const auto& spec : state.behaviours)
                if (auto made = spec.make ? spec.make() : nullptr)
                    run.behaviours.push_back(std::move(made));
        }
    }
    ResetToDefaults();
}

// Puts parameters and layers back to the graph's defaults but enters no state: -1 marks a layer as
// not yet played, and the next evaluation enters its default state. No exit behaviours run.
void Animator::ResetToDefaults() {
    if (!graph_)
        return;
    values_.assign(graph_->parameters.size(), Value{});
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const AnimatorParameter& p = graph_->parameters[i];
        values_[i] = {p.defaultFloat, p.defaultInt,
                      p.kind == AnimatorParameterKind::Bool && p.defaultBool};
    }
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        Layer& layer = layers_[l];
        layer.state = -1;
        layer.time = 0.0;
        // The base layer has full weight whatever its file says, in line with SetLayerWeight,
        // which ignores layer 0.
        layer.weight = l == 0 ? 1.f : graph_->layers[l].defaultWeight;
        // Ends a behaviour walk that is under way on this layer.
        ++layer.serial;
    }
}

// Parameters ----------------------------------------------------------------------------------

int Animator::Param(int id, AnimatorParameterKind kind, std::string_view name,
                    bool readsTriggers) const {
    int index = -1;
    for (std::size_t i = 0; i < paramIds_.size(); ++i) {
        if (paramIds_[i] == id) {
            index = static_cast<int>(i);
            break;
        }
    }
    // An unknown parameter takes the asked kind here, only so that the variable has a value;
    // `fits` rejects it through the index.
    const auto actual = index >= 0 ? paramKinds_[static_cast<std::size_t>(index)] : kind;
    const bool fits = index >= 0 && (actual == kind ||
                                     (readsTriggers && actual == AnimatorParameterKind::Trigger));
    if (fits)
        return index;
    // One warning per id for the life of the animator, since setters may run each frame. SetGraph
    // does not clear the set, so an id warned about once stays silent with a later graph.
    if (warnedParameters_.insert(id).second) {
        const std::string what =
            name.empty() ? fmt::format("id {}", id) : fmt::format("\"{}\"", name);
        LogWarning(index < 0
                       ? fmt::format("animator on {}: the graph has no parameter {}",
                                     GetObject().Name(), what)
                       : fmt::format("animator on {}: parameter {} is a {}, not a {}",
                                     GetObject().Name(), what, KindName(actual), KindName(kind)));
    }
    return -1;
}

int Animator::Param(std::string_view name, AnimatorParameterKind kind, bool readsTriggers) const {
    // Names are hashed to ids, so both forms reach the same parameter; the name is passed on only
    // for the warning.
    return Param(StringToHash(name), kind, name, readsTriggers);
}

void Animator::SetFloat(int id, float value) {
    if (int i = Param(id, AnimatorParameterKind::Float, {}); i >= 0)
        values_[static_cast<std::size_t>(i)].f = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Param(name, AnimatorParameterKind::Float); i >= 0)
        values_[static_cast<std::size_t>(i)].f = value;
}
float Animator::GetFloat(int id) const {
    const int i = Param(id, AnimatorParameterKind::Float, {});
    // A parameter that is missing or of another kind reads as zero; the setters ignore it in the
    // same way.
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.f;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Param(name, AnimatorParameterKind::Float);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.f;
}
void Animator::SetInteger(int id, int value) {
    if (int i = Param(id, AnimatorParameterKind::Int, {}); i >= 0)
        values_[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Param(name, AnimatorParameterKind::Int); i >= 0)
        values_[static_cast<std::size_t>(i)].i = value;
}
int Animator::GetInteger(int id) const {
    const int i = Param(id, AnimatorParameterKind::Int, {});
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Param(name, AnimatorParameterKind::Int);
    return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}
void Animator::SetBool(int id, bool value) {
    if (int i = Param(id, AnimatorParameterKind::Bool, {}); i >= 0)
        values_[static_cast<std::size_t>(i)].b = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimatorParameterKind::Bool); i >= 0)
        values_[static_cast<std::size_t>(i)].b = value;
}
bool Animator::GetBool(int id) const {
    // The last argument lets a trigger be read as a bool. SetBool does not pass it, so a trigger
    // is written only through SetTrigger and ResetTrigger.
    const int i = Param(id, AnimatorParameterKind::Bool, {}, true);
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Param(name, AnimatorParameterKind::Bool, true);
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
void Animator::SetTrigger(int id) {
    // The trigger stays set across evaluations until a transition that tests it is taken, or until
    // it is reset by ResetTrigger or with the defaults.
    if (int i = Param(id, AnimatorParameterKind::Trigger, {}); i >= 0)
        values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::SetTrigger(std::string_view name) {
    if (int i = Param(name, AnimatorParameterKind::Trigger); i >= 0)
        values_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(int id) {
    if (int i = Param(id, AnimatorParameterKind::Trigger, {}); i >= 0)
        values_[static_cast<std::size_t>(i)].b = false;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimatorParameterKind::Trigger); i >= 0)
        values_[static_cast<std::size_t>(i)].b = false;
}

// Layers and states --------------------------------------------------------------------------

bool Animator::LayerOk(int layer, const char* what) const {
    if (layer >= 0 && layer < LayerCount())
        return true;
    LogError(fmt::format("animator on {}: {}: no layer {} (the graph has {})", GetObject().Name(),
                         what, layer, LayerCount()));
    return false;
}

float Animator::GetLayerWeight(int layer) const {
    return LayerOk(layer, "GetLayerWeight") ? layers_[static_cast<std::size_t>(layer)].weight : 0.f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // The base layer's weight is fixed, so a call for layer 0 is ignored without a message.
    if (LayerOk(layer, "SetLayerWeight") && layer != 0)
        layers_[static_cast<std::size_t>(layer)].weight = weight;
}

// The layer index must have been checked by the caller. A layer that has not entered a state gives
// a default info.
AnimatorStateInfo Animator::Info(int layer) const {
    const Layer& run = layers_[static_cast<std::size_t>(layer)];
    AnimatorStateInfo info;
    if (run.state < 0)
        return info;
    const AnimatorState& state =
        graph_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)];
    const StateRun& flat = run.states[static_cast<std::size_t>(run.state)];
    info.nameHash = state.nameHash;
    info.length = static_cast<float>(flat.length);
    // Not wrapped, so it counts loops as well: 1.25 s into a state of 0.5 s gives 2.5.
    info.normalizedTime = static_cast<float>(run.time / flat.length);
    info.speed = state.speed;
    // The state's own speed times its speed parameter, as in EvaluateLayer; the animator's overall
    // speed is not included.
    if (flat.speedValue >= 0)
        info.speed *= values_[static_cast<std::size_t>(flat.speedValue)].f;
    info.loop = state.clip && state.clip->loop;
    return info;
}

AnimatorStateInfo Animator::CurrentStateInfo(int layer) const {
    return LayerOk(layer, "CurrentStateInfo") ? Info(layer) : AnimatorStateInfo{};
}

const std::string& Animator::CurrentStateName(int layer) const {
    if (!LayerOk(layer, "CurrentStateName"))
        return kNoName;
    const int state = layers_[static_cast<std::size_t>(layer)].state;
    return state < 0 ? kNoName
                     : graph_->layers[static_cast<std::size_t>(layer)]
                           .states[static_cast<std::size_t>(state)]
                           .name;
}

// Makes the state current, then tells its behaviours. Returns false when one of them changed the
// graph or this layer's state, in which case the caller must leave the layer alone.
bool Animator::Enter(int layer, int state, double time) {
    Layer& run = layers_[static_cast<std::size_t>(layer)];
    run.state = state;
    run.time = time;
    // The new serial is kept so that a later entry, even into the same state, can be told from
    // this one.
    const std::uint32_t serial = ++run.serial;
    // A copy, because a behaviour may call SetGraph, which destroys the list being walked.
    const auto behaviours = run.states[static_cast<std::size_t>(state)].behaviours;
    // Behaviours may change the animator: each call gets the info as it stands then, and a
    // change of graph or state ends the walk.
    const std::uint32_t graphSerial = graphSerial_;
    const auto unchanged = [&] {
        // The graph is compared first: after a change the layer index may lie beyond the new
        // layers, and the short circuit keeps it from being used.
        return graphSerial == graphSerial_ &&
               layers_[static_cast<std::size_t>(layer)].serial == serial;
    };
    for (const auto& behaviour : behaviours) {
        if (!unchanged())
            return false;
        Guarded([&] { behaviour->OnStateEnter(*this, Info(layer), layer); });
    }
    return unchanged();
}

bool Animator::Exit(int layer) {
    const Layer& run = layers_[static_cast<std::size_t>(layer)];
    // Nothing was entered, so there is nothing to leave, and the caller may go on.
    if (run.state < 0)
        return true;
    const auto behaviours = run.states[static_cast<std::size_t>(run.state)].behaviours;
    // Taken once, so all exit behaviours see the state as it was when leaving began; OnStateEnter
    // gets a fresh info for each call.
    const AnimatorStateInfo info = Info(layer);
    const std::uint32_t graphSerial = graphSerial_;
    const std::uint32_t serial = run.serial;
    const auto unchanged = [&] {
        return graphSerial == graphSerial_ &&
               layers_[static_cast<std::size_t>(layer)].serial == serial;
    };
    for (const auto& behaviour : behaviours) {
        if (!unchanged())
            return false;
        Guarded([&] { behaviour->OnStateExit(*this, info, layer); });
    }
    return unchanged();
}

// Forces a state without asking the transitions. Asking for the current state leaves and enters it
// again, with both sets of behaviours called.
bool Animator::EnterState(int stateNameHash, int layer, float normalizedTime) {
    if (!LayerOk(layer, "EnterState"))
        return false;
    const AnimatorLayer& source = graph_->layers[static_cast<std::size_t>(layer)];
    // Looked up before Exit runs, so an unknown state leaves the layer playing as it was.
    const int state = source.FindState(stateNameHash);
    if (state < 0) {
        LogError(fmt::format("animator on {}: EnterState: layer \"{}\" has no state with id {}",
                             GetObject().Name(), source.name, stateNameHash));
        return false;
    }
    // A normalized time of 0.5 in a state of 2 s starts it at 1 s. Events before that point are
    // not sent, since collection starts from this time.
    const double time =
        static_cast<double>(normalizedTime) *
        layers_[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)].length;
    const std::uint32_t graphSerial = graphSerial_;
    // The result is not used: if an exit behaviour moved the layer elsewhere, the explicit request
    // still wins. Only a new graph stops it, as the state index belongs to the old one.
    Exit(layer);
    if (graphSerial != graphSerial_)
        return false;  // an exit behaviour replaced the graph
    Enter(layer, state, time);
    return true;
}

bool Animator::EnterState(std::string_view stateName, int layer, float normalizedTime) {
    return EnterState(StringToHash(stateName), layer, normalizedTime);
}

// Evaluation ---------------------------------------------------------------------------------

inline bool Animator::Fires(const Transition& t, double time, double length) const {
    // time / length < exitTime, without the division.
    if (t.exitTime >= 0.0 && time < t.exitTime * length)
        return false;
    // All conditions must hold, and the first that fails ends the test. A transition without
    // conditions fires as soon as its exit time allows.
    const Condition* c = conditions_.data() + t.firstCondition;
    for (const Condition* end = c + t.conditionCount; c != end; ++c) {
        const Value& v = values_[static_cast<std::size_t>(c->value)];
        const float number = c->isInt ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c->mode) {
            case AnimatorConditionMode::True:
                holds = v.b;
                break;
            case AnimatorConditionMode::False:
                holds = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = number > c->threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number < c->threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = number == c->threshold;
                break;
            case AnimatorConditionMode::NotEquals:
                holds = number != c->threshold;
                break;
        }
        if (!holds)
            return false;
    }
    return true;
}

// Returns the first transition that fires, so file order is the priority within a group, and
// any-state transitions win over the state's own. A target equal to the current state is not
// excluded; it starts the state again.
inline int Animator::FindTransition(const Layer& run) const {
    const StateRun& state = run.states[static_cast<std::size_t>(run.state)];
    for (int i = run.anyFirst, end = run.anyFirst + run.anyCount; i < end; ++i)
        if (Fires(transitions_[static_cast<std::size_t>(i)], run.time, state.length))
            return i;
    for (int i = state.firstTransition, end = i + state.transitionCount; i < end; ++i)
        if (Fires(transitions_[static_cast<std::size_t>(i)], run.time, state.length))
            return i;
    return -1;
}

// Queues the events in the span from `from` up to but not including `to`, so an event on the
// border of two frames is sent once. A span of zero queues nothing.
void Animator::CollectEvents(const AnimationClip& clip, double from, double to) {
    if (clip.events.empty() || !(to > from))
        return;
    const double length = clip.length;
    const auto window = [&](double lo, double hi, bool reachedEnd) {
        for (const AnimationEvent& e : clip.events) {
            const double t = e.time;
            // The open upper end would miss an event placed exactly at the clip's length, so it is
            // taken when the span reaches the end.
            if ((t >= lo && t < hi) || (reachedEnd && t == length)) {
                // The queue points into the graph's clips. Holding the graph here keeps those
                // events valid if a behaviour replaces it before they are sent.
                if (!eventGraph_)
                    eventGraph_ = graph_;
                pending_.push_back({&e});
            }
        }
    };
    if (!clip.loop) {
        // For a clip of 0.6 s, moving from 0.5 to 0.7 gives the window 0.5 to 0.6 with the end
        // reached. On the next call `lo` is 0.6, no longer below the length, so the end event is
        // not repeated.
        const double lo = std::min(from, length);
        window(lo, std::min(to, length), lo < length && to >= length);
        return;
    }
    // Unwrapped time: one window per cycle crossed, each from its cycle's start.
    const double first = std::floor(from / length);
    const double last = std::floor(to / length);
    // With a length of 1 s, moving from 0.75 to 2.25 gives the windows 0.75 to 1, 0 to 1 and 0 to
    // 0.25. An event can thus be queued more than once when a long step spans several cycles.
    for (double cycle = first; cycle <= last; cycle += 1.0) {
        const double base = cycle * length;
        const double lo = std::max(from - base, 0.0);
        const double hi = std::min(to - base, length);
        window(lo, hi, lo < length && to - base >= length);
    }
}

void Animator::EvaluateLayer(int layer, double dt) {
    if (layers_[static_cast<std::size_t>(layer)].state < 0 &&
        !Enter(layer, graph_->layers[static_cast<std::size_t>(layer)].defaultState, 0.0))
        return;
    // At most one transition is taken per evaluation; a chain of them needs one evaluation for
    // each step.
    if (const int index = FindTransition(layers_[static_cast<std::size_t>(layer)]); index >= 0) {
        const Transition& t = transitions_[static_cast<std::size_t>(index)];
        // Triggers are used up before the behaviours run, so one that a behaviour sets during the
        // change is kept for the next evaluation.
        if (t.testsTriggers) {
            const Condition* c = conditions_.data() + t.firstCondition;
            for (const Condition* end = c + t.conditionCount; c != end; ++c)
                if (c->isTrigger)
                    values_[static_cast<std::size_t>(c->value)].b = false;
        }
        // Copied out because an exit behaviour may replace the graph, which would leave `t`
        // dangling.
        const int to = t.to;
        if (!Exit(layer) || !Enter(layer, to, 0.0))
            return;  // a behaviour changed the layer or the graph: it stands as they left it
    }
    // Fetched only now, after the calls that could have replaced the layers. A state just entered
    // moves on by the full step in this same evaluation.
    Layer& run = layers_[static_cast<std::size_t>(layer)];
    const StateRun& state = run.states[static_cast<std::size_t>(run.state)];
    double rate = state.speed;
    if (state.speedValue >= 0)
        rate *= values_[static_cast<std::size_t>(state.speedValue)].f;
    const double from = run.time;
    // A negative or zero rate holds the time still, never backwards. A step of 0.02 s at a rate of
    // 1.5 adds 0.03 s.
    run.time += rate > 0.0 ? dt * rate : 0.0;
    // An upper layer with no weight still advances and changes state, but its events are not
    // queued.
    if (state.clip != nullptr && (layer == 0 || run.weight > 0.f))
        CollectEvents(*state.clip, from, run.time);
    if (state.behaviours.empty())
        return;
    const auto walk = state.behaviours;
    const std::uint32_t graphSerial = graphSerial_;
    const std::uint32_t stateSerial = run.serial;
    for (const auto& behaviour : walk) {
        if (graphSerial != graphSerial_ ||
            layers_[static_cast<std::size_t>(layer)].serial != stateSerial)
            return;
        Guarded([&] { behaviour->OnStateUpdate(*this, Info(layer), layer); });
    }
}

// Sends the queued events in order. The list must not be pending_ itself, and its events need
// eventGraph_ held until this returns.
void Animator::Dispatch(std::vector<PendingEvent>& events) {
    for (const PendingEvent& pending : events) {
        // A receiver may switch the animator off or destroy it: the rest is not sent.
        if (!IsActiveAndEnabled() || IsPendingDestroy() || GetObject().IsPendingDestroy())
            return;
        const AnimationEvent& e = *pending.event;
        int received = -1;  // a receiver that threw did receive it
        Guarded(
            [&] { received = SendNamedMessage(GetObject(), e.functionName, e.stringParameter); });
        // Warns once per function name, and only when the send itself reported no receiver.
        if (received == 0 && warnedEvents_.insert(e.functionName).second)
            LogWarning(fmt::format("animator on {}: no component receives the event \"{}\"",
                                   GetObject().Name(), e.functionName));
    }
}

void Animator::WriteTrack(const AnimationClip& clip, int index, float time) {
    const PropertyTrack& track = clip.tracks[static_cast<std::size_t>(index)];
    const auto warn = [&](const std::string& what) {
        // Keyed by clip and track, so a broken track does not warn again each frame.
        if (warnedTracks_.insert({&clip, index}).second)
            LogWarning(fmt::format("animator on {}: clip \"{}\" track {} ({} of \"{}\"): {}",
                                   GetObject().Name(), clip.name, index,
                                   AnimatedPropertyName(track.property), track.path, what));
    };
    // Looked up on each write, so a child that is added, renamed or removed later is followed
    // without any cache to refresh.
    Transform* where = track.path.empty() ? &GetTransform() : GetTransform().Find(track.path);
    if (where == nullptr) {
        warn("no such object");
        return;
    }
    const float v = track.curve.Evaluate(time);
    Transform& t = *where;
    switch (track.property) {
        case AnimatedProperty::Scale:
            t.SetLocalScale(glm::vec3(v));
            return;
        case AnimatedProperty::ScaleX:
        case AnimatedProperty::ScaleY:
        case AnimatedProperty::ScaleZ: {
            glm::vec3 s = t.LocalScale();
            // The three scale axes must stay next to each other in the enum: ScaleY minus ScaleX
            // is 1, the index of y. The other two axes keep their values.
            s[static_cast<int>(track.property) - static_cast<int>(AnimatedProperty::ScaleX)] = v;
            t.SetLocalScale(s);
            return;
        }
        case AnimatedProperty::RotationZ: {
            const glm::vec3 e = t.LocalEulerAngles();
            t.SetLocalEulerAngles({e.x, e.y, v});
            return;
        }
        case AnimatedProperty::AnchoredX:
        case AnimatedProperty::AnchoredY: {
            auto* box = t.GetObject().GetComponent<ui::RectBox>();
            if (box == nullptr) {
                warn("the object has no rect box");
                return;
            }
            // Read, changed in one component and written back, so a track for x leaves y to its
            // own track or to other code.
            glm::vec2 p = box->AnchoredPosition();
            p[track.property == AnimatedProperty::AnchoredX ? 0 : 1] = v;
            box->SetAnchoredPosition(p);
            return;
        }
        case AnimatedProperty::Alpha: {
            auto* graphic = t.GetObject().GetComponent<ui::Graphic>();
            if (graphic == nullptr) {
                warn("the object has no graphic");
                return;
            }
            Color c = graphic->GetColor();
            c.a = v;
            graphic->SetColor(c);
            return;
        }
    }
}

// Values are written whole, not blended by weight; when two layers animate the same property, the
// higher layer is written later and wins.
void Animator::ApplyTracks() {
    for (int layer = 0; layer < LayerCount(); ++layer) {
        const Layer& run = layers_[static_cast<std::size_t>(layer)];
        if (run.state < 0 || (layer != 0 && !(run.weight > 0.f)))
            continue;
        const AnimationClip* clip = run.states[static_cast<std::size_t>(run.state)].tracks;
        if (clip == nullptr)
            continue;
        // Clip time: wrapped for a loop, held at the end otherwise.
        double time = run.time;
        // At 1.5 s a looping clip of 0.6 s is sampled at about 0.3 s, and one that does not loop
        // stays at 0.6 s. A loop at exactly its length samples its start.
        time = clip->loop ? std::fmod(time, clip->length) : std::min(time, clip->length);
        for (int i = 0; i < static_cast<int>(clip->tracks.size()); ++i)
            Guarded([&] { WriteTrack(*clip, i, static_cast<float>(time)); });
    }
}

void Animator::Evaluate(double seconds) {
    if (!graph_ || !IsActiveAndEnabled() || IsPendingDestroy())
        return;
    // A nested call would clear the queue and move layers that the outer call is still working on.
    if (evaluating_) {
        LogError(fmt::format("animator on {}: Evaluate called from inside its own evaluation",
                             GetObject().Name()));
        return;
    }
    evaluating_ = true;
    // Written as negated comparisons so that NaN counts as frozen too. Zero seconds is not frozen:
    // transitions are still tested and behaviours updated.
    const bool frozen = !(speed > 0.f) || !(seconds >= 0.0);
    pending_.clear();
    const std::uint32_t graphSerial = graphSerial_;
    // A behaviour that replaces the graph ends the loop; the new graph is first played by the next
    // evaluation.
    for (int layer = 0; layer < LayerCount() && graphSerial == graphSerial_; ++layer) {
        if (frozen) {
            // Nothing moves, but a layer never played shows its default state.
            if (layers_[static_cast<std::size_t>(layer)].state < 0)
                Enter(layer, graph_->layers[static_cast<std::size_t>(layer)].defaultState, 0.0);
            continue;
        }
        EvaluateLayer(layer, seconds * static_cast<double>(speed));
    }
    // Tracks are written while frozen as well, so a paused animator still shows its pose. They are
    // skipped when the graph was replaced or the animator was switched off during the layers.
    if (graphSerial == graphSerial_ && IsActiveAndEnabled() && !IsPendingDestroy())
        ApplyTracks();
    // Events go out after the tracks, so receivers find the object already in this frame's pose.
    // Those queued before a change of graph are still sent.
    if (!pending_.empty()) {
        std::vector<PendingEvent> events;
        // Receivers run from a local list, which leaves the member queue empty while they do.
        // evaluating_ is still set, so an Evaluate call from a receiver is refused.
        events.swap(pending_);
        Dispatch(events);
        events.clear();
        pending_.swap(events);  // keep the capacity for the next frame
        eventGraph_.reset();
    }
    evaluating_ = false;
}

// Lifecycle ----------------------------------------------------------------------------------

void Animator::OnWake() {
    // A graph set from code before waking takes precedence over the asset.
    if (graph_ || !graphAsset.value)
        return;
    if (auto graph = graphAsset.As<AnimatorGraph>())
        SetGraph(std::move(graph));
    else
        LogError(fmt::format("animator on {}: its graph asset is a {}, not an animator graph",
                             GetObject().Name(), graphAsset.kind));
}

void Animator::OnEnabled() {
    // Only an enable that follows a disable resets, so parameters set before the first enable are
    // kept.
    if (needsReset_) {
        needsReset_ = false;
        ResetToDefaults();
    }
}

void Animator::OnDisabled() {
    // The reset waits for the next enable, so state and parameters can still be read while
    // disabled; values set in that time are lost when it comes.
    needsReset_ = true;
}

}  // namespace eng
