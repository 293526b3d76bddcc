#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_graph.h"
#include "engine/anim/state_behaviour.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"

namespace eng {

class AnimatorSystem;

// Plays an animator graph on an object: parameters, layers of states with clip times, the
// transitions between them, the events placed on the clips and their property tracks. The
// engine evaluates every active animator once per frame, in creation order, after the routines
// (engine.cpp); an evaluation writes the property tracks of each layer's current state at its
// clip time (layers in index order, so a later layer wins; layers of weight 0 other than the
// first write nothing) and sends the crossed clip events as named messages to the components of
// this object. A track whose object or property is missing warns once per animator and track and
// writes nothing. Skinned poses are not blended: the presenter reads the states and parameters.
class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    // Scene data: the graph asset ("graph"), taken when the animator wakes unless a graph was
    // set in code before.
    AssetObject graphAsset;
    // Rate of every layer ("speed"): 0 freezes time, transitions and events; 2 runs twice as
    // fast. Values below 0 freeze too.
    float speed = 1.f;

    // Plays `graph` from its defaults, with fresh state behaviours; null plays nothing.
    void SetGraph(std::shared_ptr<const AnimatorGraph> graph);
    const std::shared_ptr<const AnimatorGraph>& Graph() const { return graph_; }

    // Parameters, by id (StringToHash of the name) or by name. A parameter the graph lacks, or
    // one of another kind, is ignored on set and reads as 0 / false; each such id warns once per
    // animator. Bool getters read triggers too (set or not).
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value);
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const;
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value);
    int GetInteger(int id) const;
    int GetInteger(std::string_view name) const;
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value);
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const;
    // A trigger stays set until a transition that tests it fires, or until reset.
    void SetTrigger(int id);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name);

    int LayerCount() const { return static_cast<int>(layers_.size()); }
    // Layer 0 always weighs 1. A layer of weight 0 still advances but sends no events. An index
    // out of range logs an error (and reads 0, changes nothing).
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // The state a layer plays (nameHash 0 and "" until its first evaluation) and its time.
    AnimatorStateInfo CurrentStateInfo(int layer) const;
    const std::string& CurrentStateName(int layer) const;

    // Leaves the layer's state (telling its behaviours) and enters the named one at once, at a
    // normalised time; false (with an error) for an unknown state or layer. Events before that
    // time are not sent.
    bool EnterState(int stateNameHash, int layer = 0, float normalizedTime = 0.f);
    bool EnterState(std::string_view stateName, int layer = 0, float normalizedTime = 0.f);

    // Parameters, layer weights and states back to the graph's defaults; the next evaluation
    // enters the default states at time 0.
    void ResetToDefaults();
    // One evaluation now, by `seconds` of time (times speed). Ignored while the animator is not
    // active and enabled; Evaluate(0) after a reset shows the default states.
    void Evaluate(double seconds);

    void OnWake() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    struct Value {
        float f = 0.f;
        int i = 0;
        bool b = false;
    };
    // The graph flattened when it is set, so that a frame reads few places.
    struct Condition {
        int value = 0;  // parameter index
        AnimatorConditionMode mode = AnimatorConditionMode::True;
        bool isInt = false;
        bool isTrigger = false;
        float threshold = 0.f;
    };
    struct Transition {
        int to = 0;
        double exitTime = -1.0;  // below 0: none
        int firstCondition = 0;
        int conditionCount = 0;
        bool testsTriggers = false;
    };
    struct StateRun {
        double length = 1.0;
        double speed = 1.0;
        int speedValue = -1;                    // parameter index
        const AnimationClip* clip = nullptr;    // held by the graph; null when it has no events
        const AnimationClip* tracks = nullptr;  // the same clip when it has property tracks
        int firstTransition = 0;
        int transitionCount = 0;
        std::vector<std::shared_ptr<StateBehaviour>> behaviours;
    };
    struct Layer {
        int state = -1;     // index into the layer's states; -1 before its first entry
        double time = 0.0;  // seconds into the state (its clip time, unwrapped)
        float weight = 0.f;
        std::uint32_t serial = 0;  // bumped by every state change
        int anyFirst = 0;
        int anyCount = 0;
        std::vector<StateRun> states;
    };
    struct PendingEvent {
        const AnimationEvent* event;
    };

    // Index of the parameter, or -1 (warning once per id); bool reads accept triggers.
    int Param(int id, AnimatorParameterKind kind, std::string_view name,
              bool readsTriggers = false) const;
    int Param(std::string_view name, AnimatorParameterKind kind, bool readsTriggers = false) const;
    bool LayerOk(int layer, const char* what) const;
    AnimatorStateInfo Info(int layer) const;
    // Both answer whether the layer still stands as they left it (no behaviour changed it).
    bool Enter(int layer, int state, double time);
    bool Exit(int layer);
    void EvaluateLayer(int layer, double dt);
    int FindTransition(const Layer& run) const;
    bool Fires(const Transition& t, double time, double length) const;
    void CollectEvents(const AnimationClip& clip, double from, double to);
    void Dispatch(std::vector<PendingEvent>& events);
    void ApplyTracks();
    void WriteTrack(const AnimationClip& clip, int index, float time);

    std::shared_ptr<const AnimatorGraph> graph_;
    std::vector<int> paramIds_;
    std::vector<AnimatorParameterKind> paramKinds_;
    std::vector<Value> values_;
    std::vector<Layer> layers_;
    std::vector<Transition> transitions_;
    std::vector<Condition> conditions_;
    // Keeps the clips of collected events alive until they are sent, whatever the receivers do.
    std::shared_ptr<const AnimatorGraph> eventGraph_;
    std::uint32_t graphSerial_ = 0;
    std::vector<PendingEvent> pending_;
    bool evaluating_ = false;
    bool needsReset_ = false;
    AnimatorSystem* system_ = nullptr;
    mutable std::set<int> warnedParameters_;
    std::set<std::string, std::less<>> warnedEvents_;
    std::set<std::pair<const AnimationClip*, int>> warnedTracks_;
};

}  // namespace eng
