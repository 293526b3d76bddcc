#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_handle.h"
#include "engine/assets/json_text.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_graph.h"

namespace eng {

class TypeRegistry;

// What happens when the time passes an end of the timeline ([0, duration]).
enum class TimelineExtrapolation {
    // The time stays at the bound and the player keeps playing.
    Hold = 0,
    // The time wraps around by the duration.
    Loop = 1,
    // The time clamps, the clips that are in stop, the player stops and its graph is destroyed.
    None = 2,
};

enum class TimelineTimeSource {
    Scaled = 0,    // the clock's scaled frame delta
    Unscaled = 1,  // the frame's measured delta
};

// A track name bound to an object of the scene (scene data: {"track": name, "object": {"ref":
// id}}). The track's mixer and clips see the object; an unbound track sees none.
struct TimelineBinding {
    std::string track;
    Ref<GameObject> object;
};

// An entry of the reference table that clip data names (TimelineReference): an object, or a
// component when one is set.
struct TimelineReferenceEntry {
    std::string name;
    Ref<GameObject> object;
    Ref<Component> component;
};

// One output track of the player's asset: its name and whether this player leaves it out.
struct TimelineOutputTrack {
    std::string name;
    bool muted = false;
};

// Plays a timeline asset on its object ("eng.TimelinePlayer"). While it plays on an object
// active in the hierarchy it evaluates once per frame in its frame hook:
//  1. the new time is a time set since the last evaluation (a jump), else time + delta × speed
//     (the first evaluation after Play applies the current time without advancing);
//  2. the ends apply the extrapolation;
//  3. a clip is in while start ≤ t < end playing forward (speed ≥ 0), start < t ≤ end backward;
//  4. clips left get OnClipStopped, then clips entered OnClipStarted (track order, then clip
//     order), then every clip that is in, and each mixer after its track's clips, OnProcess; then
//     a played step (not a jump) notifies the markers it passed or reached;
//  5. a time set from inside one of these hooks re-targets the evaluation in progress: what was
//     still due for the abandoned time is not delivered and 2–4 run again for the new time, at
//     most 8 times in one evaluation (beyond that an error naming the object is logged once per
//     player and the time holds);
//  6. a time set outside an evaluation applies at the next one.
// Everything runs on double seconds in a fixed order with no random draws.
class TimelinePlayer : public Component {
public:
    // Scene data.
    AssetObject timeline;  // "timeline": {"asset": name}, an eng.Timeline
    // Build the graph when the component wakes (for a scene: after the whole scene is built and
    // before any first-frame hook).
    bool buildOnWake = true;
    // Play when the component wakes.
    bool playOnWake = false;
    TimelineExtrapolation extrapolation = TimelineExtrapolation::Hold;
    TimelineTimeSource timeSource = TimelineTimeSource::Scaled;
    // Negative plays backward.
    double speed = 1.0;
    std::vector<TimelineBinding> bindings;
    std::vector<TimelineReferenceEntry> references;

    TimelinePlayer();
    ~TimelinePlayer() override;

    // The asset of `timeline`, null when it holds none (or something else).
    std::shared_ptr<const Timeline> Asset() const;
    // Plays another asset from now on: an existing graph is destroyed first (DestroyGraph).
    void SetAsset(std::shared_ptr<const Timeline> asset);
    // The asset's duration in seconds (0 without an asset).
    double Duration() const;

    // Seconds. A set value reads back at once; its clip stops and starts come with the next
    // evaluation. No hook runs inside this call.
    double Time() const { return time_; }
    void SetTime(double seconds);

    // Builds the graph when it is not valid (nothing without an asset).
    void BuildGraph();
    // Destroys and builds again, so every track's mixer creation runs again and mute changes
    // apply; a playing or paused player goes on as it was, from the current time.
    void RebuildGraph();
    // Stops a playing or paused graph (StopGraph) and drops it. The time stays.
    void DestroyGraph();
    bool IsGraphValid() const { return graph_ != nullptr; }
    TimelineGraph* Graph() const { return graph_.get(); }

    // Builds the graph when it is not valid, then plays from the current time (a paused player
    // resumes).
    void Play();
    // Playing stops; the graph stays valid and keeps its time; the clips that were in get their
    // stop. A later Play enters them again.
    void StopGraph();
    // The clips that are in get their stop, the graph is destroyed, the time goes back to 0.
    void Stop();
    // Pause keeps the clips in and the time; Resume goes on from there.
    void Pause();
    void Resume();
    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsPaused() const { return state_ == State::Paused; }
    // Applies the current time once without advancing (building the graph when it is not
    // valid), whether or not the player plays.
    void Evaluate();
    // Whether the last evaluation's time came from a jump.
    bool LastEvaluationJumped() const { return lastJumped_; }
    // Whether a time was set that the next evaluation applies as a jump.
    bool HasPendingJump() const { return pendingJump_; }

    // Leaves out every track of that name for this player only (the shared asset is unchanged),
    // from the next build.
    void MuteTracks(const std::string& trackName);
    // The asset's tracks in order with this player's view of them.
    std::vector<TimelineOutputTrack> OutputTracks() const;
    // The display names of the clips that are in (none without a graph).
    std::vector<std::string> ClipsIn() const;

    // "time 2.31/10.00 speed +1 playing hold clips MainCityLoop": time and duration, the sign
    // of the speed, playing or stopped, the extrapolation and the clips that are in ("-" for
    // none).
    std::string Describe() const;

    // Registers the player, its enumerations and its tables' records.
    static void RegisterType(TypeRegistry& types);

protected:
    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    enum class State { Stopped, Playing, Paused };
    enum class PassEnd { Done, Retarget, Aborted };
    // One run of steps 2–4 for one time.
    struct Pass {
        double time;
        double previous;
        double delta;
        bool jumped;
        bool ending;   // None: the time left [0, duration]
        bool wrapped;  // Loop: the played step wrapped around
    };

    void RunEvaluation(double target, bool jumped, double delta);
    PassEnd DeliverPass(const std::shared_ptr<TimelineGraph>& graph, const Pass& pass,
                        bool mayRetarget, std::uint64_t epoch);
    template <typename After>
    PassEnd NotifyMarkers(const TimelineGraph& graph, const Pass& pass, const After& after);
    double ApplyEnds(double target, bool* leaves) const;
    // Runs OnGraphStopped on every behaviour of a graph that was playing or paused.
    void StopPlaying(const std::shared_ptr<TimelineGraph>& graph);
    void StopClipsIn(const std::shared_ptr<TimelineGraph>& graph);
    TimelineFrame FrameNow() const;
    // A hook set the time: the evaluation re-targets, or (past the limit) the time holds.
    bool TakeRetarget(bool mayRetarget, double heldTime);

    std::shared_ptr<TimelineGraph> graph_;
    std::set<std::string> mutedTracks_;
    State state_ = State::Stopped;
    double time_ = 0.0;
    double evaluatedTime_ = 0.0;
    bool pendingJump_ = false;
    bool freshPlay_ = false;
    bool lastJumped_ = false;
    bool evaluating_ = false;
    bool loggedRetargetLimit_ = false;
    // Rises whenever playing stops or the graph changes: a running evaluation then ends.
    std::uint64_t epoch_ = 0;
};

// The package builder's check of "eng.TimelinePlayer" components in scene and template data:
// refuses a binding that names no track of the player's timeline ("/bindings/0/track: ..."),
// with `asset` answering a data asset's JSON by address (null when there is none).
std::string CheckTimelinePlayerFields(
    const OrderedJson& fields, const std::function<const OrderedJson*(std::string_view)>& asset);

}  // namespace eng
