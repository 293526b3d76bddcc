/*
 * Builds an AnimatorGraph from JSON text and refuses input that breaks its rules. Control goes
 * from the entry function at the bottom through the parameters, then the layers, and within a
 * layer its states before its transitions. That order matters, because names are turned into
 * indices as they are read, so whatever a name refers to must already be in the graph. A refusal
 * at any depth unwinds to the entry function, which drops the half-built graph and reports one
 * message with the JSON path of the fault. State behaviours are not created here: each state keeps
 * factories that make them on demand.
 */
#include "engine/anim/animator_graph.h"

#include <fmt/format.h>

#include <map>

#include "engine/anim/anim_json.h"
#include "engine/anim/state_behaviour_types.h"
#include "engine/core/engine.h"
#include "engine/core/hash.h"
#include "engine/log/log.h"

namespace eng {

// Linear search that returns the first state with this hash, or -1. The loader gives a layer's
// states distinct hashes, so in a loaded graph at most one can match.
int AnimatorLayer::FindState(int nameHash) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash)
            return static_cast<int>(i);
    return -1;
}

int AnimatorGraph::FindParameter(int id) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Compares hashes only, so an unknown name that happens to hash to an existing id still finds that
// parameter. NeedParameter compares the text as well for this reason.
int AnimatorGraph::FindParameter(std::string_view name) const {
    return FindParameter(StringToHash(name));
}

namespace {

using namespace anim_json;

AnimatorParameterKind ReadKind(const OrderedJson& p, const std::string& at) {
    const std::string kind = ReadString(p, "kind", at);
    static constexpr std::pair<std::string_view, AnimatorParameterKind> kKinds[] = {
        {"float", AnimatorParameterKind::Float},
        {"int", AnimatorParameterKind::Int},
        {"bool", AnimatorParameterKind::Bool},
        {"trigger", AnimatorParameterKind::Trigger}};
    for (const auto& [name, value] : kKinds)
        if (kind == name)
            return value;
    // Reached only when no table entry matched. The comparison is exact, so "Float" is refused
    // while "float" is accepted.
    Refuse(at + "/kind", fmt::format("unknown kind \"{}\" (float, int, bool or trigger)", kind));
}

// Names are unique within their list, and so are the ids hashed from them.
class NameSet {
public:
    // Keeps the pointer without copying the text, so it must outlive the set; the callers here
    // pass string literals.
    explicit NameSet(const char* what) : what_(what) {}
    // Returns the id of the new name. When the id is taken, emplace leaves the earlier entry in
    // place, so it->second is the name that came first; comparing it with the new one tells a
    // plain duplicate from two different names with the same hash. Both are refused, since lookups
    // go by hash and could reach only the first.
    int Add(const std::string& name, const std::string& at) {
        const int id = StringToHash(name);
        auto [it, added] = byId_.emplace(id, name);
        if (!added)
            Refuse(at, it->second == name ? fmt::format("duplicate {} name \"{}\"", what_, name)
                                          : fmt::format("{} names \"{}\" and \"{}\" share an id",
                                                        what_, it->second, name));
        return id;
    }

private:
    const char* what_;
    std::map<int, std::string> byId_;
};

// Parameters keep their file order, and a parameter's position in the list is the index that
// conditions and speed parameters store. An absent list is accepted and leaves the graph without
// parameters.
void ReadParameters(const OrderedJson& root, AnimatorGraph& graph) {
    const OrderedJson* list = FindArray(root, "parameters", "");
    if (list == nullptr)
        return;
    NameSet names("parameter");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string at = fmt::format("/parameters/{}", i);
        const OrderedJson& p = (*list)[i];
        CheckObject(p, at, {"name", "kind", "default"});
        AnimatorParameter param;
        param.name = ReadString(p, "name", at);
        param.id = names.Add(param.name, at + "/name");
        param.kind = ReadKind(p, at);
        // The kind decides how "default" is read and which default field is filled, so the kind
        // has to be read first.
        switch (param.kind) {
            case AnimatorParameterKind::Float:
                param.defaultFloat = ReadFloat(p, "default", at, 0.f);
                break;
            case AnimatorParameterKind::Int:
                param.defaultInt = ReadInt(p, "default", at, 0);
                break;
            case AnimatorParameterKind::Bool:
                param.defaultBool = ReadBool(p, "default", at, false);
                break;
            case AnimatorParameterKind::Trigger:
                // An explicit false is accepted and stores nothing; only true is refused.
                if (ReadBool(p, "default", at, false))
                    Refuse(at + "/default", "a trigger starts unset");
                break;
        }
        graph.parameters.push_back(std::move(param));
    }
}

// Resolves a name held under `key` to a parameter index, which is never negative on return. The
// name is compared after the hash lookup so that a misspelt name sharing an id with a real
// parameter is refused instead of silently bound to it.
int NeedParameter(const AnimatorGraph& graph, const OrderedJson& owner, std::string_view key,
                  const std::string& at) {
    const std::string name = ReadString(owner, key, at);
    const int index = graph.FindParameter(name);
    if (index < 0 || graph.parameters[static_cast<std::size_t>(index)].name != name)
        Refuse(fmt::format("{}/{}", at, key), fmt::format("unknown parameter \"{}\"", name));
    return index;
}

// Does the same for states and searches only the given layer, so a transition cannot lead into
// another layer. The layer's states must all have been read before the call.
int NeedState(const AnimatorLayer& layer, const std::string& name, const std::string& at) {
    const int index = layer.FindState(StringToHash(name));
    if (index < 0 || layer.states[static_cast<std::size_t>(index)].name != name)
        Refuse(at, fmt::format("unknown state \"{}\" in layer \"{}\"", name, layer.name));
    return index;
}

AnimatorCondition ReadCondition(const AnimatorGraph& graph, const OrderedJson& c,
                                const std::string& at) {
    CheckObject(c, at, {"parameter", "mode", "threshold"});
    AnimatorCondition cond;
    cond.parameter = NeedParameter(graph, c, "parameter", at);
    const auto kind = graph.parameters[static_cast<std::size_t>(cond.parameter)].kind;
    const std::string mode = ReadString(c, "mode", at);
    using M = AnimatorConditionMode;
    using K = AnimatorParameterKind;
    const bool onOff = kind == K::Bool || kind == K::Trigger;
    const bool number = kind == K::Float || kind == K::Int;
    struct ModeRule {
        std::string_view name;
        M mode;
        bool fits;
    };
    // Built on every call because the last column depends on the kind of the parameter tested. For
    // a float, "greater" fits but "equals" does not, so equality tests are limited to ints.
    const ModeRule rules[] = {{"true", M::True, onOff},
                              {"false", M::False, onOff},
                              {"greater", M::Greater, number},
                              {"less", M::Less, number},
                              {"equals", M::Equals, kind == K::Int},
                              {"notEquals", M::NotEquals, kind == K::Int}};
    const ModeRule* rule = nullptr;
    for (const auto& r : rules)
        if (mode == r.name)
            rule = &r;
    if (rule == nullptr)
        Refuse(at + "/mode", fmt::format("unknown mode \"{}\" (true, false, greater, less, "
                                         "equals or notEquals)",
                                         mode));
    // An unknown mode and a known mode of the wrong kind get separate messages, which is why the
    // loop above matches on the name alone.
    if (!rule->fits)
        Refuse(at + "/mode",
               fmt::format("mode \"{}\" does not test the parameter \"{}\"", mode,
                           graph.parameters[static_cast<std::size_t>(cond.parameter)].name));
    cond.mode = rule->mode;
    if (onOff) {
        if (c.contains("threshold"))
            Refuse(at + "/threshold", "true and false take no threshold");
    } else {
        cond.threshold = ReadFloat(c, "threshold", at);
    }
    return cond;
}

// The returned function makes a new behaviour on each call. Copies of it share one constant set of
// fields, so copying a state does not copy its JSON.
std::function<std::shared_ptr<StateBehaviour>()> BehaviourFactory(std::string type,
                                                                  OrderedJson fields) {
    auto shared = std::make_shared<const OrderedJson>(std::move(fields));
    return [type = std::move(type), shared]() -> std::shared_ptr<StateBehaviour> {
        // The engine is looked up when the behaviour is made, not when the graph is read, so a
        // graph can be loaded with no engine alive. A failure is logged and gives null, which the
        // caller has to expect.
        Engine* engine = Engine::Current();
        std::string error = "no engine is alive";
        auto made = engine ? CreateStateBehaviour(engine->Types(), type, *shared, &error) : nullptr;
        if (!made)
            LogError(fmt::format("animator: state behaviour {}: {}", type, error));
        return made;
    };
}

AnimatorState ReadState(const AnimatorGraph& graph, const OrderedJson& s, const std::string& at,
                        const AnimationClipLookup& clips, const TypeRegistry* types) {
    CheckObject(s, at, {"name", "clip", "speed", "speedParameter", "behaviours"});
    AnimatorState state;
    state.name = ReadString(s, "name", at);
    // Reserved because a transition whose "from" is "any" applies to every state; a state of that
    // name could not be told apart from it.
    if (state.name == "any")
        Refuse(at + "/name", "\"any\" names every state in transitions");
    state.nameHash = StringToHash(state.name);
    state.clipName = ReadString(s, "clip", at, "", false);
    // With an empty lookup function the clip name is kept and the clip stays unset, so a graph can
    // be read without its clips. With a lookup, a named clip that cannot be found refuses the
    // whole graph.
    if (!state.clipName.empty() && clips) {
        state.clip = clips(state.clipName);
        if (!state.clip)
            Refuse(at + "/clip", fmt::format("clip \"{}\" is not available", state.clipName));
    }
    state.speed = ReadFloat(s, "speed", at, 1.f);
    if (s.contains("speedParameter")) {
        state.speedParameter = NeedParameter(graph, s, "speedParameter", at);
        if (graph.parameters[static_cast<std::size_t>(state.speedParameter)].kind !=
            AnimatorParameterKind::Float)
            Refuse(at + "/speedParameter", "a speed parameter is a float");
    }
    if (const OrderedJson* list = FindArray(s, "behaviours", at)) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string bat = fmt::format("{}/behaviours/{}", at, i);
            const OrderedJson& b = (*list)[i];
            CheckObject(b, bat, {"type", "fields"});
            std::string type = ReadString(b, "type", bat);
            OrderedJson fields = OrderedJson::object();
            if (const OrderedJson* f = Find(b, "fields")) {
                if (!f->is_object())
                    Refuse(bat + "/fields", "expected an object");
                fields = *f;
            }
            // Without a type registry the behaviours go unchecked here, and a bad type or field
            // shows only when the factory runs.
            if (types != nullptr) {
                if (std::string why = CheckStateBehaviour(*types, type, fields); !why.empty())
                    Refuse(bat, why);
            }
            // `fields` is moved away here, so the check above has to come first.
            state.behaviours.push_back({type, BehaviourFactory(type, std::move(fields))});
        }
    }
    return state;
}

AnimatorLayer ReadLayer(const AnimatorGraph& graph, const OrderedJson& l, const std::string& at,
                        const AnimationClipLookup& clips, const TypeRegistry* types) {
    CheckObject(l, at, {"name", "weight", "defaultState", "states", "transitions"});
    AnimatorLayer layer;
    layer.name = ReadString(l, "name", at);
    // The layer is appended only after this function returns, so the list is empty just for the
    // first one. Two layers without a "weight" get 1 and 0.
    layer.defaultWeight = ReadFloat(l, "weight", at, graph.layers.empty() ? 1.f : 0.f);
    const OrderedJson* states = FindArray(l, "states", at);
    if (states == nullptr || states->empty())
        Refuse(at + "/states", "a layer has at least one state");
    NameSet names("state");
    for (std::size_t i = 0; i < states->size(); ++i) {
        const std::string sat = fmt::format("{}/states/{}", at, i);
        layer.states.push_back(ReadState(graph, (*states)[i], sat, clips, types));
        // Names are checked before anything below looks up a state, so each lookup has one
        // possible answer. The set belongs to this layer, so two layers may both have a state
        // called "Idle".
        names.Add(layer.states.back().name, sat + "/name");
    }
    if (!l.contains("defaultState"))
        Refuse(at + "/defaultState", "missing");
    layer.defaultState = NeedState(layer, ReadString(l, "defaultState", at), at + "/defaultState");
    // Transitions come after all the states, so one may name a state listed later in the file.
    if (const OrderedJson* list = FindArray(l, "transitions", at)) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string tat = fmt::format("{}/transitions/{}", at, i);
            const OrderedJson& t = (*list)[i];
            CheckObject(t, tat, {"from", "to", "conditions", "exitTime", "duration"});
            AnimatorTransition tr;
            const std::string from = ReadString(t, "from", tat);
            tr.from = from == "any" ? AnimatorTransition::kAnyState
                                    : NeedState(layer, from, tat + "/from");
            // "any" is refused as a target, since no state can have that name.
            tr.to = NeedState(layer, ReadString(t, "to", tat), tat + "/to");
            if (const OrderedJson* conds = FindArray(t, "conditions", tat))
                for (std::size_t c = 0; c < conds->size(); ++c)
                    tr.conditions.push_back(
                        ReadCondition(graph, (*conds)[c], fmt::format("{}/conditions/{}", tat, c)));
            // An absent exit time leaves the optional empty, which differs from an exit time of 0.
            if (t.contains("exitTime")) {
                tr.exitTime = ReadDouble(t, "exitTime", tat);
                if (*tr.exitTime < 0.0)
                    Refuse(tat + "/exitTime", "below 0");
            }
            tr.duration = ReadFloat(t, "duration", tat, 0.f);
            if (tr.duration < 0.f)
                Refuse(tat + "/duration", "below 0");
            layer.transitions.push_back(std::move(tr));
        }
    }
    return layer;
}

}  // namespace

// On failure returns nullopt and, if `error` is not null, writes source, JSON path and reason,
// such as "hero.json: /layers/0/states: a layer has at least one state". On success `error` is
// left as it was. Only a Refusal is caught; other exceptions pass to the caller.
std::optional<AnimatorGraph> AnimatorGraphFromJson(std::string_view text, const std::string& source,
                                                   const AnimationClipLookup& clips,
                                                   const TypeRegistry* types, std::string* error) {
    try {
        const OrderedJson root = Parse(text);
        CheckObject(root, "", {"parameters", "layers"});
        AnimatorGraph graph;
        // Must come before the layers, whose conditions and speed parameters are resolved against
        // this list.
        ReadParameters(root, graph);
        const OrderedJson* layers = FindArray(root, "layers", "");
        if (layers == nullptr || layers->empty())
            Refuse("/layers", "a graph has at least one layer");
        NameSet names("layer");
        for (std::size_t i = 0; i < layers->size(); ++i) {
            const std::string at = fmt::format("/layers/{}", i);
            graph.layers.push_back(ReadLayer(graph, (*layers)[i], at, clips, types));
            names.Add(graph.layers.back().name, at + "/name");
        }
        return graph;
    } catch (const Refusal& r) {
        if (error != nullptr)
            *error = fmt::format("{}: {}: {}", source, r.pointer, r.what);
        return std::nullopt;
    }
}

}  // namespace eng
