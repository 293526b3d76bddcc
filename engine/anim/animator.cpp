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

namespace eng {

namespace {
const std::string kNoName;

// A behaviour or a receiver that throws is logged; the evaluation goes on.
template <typename F>
void Guarded(F&& f) {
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
    if (Engine* engine = Engine::Current()) {
        system_ = &engine->Animators();
        system_->Add(this);
    }
}

Animator::~Animator() {
    if (system_ != nullptr)
        system_->Remove(this);
}

void Animator::SetGraph(std::shared_ptr<const AnimatorGraph> graph) {
    graph_ = std::move(graph);
    ++graphSerial_;
    layers_.clear();
    values_.clear();
    if (graph_) {
        layers_.resize(graph_->layers.size());
        for (std::size_t l = 0; l < layers_.size(); ++l) {
            const AnimatorLayer& source = graph_->layers[l];
            Layer& layer = layers_[l];
            layer.behaviours.resize(source.states.size());
            for (std::size_t s = 0; s < source.states.size(); ++s)
                for (const auto& spec : source.states[s].behaviours)
                    if (auto made = spec.make ? spec.make() : nullptr)
                        layer.behaviours[s].push_back(std::move(made));
            layer.stateTransitions.resize(source.states.size());
            for (std::size_t t = 0; t < source.transitions.size(); ++t) {
                const int from = source.transitions[t].from;
                if (from == AnimatorTransition::kAnyState)
                    layer.anyTransitions.push_back(static_cast<int>(t));
                else if (from >= 0 && from < static_cast<int>(source.states.size()))
                    layer.stateTransitions[static_cast<std::size_t>(from)].push_back(
                        static_cast<int>(t));
            }
        }
    }
    ResetToDefaults();
}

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
        layer.weight = l == 0 ? 1.f : graph_->layers[l].defaultWeight;
        ++layer.serial;
    }
}

// Parameters ----------------------------------------------------------------------------------

int Animator::Param(int id, AnimatorParameterKind kind, std::string_view name,
                    bool readsTriggers) const {
    const int index = graph_ ? graph_->FindParameter(id) : -1;
    const auto actual =
        index >= 0 ? graph_->parameters[static_cast<std::size_t>(index)].kind : kind;
    const bool fits = index >= 0 && (actual == kind ||
                                     (readsTriggers && actual == AnimatorParameterKind::Trigger));
    if (fits)
        return index;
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
    const int i = Param(id, AnimatorParameterKind::Bool, {}, true);
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Param(name, AnimatorParameterKind::Bool, true);
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}
void Animator::SetTrigger(int id) {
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

int Animator::LayerCount() const {
    return static_cast<int>(layers_.size());
}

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
    if (LayerOk(layer, "SetLayerWeight") && layer != 0)
        layers_[static_cast<std::size_t>(layer)].weight = weight;
}

AnimatorStateInfo Animator::Info(int layer) const {
    const Layer& run = layers_[static_cast<std::size_t>(layer)];
    AnimatorStateInfo info;
    if (run.state < 0)
        return info;
    const AnimatorState& state =
        graph_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)];
    info.nameHash = state.nameHash;
    info.length = static_cast<float>(state.Length());
    info.normalizedTime = static_cast<float>(run.time / state.Length());
    info.speed = state.speed;
    if (state.speedParameter >= 0)
        info.speed *= values_[static_cast<std::size_t>(state.speedParameter)].f;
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

bool Animator::Enter(int layer, int state, double time) {
    Layer& run = layers_[static_cast<std::size_t>(layer)];
    run.state = state;
    run.time = time;
    const std::uint32_t serial = ++run.serial;
    const auto behaviours = run.behaviours[static_cast<std::size_t>(state)];
    // Behaviours may change the animator: each call gets the info as it stands then, and a
    // change of graph or state ends the walk.
    const std::uint32_t graphSerial = graphSerial_;
    const auto unchanged = [&] {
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
    if (run.state < 0)
        return true;
    const auto behaviours = run.behaviours[static_cast<std::size_t>(run.state)];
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

bool Animator::EnterState(int stateNameHash, int layer, float normalizedTime) {
    if (!LayerOk(layer, "EnterState"))
        return false;
    const AnimatorLayer& source = graph_->layers[static_cast<std::size_t>(layer)];
    const int state = source.FindState(stateNameHash);
    if (state < 0) {
        LogError(fmt::format("animator on {}: EnterState: layer \"{}\" has no state with id {}",
                             GetObject().Name(), source.name, stateNameHash));
        return false;
    }
    const double time = static_cast<double>(normalizedTime) *
                        source.states[static_cast<std::size_t>(state)].Length();
    const std::uint32_t graphSerial = graphSerial_;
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

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = values_[static_cast<std::size_t>(c.parameter)];
        const bool isInt = graph_->parameters[static_cast<std::size_t>(c.parameter)].kind ==
                           AnimatorParameterKind::Int;
        const float number = isInt ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::True:
                holds = v.b;
                break;
            case AnimatorConditionMode::False:
                holds = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                holds = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = number == c.threshold;
                break;
            case AnimatorConditionMode::NotEquals:
                holds = number != c.threshold;
                break;
        }
        if (!holds)
            return false;
    }
    return true;
}

int Animator::FindTransition(int layer) const {
    const Layer& run = layers_[static_cast<std::size_t>(layer)];
    const AnimatorLayer& source = graph_->layers[static_cast<std::size_t>(layer)];
    const double length = source.states[static_cast<std::size_t>(run.state)].Length();
    const auto fires = [&](int index) {
        const AnimatorTransition& t = source.transitions[static_cast<std::size_t>(index)];
        if (t.exitTime && run.time / length < *t.exitTime)
            return false;
        return ConditionsHold(t);
    };
    for (int index : run.anyTransitions)
        if (fires(index))
            return index;
    for (int index : run.stateTransitions[static_cast<std::size_t>(run.state)])
        if (fires(index))
            return index;
    return -1;
}

void Animator::CollectEvents(const AnimationClip& clip, double from, double to) {
    if (clip.events.empty() || !(to > from))
        return;
    const double length = clip.length;
    const auto window = [&](double lo, double hi, bool reachedEnd) {
        for (const AnimationEvent& e : clip.events) {
            const double t = e.time;
            if ((t >= lo && t < hi) || (reachedEnd && t == length))
                pending_.push_back({&e});
        }
    };
    if (!clip.loop) {
        const double lo = std::min(from, length);
        window(lo, std::min(to, length), lo < length && to >= length);
        return;
    }
    // Unwrapped time: one window per cycle crossed, each from its cycle's start.
    const double first = std::floor(from / length);
    const double last = std::floor(to / length);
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
    const int transition = FindTransition(layer);
    if (transition >= 0) {
        const AnimatorTransition& t = graph_->layers[static_cast<std::size_t>(layer)]
                                          .transitions[static_cast<std::size_t>(transition)];
        for (const AnimatorCondition& c : t.conditions)
            if (graph_->parameters[static_cast<std::size_t>(c.parameter)].kind ==
                AnimatorParameterKind::Trigger)
                values_[static_cast<std::size_t>(c.parameter)].b = false;
        const int to = t.to;
        if (!Exit(layer) || !Enter(layer, to, 0.0))
            return;  // a behaviour changed the layer or the graph: it stands as they left it
    }
    Layer& run = layers_[static_cast<std::size_t>(layer)];
    const AnimatorState& state =
        graph_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)];
    double rate = state.speed;
    if (state.speedParameter >= 0)
        rate *= values_[static_cast<std::size_t>(state.speedParameter)].f;
    const double step = rate > 0.0 ? dt * rate : 0.0;
    const double from = run.time;
    run.time += step;
    if (state.clip && (layer == 0 || run.weight > 0.f))
        CollectEvents(*state.clip, from, run.time);
    if (run.behaviours[static_cast<std::size_t>(run.state)].empty())
        return;
    const auto walk = run.behaviours[static_cast<std::size_t>(run.state)];
    const std::uint32_t graphSerial = graphSerial_;
    const std::uint32_t stateSerial = run.serial;
    for (const auto& behaviour : walk) {
        if (graphSerial != graphSerial_ ||
            layers_[static_cast<std::size_t>(layer)].serial != stateSerial)
            return;
        Guarded([&] { behaviour->OnStateUpdate(*this, Info(layer), layer); });
    }
}

void Animator::Dispatch(std::vector<PendingEvent>& events) {
    for (const PendingEvent& pending : events) {
        // A receiver may switch the animator off or destroy it: the rest is not sent.
        if (!IsActiveAndEnabled() || IsPendingDestroy() || GetObject().IsPendingDestroy())
            return;
        const AnimationEvent& e = *pending.event;
        int received = -1;  // a receiver that threw did receive it
        Guarded(
            [&] { received = SendNamedMessage(GetObject(), e.functionName, e.stringParameter); });
        if (received == 0 && warnedEvents_.insert(e.functionName).second)
            LogWarning(fmt::format("animator on {}: no component receives the event \"{}\"",
                                   GetObject().Name(), e.functionName));
    }
}

void Animator::Evaluate(double seconds) {
    if (!graph_ || !IsActiveAndEnabled() || IsPendingDestroy())
        return;
    if (evaluating_) {
        LogError(fmt::format("animator on {}: Evaluate called from inside its own evaluation",
                             GetObject().Name()));
        return;
    }
    evaluating_ = true;
    const bool frozen = !(speed > 0.f) || !(seconds >= 0.0);
    // The graph (and with it the clips the collected events point into) lives until the
    // events are out, whatever the receivers do.
    const std::shared_ptr<const AnimatorGraph> hold = graph_;
    pending_.clear();
    const std::uint32_t graphSerial = graphSerial_;
    for (int layer = 0; layer < LayerCount() && graphSerial == graphSerial_; ++layer) {
        if (frozen) {
            // Nothing moves, but a layer never played shows its default state.
            if (layers_[static_cast<std::size_t>(layer)].state < 0)
                Enter(layer, graph_->layers[static_cast<std::size_t>(layer)].defaultState, 0.0);
            continue;
        }
        EvaluateLayer(layer, seconds * static_cast<double>(speed));
    }
    std::vector<PendingEvent> events;
    events.swap(pending_);
    Dispatch(events);
    events.clear();
    pending_.swap(events);  // keep the capacity for the next frame
    evaluating_ = false;
}

// Lifecycle ----------------------------------------------------------------------------------

void Animator::OnWake() {
    if (graph_ || !graphAsset.value)
        return;
    if (auto graph = graphAsset.As<AnimatorGraph>())
        SetGraph(std::move(graph));
    else
        LogError(fmt::format("animator on {}: its graph asset is a {}, not an animator graph",
                             GetObject().Name(), graphAsset.kind));
}

void Animator::OnEnabled() {
    if (needsReset_) {
        needsReset_ = false;
        ResetToDefaults();
    }
}

void Animator::OnDisabled() {
    needsReset_ = true;
}

}  // namespace eng
