#pragma once

#include <span>
#include <string>

namespace eng {

class GameObject;
class TimelineBehaviour;
class TimelineClip;
class TimelineGraph;
class TimelinePlayer;

// One clip of a mixer's track at an evaluation: weight 1 while the clip is in, 0 otherwise (no
// blending); local time is the timeline's time minus the clip's start.
struct TimelineInput {
    float weight = 0.f;
    double localTime = 0.0;
    double duration = 0.0;
    const TimelineClip* data = nullptr;
    TimelineBehaviour* behaviour = nullptr;
};

// What every behaviour hook is told, in seconds of timeline time.
struct TimelineFrame {
    TimelineGraph* graph = nullptr;
    double time = 0.0;
    double previousTime = 0.0;
    // The played advance of this evaluation (frame delta × speed); 0 for a jump, for Evaluate()
    // and outside evaluations.
    double delta = 0.0;
    // Clips: 1 while in (started, processed), 0 when stopped. Mixers: 1.
    float weight = 1.f;
    // The time was set (SetTime, a re-targeting hook) rather than played.
    bool jumped = false;
    // Clips: time − start and the clip's duration. Mixers: the timeline's time and duration.
    double localTime = 0.0;
    double duration = 0.0;
    // The object bound to the behaviour's track, or none.
    GameObject* bound = nullptr;
    // Mixers, in process: their track's clips in order. Empty otherwise.
    std::span<const TimelineInput> inputs;
};

// What a behaviour learns when it is made: its graph, the graph's player (none when the graph
// belongs to something else), the player's object and its track's bound object.
struct TimelineBehaviourContext {
    TimelineGraph& graph;
    TimelinePlayer* player;
    GameObject* owner;
    GameObject* bound;
};

// Base of the graph's behaviours: each track's mixer and each clip's playing instance. Hooks run
// on the main thread inside the player's calls and evaluations, never inside SetTime:
//   OnCreated once when the graph is built (mixer, then its clips, track by track);
//   OnGraphStarted when the graph starts playing, then OnPlayed (also on Resume);
//   OnPaused on Pause;
//   clips: OnClipStarted when the time enters the clip, OnClipStopped when it leaves it or the
//   graph stops (stops before starts);
//   OnProcess once per evaluation for each clip that is in, then its track's mixer;
//   OnGraphStopped when playing ends (StopGraph, Stop, the end under None, a destroyed graph).
// Clips go before their track's mixer in the lifecycle hooks as in process.
class TimelineBehaviour {
public:
    virtual ~TimelineBehaviour() = default;
    virtual void OnCreated(const TimelineBehaviourContext& /*context*/) {}
    virtual void OnGraphStarted(const TimelineFrame& /*frame*/) {}
    virtual void OnGraphStopped(const TimelineFrame& /*frame*/) {}
    virtual void OnPlayed(const TimelineFrame& /*frame*/) {}
    virtual void OnPaused(const TimelineFrame& /*frame*/) {}
    virtual void OnClipStarted(const TimelineFrame& /*frame*/) {}
    virtual void OnClipStopped(const TimelineFrame& /*frame*/) {}
    virtual void OnProcess(const TimelineFrame& /*frame*/) {}
};

}  // namespace eng
