/*
 * Plays a timeline: it builds a TimelineGraph from the asset, moves the time and tells the
 * behaviours what happened. OnFrame and Evaluate both end in RunEvaluation, which fits the time to
 * the ends, has DeliverPass call the hooks and starts over when a hook sets the time. A hook may
 * stop, rebuild or re-target the player it runs under. So callers hold the graph by shared_ptr
 * while hooks run, and stopping or replacing the graph raises epoch_, by which an evaluation
 * notices that it is outdated.
 */
#include "engine/timeline/timeline_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

#include "engine/assets/field_io.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"
#include "engine/timeline/timeline_markers.h"

namespace eng {

namespace {

// Re-targets one evaluation may take; the next time set inside it holds.
constexpr int kMaxRetargets = 8;

// Behaviours are user code: an escaping exception is logged and the evaluation goes on.
template <typename F>
void Call(F&& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// The edge a clip owns follows the direction, so abutting clips are never in together: with clips
// 1 to 3 and 3 to 5, time 3 is in the second going forward and in the first going backward.
bool IsIn(const TimelineGraph::Clip& clip, double t, bool forward) {
    return forward ? (clip.Start() <= t && t < clip.End()) : (clip.Start() < t && t <= clip.End());
}

// Local time isn't clamped to the clip: one that starts at 1 and is stopped at time 3.5 is told
// 2.5, whatever its duration.
TimelineFrame ClipFrame(const TimelineFrame& base, const TimelineGraph::Clip& clip,
                        GameObject* bound, float weight) {
    TimelineFrame frame = base;
    frame.weight = weight;
    frame.localTime = base.time - clip.Start();
    frame.duration = clip.entry->duration;
    frame.bound = bound;
    return frame;
}

TimelineFrame MixerFrame(const TimelineFrame& base, const TimelineGraph& graph, GameObject* bound) {
    TimelineFrame frame = base;
    frame.weight = 1.f;
    frame.localTime = base.time;
    frame.duration = graph.Duration();
    frame.bound = bound;
    return frame;
}

// Every behaviour of a graph, clips before their track's mixer, with its own frame.
template <typename F>
void ForEachBehaviour(TimelineGraph& graph, const TimelineFrame& base, F&& visit) {
    for (auto& track : graph.Tracks()) {
        GameObject* bound = track.bound.Get();
        for (auto& clip : track.clips)
            visit(*clip.behaviour, ClipFrame(base, clip, bound, clip.in ? 1.f : 0.f));
        visit(*track.mixer, MixerFrame(base, graph, bound));
    }
}

const char* ExtrapolationName(TimelineExtrapolation e) {
    switch (e) {
        case TimelineExtrapolation::Hold:
            return "hold";
        case TimelineExtrapolation::Loop:
            return "loop";
        case TimelineExtrapolation::None:
            return "none";
    }
    return "?";
}

}  // namespace

TimelinePlayer::TimelinePlayer() = default;
TimelinePlayer::~TimelinePlayer() = default;

std::shared_ptr<const Timeline> TimelinePlayer::Asset() const {
    return timeline.As<Timeline>();
}

void TimelinePlayer::SetAsset(std::shared_ptr<const Timeline> asset) {
    // The old graph goes first, so its stop hooks still see the old asset through the player. The
    // time is kept.
    DestroyGraph();
    timeline = AssetObject();
    if (asset) {
        timeline.value = asset;
        timeline.type = &typeid(Timeline);
        timeline.kind = "data";
    }
}

double TimelinePlayer::Duration() const {
    auto asset = Asset();
    return asset ? asset->Duration() : 0.0;
}

// Stores the time as given; ApplyEnds fits it to the duration in the evaluation that applies it.
// Inside an evaluation the flag makes the running pass start over.
void TimelinePlayer::SetTime(double seconds) {
    time_ = seconds;
    pendingJump_ = true;
}

void TimelinePlayer::BuildGraph() {
    if (graph_)
        return;
    auto asset = Asset();
    if (!asset)
        return;
    TimelineGraph::Setup setup;
    setup.mutedTracks.assign(mutedTracks_.begin(), mutedTracks_.end());
    // The callbacks live in the graph, which a shared_ptr can keep past the player's end, so they
    // hold a Ref and answer null once it is gone. Lists are searched at each call and the first
    // matching name wins.
    const Ref<TimelinePlayer> self(this);
    setup.bind = [self](const std::string& track) -> GameObject* {
        const TimelinePlayer* player = self.Get();
        if (player == nullptr)
            return nullptr;
        for (const auto& binding : player->bindings)
            if (binding.track == track)
                return binding.object.Get();
        return nullptr;
    };
    setup.reference = [self](const std::string& name) -> WorldItem* {
        const TimelinePlayer* player = self.Get();
        if (player == nullptr)
            return nullptr;
        for (const auto& entry : player->references) {
            if (entry.name != name)
                continue;
            // The component is preferred over the object. An entry with neither gives null without
            // trying a later one of the same name.
            if (Component* component = entry.component.Get())
                return component;
            return entry.object.Get();
        }
        return nullptr;
    };
    auto graph = std::make_shared<TimelineGraph>(asset, &GetObject(), this, std::move(setup));
    // A track or clip type may have built a graph meanwhile (through this player): keep that.
    if (graph_)
        return;
    graph_ = std::move(graph);
    state_ = State::Stopped;
    ++epoch_;
}

void TimelinePlayer::RebuildGraph() {
    // Read before DestroyGraph resets it to Stopped. A paused player is played and then paused
    // again, so the new behaviours get their started, played and paused hooks in that order.
    const State was = state_;
    DestroyGraph();
    BuildGraph();
    if (was != State::Stopped) {
        Play();
        if (was == State::Paused)
            Pause();
    }
}

void TimelinePlayer::DestroyGraph() {
    if (!graph_)
        return;
    // The hooks run while the player still has the graph. An evaluation this was called from holds
    // its own reference, so the behaviour being called isn't deleted under it.
    StopGraph();
    graph_.reset();
    state_ = State::Stopped;
    ++epoch_;
}

void TimelinePlayer::Play() {
    if (state_ == State::Playing)
        return;
    if (state_ == State::Paused) {
        Resume();
        return;
    }
    BuildGraph();
    if (!graph_)
        return;
    const auto graph = graph_;
    // A hook below may stop or rebuild the graph, which raises epoch_; the remaining behaviours
    // then hear nothing more from this call.
    const std::uint64_t epoch = epoch_;
    state_ = State::Playing;
    // The first frame evaluates the starting time without advancing: from time 2 with frames of
    // 0.02 s at speed 1, the evaluations are at 2.00 and then 2.02.
    freshPlay_ = true;
    evaluatedTime_ = time_;
    const TimelineFrame base = FrameNow();
    ForEachBehaviour(*graph, base, [&](TimelineBehaviour& b, const TimelineFrame& f) {
        if (epoch_ == epoch)
            Call([&] { b.OnGraphStarted(f); });
    });
    // A second walk, so every behaviour is told of the start before one is told of the play. Pause
    // leaves epoch_ alone, hence the extra state check: a hook that pauses ends this walk.
    ForEachBehaviour(*graph, base, [&](TimelineBehaviour& b, const TimelineFrame& f) {
        if (epoch_ == epoch && state_ == State::Playing)
            Call([&] { b.OnPlayed(f); });
    });
}

void TimelinePlayer::StopGraph() {
    if (!graph_)
        return;
    const auto graph = graph_;
    const bool wasPlaying = state_ != State::Stopped;
    // State and epoch change before the hooks, so a hook that calls StopGraph again finds the
    // player stopped and OnGraphStopped isn't sent twice.
    state_ = State::Stopped;
    freshPlay_ = false;
    ++epoch_;
    // Done even when nothing was playing, since Evaluate on a stopped player can leave clips in.
    StopClipsIn(graph);
    if (wasPlaying)
        StopPlaying(graph);
}

void TimelinePlayer::Stop() {
    // First, so the stop hooks see the time that was reached. The reset after it also discards a
    // time set by one of them.
    DestroyGraph();
    time_ = 0.0;
    evaluatedTime_ = 0.0;
    pendingJump_ = false;
}

void TimelinePlayer::Pause() {
    if (state_ != State::Playing || !graph_)
        return;
    const auto graph = graph_;
    // epoch_ stays the same: a pause from inside an evaluation lets that evaluation finish, and
    // clips that are in stay in.
    state_ = State::Paused;
    ForEachBehaviour(*graph, FrameNow(), [&](TimelineBehaviour& b, const TimelineFrame& f) {
        Call([&] { b.OnPaused(f); });
    });
}

void TimelinePlayer::Resume() {
    if (state_ != State::Paused || !graph_)
        return;
    const auto graph = graph_;
    state_ = State::Playing;
    ForEachBehaviour(*graph, FrameNow(), [&](TimelineBehaviour& b, const TimelineFrame& f) {
        Call([&] { b.OnPlayed(f); });
    });
}

void TimelinePlayer::Evaluate() {
    if (evaluating_)
        return;  // the evaluation in progress applies the time
    BuildGraph();
    if (!graph_)
        return;
    // With a delta of 0 no marker is called. A stopped player isn't set playing by this, although
    // its clips are started and processed.
    RunEvaluation(time_, pendingJump_, 0.0);
}

void TimelinePlayer::MuteTracks(const std::string& trackName) {
    // Read when a graph is built, so an existing graph keeps its tracks until it is rebuilt.
    mutedTracks_.insert(trackName);
}

std::vector<TimelineOutputTrack> TimelinePlayer::OutputTracks() const {
    std::vector<TimelineOutputTrack> out;
    if (auto asset = Asset())
        for (const auto& track : asset->tracks)
            out.push_back({track->name, track->muted || mutedTracks_.contains(track->name)});
    return out;
}

std::vector<std::string> TimelinePlayer::ClipsIn() const {
    return graph_ ? graph_->ClipsIn() : std::vector<std::string>{};
}

std::string TimelinePlayer::Describe() const {
    const char* sign = speed > 0.0 ? "+1" : speed < 0.0 ? "-1" : "0";
    std::string clips;
    for (const auto& name : ClipsIn())
        clips += (clips.empty() ? "" : ", ") + name;
    return fmt::format("time {:.2f}/{:.2f} speed {} {} {} clips {}", time_, Duration(), sign,
                       IsPlaying() ? "playing" : "stopped", ExtrapolationName(extrapolation),
                       clips.empty() ? "-" : clips);
}

void TimelinePlayer::OnWake() {
    if (buildOnWake)
        BuildGraph();
    if (playOnWake)
        Play();
}

void TimelinePlayer::OnFrame() {
    if (state_ != State::Playing || !graph_ || evaluating_)
        return;
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        return;
    const double dt = timeSource == TimelineTimeSource::Scaled
                          ? engine->Clock().DeltaTime()
                          : engine->Clock().UnscaledDeltaTime();
    // A pending jump or a fresh start uses up the frame: its time is evaluated as it stands and dt
    // is dropped. After SetTime(5), with frames of 0.02 s at speed -2, this frame evaluates 5.00
    // and the next 4.96.
    if (pendingJump_)
        RunEvaluation(time_, true, 0.0);
    else if (freshPlay_)
        RunEvaluation(time_, false, 0.0);
    else
        RunEvaluation(time_ + dt * speed, false, dt * speed);
}

void TimelinePlayer::OnDestroyed() {
    // The object is going: its behaviours are dropped without hooks.
    graph_.reset();
    state_ = State::Stopped;
    // Makes an evaluation still on the stack quit after its current hook.
    ++epoch_;
}

TimelineFrame TimelinePlayer::FrameNow() const {
    TimelineFrame frame;
    frame.graph = graph_.get();
    frame.time = time_;
    frame.previousTime = evaluatedTime_;
    return frame;
}

// Fits a target time to the timeline and reports, under None, that it went past an end. leaves is
// written only when true, so the caller has to start it at false.
double TimelinePlayer::ApplyEnds(double target, bool* leaves) const {
    const double duration = Duration();
    switch (extrapolation) {
        case TimelineExtrapolation::Hold:
            return std::clamp(target, 0.0, std::max(duration, 0.0));
        case TimelineExtrapolation::Loop:
            if (duration <= 0.0)
                return 0.0;
            // The duration itself counts as the next lap's 0. With a duration of 4, 4.5 becomes
            // 0.5 and 4 becomes 0; fmod keeps the sign, so -0.5 stays -0.5 until the added
            // duration makes it 3.5.
            if (target >= duration || target < 0.0) {
                double t = std::fmod(target, duration);
                return t < 0.0 ? t + duration : t;
            }
            return target;
        case TimelineExtrapolation::None:
            // Strictly past the end: with a duration of 4, a step to exactly 4 is an ordinary
            // evaluation, and the step beyond it ends playing.
            if (target > duration) {
                *leaves = true;
                return std::max(duration, 0.0);
            }
            if (target < 0.0) {
                *leaves = true;
                return 0.0;
            }
            return target;
    }
    return target;
}

void TimelinePlayer::StopClipsIn(const std::shared_ptr<TimelineGraph>& graph) {
    TimelineFrame base = FrameNow();
    base.graph = graph.get();
    for (auto& track : graph->Tracks()) {
        for (auto& clip : track.clips) {
            if (!clip.in)
                continue;
            // Cleared before the hook, so a nested stop passes over this clip and OnClipStopped
            // comes once.
            clip.in = false;
            const TimelineFrame frame = ClipFrame(base, clip, track.bound.Get(), 0.f);
            Call([&] { clip.behaviour->OnClipStopped(frame); });
        }
    }
}

void TimelinePlayer::StopPlaying(const std::shared_ptr<TimelineGraph>& graph) {
    TimelineFrame base = FrameNow();
    // By now a hook may have dropped or replaced graph_, so the frame is pointed at the graph
    // being stopped.
    base.graph = graph.get();
    ForEachBehaviour(*graph, base, [&](TimelineBehaviour& b, const TimelineFrame& f) {
        Call([&] { b.OnGraphStopped(f); });
    });
}

// Decides whether a time set by a hook restarts the evaluation. Once the limit is used up the
// request is dropped and time_ goes back to the pass's time, which keeps hooks that set the time
// on every call from looping forever.
bool TimelinePlayer::TakeRetarget(bool mayRetarget, double heldTime) {
    if (mayRetarget)
        return true;
    if (!loggedRetargetLimit_) {
        loggedRetargetLimit_ = true;
        LogError(fmt::format(
            "timeline: the player on \"{}\" set its time more than {} times in one evaluation; "
            "the time holds at {:.3f}",
            GetObject().Name(), kMaxRetargets, heldTime));
    }
    pendingJump_ = false;
    time_ = heldTime;
    return false;
}

// Evaluates the target in one or more passes. If a hook sets the time to 7 during a pass at 2, the
// next pass has previous time 2, target 7 and delta 0, and counts as a jump.
void TimelinePlayer::RunEvaluation(double target, bool jumped, double delta) {
    if (!graph_)
        return;
    const auto graph = graph_;
    const std::uint64_t epoch = epoch_;
    evaluating_ = true;
    freshPlay_ = false;
    pendingJump_ = false;
    double previous = evaluatedTime_;
    int retargets = 0;
    for (;;) {
        bool leaves = false;
        const double t = ApplyEnds(target, &leaves);
        // A played step that left [0, duration] under Loop wrapped around.
        const bool wrapped = !jumped && extrapolation == TimelineExtrapolation::Loop && t != target;
        // Set before the hooks so that they read the new time; a hook's SetTime overwrites it,
        // which is why the restart below takes its target from time_.
        time_ = t;
        lastJumped_ = jumped;
        const Pass pass{t, previous, delta, jumped, leaves, wrapped};
        const PassEnd end = DeliverPass(graph, pass, retargets < kMaxRetargets, epoch);
        if (end == PassEnd::Aborted)
            break;
        if (end == PassEnd::Retarget) {
            ++retargets;
            previous = t;
            target = time_;
            pendingJump_ = false;
            jumped = true;
            delta = 0.0;
            continue;
        }
        if (leaves) {
            // None: past an end the player stops and its graph goes.
            const bool wasPlaying = state_ != State::Stopped;
            state_ = State::Stopped;
            freshPlay_ = false;
            ++epoch_;
            if (wasPlaying)
                StopPlaying(graph);
            // A stop hook may have rebuilt the graph; the new one is kept.
            if (graph_ == graph)
                graph_.reset();
        }
        break;
    }
    // Taken from time_ and not from the last pass: after an abort through Stop it is 0.
    evaluatedTime_ = time_;
    evaluating_ = false;
}

// Runs one pass in a fixed order: stops on every track, then starts, then track by track the
// clips' processing and the mixer's, and markers last. A retarget or an abort leaves the rest of
// the pass undone.
TimelinePlayer::PassEnd TimelinePlayer::DeliverPass(const std::shared_ptr<TimelineGraph>& graph,
                                                    const Pass& pass, bool mayRetarget,
                                                    std::uint64_t epoch) {
    // From speed and not delta, since a jump has no delta but still needs a side for the clip
    // edges.
    const bool forward = speed >= 0.0;
    const double t = pass.time;
    const bool ending = pass.ending;
    TimelineFrame base;
    base.graph = graph.get();
    base.time = t;
    base.previousTime = pass.previous;
    base.delta = pass.delta;
    base.jumped = pass.jumped;
    bool canRetarget = mayRetarget;
    // After each hook: the graph may be gone or stopped, or the hook may have set the time.
    auto after = [&]() -> std::optional<PassEnd> {
        if (graph_ != graph || epoch_ != epoch)
            return PassEnd::Aborted;
        if (pendingJump_) {
            if (TakeRetarget(canRetarget, t))
                return PassEnd::Retarget;
            canRetarget = false;
        }
        return std::nullopt;
    };

    for (auto& track : graph->Tracks()) {
        GameObject* bound = track.bound.Get();
        for (auto& clip : track.clips) {
            // An ending pass takes every clip out, whatever IsIn says of t. Otherwise a clip that
            // is in both before and after the step is left alone, also across a loop's wrap.
            if (!clip.in || (!ending && IsIn(clip, t, forward)))
                continue;
            clip.in = false;
            const TimelineFrame frame = ClipFrame(base, clip, bound, 0.f);
            Call([&] { clip.behaviour->OnClipStopped(frame); });
            if (auto end = after())
                return *end;
        }
    }
    // Nothing starts or processes past an end, but the last step's markers are still due: with a
    // duration of 4, a step from 3.9 to 4.1 is cut to 4 and calls a marker at 4.
    if (ending)
        return NotifyMarkers(*graph, pass, after);
    for (auto& track : graph->Tracks()) {
        GameObject* bound = track.bound.Get();
        for (auto& clip : track.clips) {
            if (clip.in || !IsIn(clip, t, forward))
                continue;
            // Set before the hook: should it cut the pass short, the next pass knows the clip is
            // in and can stop it.
            clip.in = true;
            const TimelineFrame frame = ClipFrame(base, clip, bound, 1.f);
            Call([&] { clip.behaviour->OnClipStarted(frame); });
            if (auto end = after())
                return *end;
        }
    }
    for (auto& track : graph->Tracks()) {
        GameObject* bound = track.bound.Get();
        for (std::size_t i = 0; i < track.clips.size(); ++i) {
            auto& clip = track.clips[i];
            // Clips that are out get an entry too, with weight 0 and a local time that may be
            // negative or beyond their duration, so a position in inputs matches the clip's place
            // in the track.
            track.inputs[i] = {clip.in ? 1.f : 0.f, t - clip.Start(), clip.entry->duration,
                               clip.entry->data.get(), clip.behaviour.get()};
            if (!clip.in)
                continue;
            const TimelineFrame frame = ClipFrame(base, clip, bound, 1.f);
            Call([&] { clip.behaviour->OnProcess(frame); });
            if (auto end = after())
                return *end;
        }
        TimelineFrame frame = MixerFrame(base, *graph, bound);
        frame.inputs = track.inputs;
        Call([&] { track.mixer->OnProcess(frame); });
        if (auto end = after())
            return *end;
    }
    return NotifyMarkers(*graph, pass, after);
}

template <typename After>
TimelinePlayer::PassEnd TimelinePlayer::NotifyMarkers(const TimelineGraph& graph, const Pass& pass,
                                                      const After& after) {
    if (pass.jumped || pass.delta == 0.0 || !graph.HasMarkers())
        return PassEnd::Done;
    const bool forward = pass.delta > 0.0;
    const double duration = graph.Duration();
    // The played pieces in playing order: (from, to] forward, [to, from) backward.
    struct Piece {
        double lo, hi;
        bool loOpen, hiOpen;
    };
    std::array<Piece, 2> pieces{};
    std::size_t pieceCount = 1;
    if (forward) {
        // A wrap is cut at the seam and both ends belong to it. With a duration of 4, a step from
        // 3.5 to 0.5 covers (3.5, 4] and then [0, 0.5], so markers at 4 and at 0 are both called.
        if (pass.wrapped) {
            pieces = {{{pass.previous, duration, true, false}, {0.0, pass.time, false, false}}};
            pieceCount = 2;
        } else {
            pieces[0] = {pass.previous, pass.time, true, false};
        }
    } else {
        // Mirrored: from 0.5 back to 3.5 with a duration of 4, the pieces are [0, 0.5) and then
        // [3.5, 4].
        if (pass.wrapped) {
            pieces = {{{0.0, pass.previous, false, true}, {pass.time, duration, false, false}}};
            pieceCount = 2;
        } else {
            pieces[0] = {pass.time, pass.previous, false, true};
        }
    }
    std::vector<const TimelineMarker*> due;
    for (std::size_t p = 0; p < pieceCount; ++p) {
        const Piece& piece = pieces[p];
        const std::size_t first = due.size();
        for (const auto& track : graph.Tracks()) {
            const auto* markers = track.track->Markers();
            if (markers == nullptr)
                continue;
            for (const auto& marker : *markers) {
                const bool aboveLo =
                    piece.loOpen ? marker.time > piece.lo : marker.time >= piece.lo;
                const bool belowHi =
                    piece.hiOpen ? marker.time < piece.hi : marker.time <= piece.hi;
                if (aboveLo && belowHi)
                    due.push_back(&marker);
            }
        }
        // Sorts just this piece's share, so at a forward wrap a marker at 3.8 stays ahead of one
        // at 0.2. Being stable, it keeps track order for equal times.
        std::stable_sort(due.begin() + static_cast<std::ptrdiff_t>(first), due.end(),
                         [forward](const TimelineMarker* a, const TimelineMarker* b) {
                             return forward ? a->time < b->time : a->time > b->time;
                         });
    }
    if (due.empty())
        return PassEnd::Done;
    const auto receivers = GetObject().GetComponents<TimelineMarkerReceiver>();
    for (const TimelineMarker* marker : due) {
        for (TimelineMarkerReceiver* receiver : receivers) {
            auto* component = dynamic_cast<Component*>(receiver);
            // The list was taken before the calls, so an earlier receiver may have marked this one
            // for destruction.
            if (component != nullptr && component->IsPendingDestroy())
                continue;
            Call([&] { receiver->OnTimelineMarker(*this, *marker); });
            // A retarget drops the markers still due, as the next pass is a jump: if the marker at
            // 1 sets the time, one at 2 from the same step isn't called.
            if (auto end = after())
                return *end;
        }
    }
    return PassEnd::Done;
}

void TimelinePlayer::RegisterType(TypeRegistry& types) {
    if (types.Of<TimelinePlayer>() != nullptr)
        return;
    const TypeInfo& asset = RegisterAssetObjectType(types);
    const TypeInfo& wrap = types.RegisterEnum<TimelineExtrapolation>(
        "eng.TimelineExtrapolation", {{"Hold", 0}, {"Loop", 1}, {"None", 2}});
    const TypeInfo& source = types.RegisterEnum<TimelineTimeSource>(
        "eng.TimelineTimeSource", {{"Scaled", 0}, {"Unscaled", 1}});
    const TypeInfo& binding = types.Register<TimelineBinding>("eng.TimelineBinding")
                                  .Field("track", &TimelineBinding::track, FieldKind::String)
                                  .Field("object", &TimelineBinding::object, FieldKind::ObjectRef);
    const TypeInfo& bindingList = RegisterListType<TimelineBinding>(
        types, "eng.TimelineBindingList", FieldKind::Struct, &binding);
    const TypeInfo& entry =
        types.Register<TimelineReferenceEntry>("eng.TimelineReferenceEntry")
            .Field("name", &TimelineReferenceEntry::name, FieldKind::String)
            .Field("object", &TimelineReferenceEntry::object, FieldKind::ObjectRef)
            .Field("component", &TimelineReferenceEntry::component, FieldKind::ComponentRef);
    const TypeInfo& entryList = RegisterListType<TimelineReferenceEntry>(
        types, "eng.TimelineReferenceList", FieldKind::Struct, &entry);
    // Comes last because the fields refer to the TypeInfo of the types registered above. The time
    // field is bound to time_ itself, so writing it marks no jump; Play starts from it.
    types.Register<TimelinePlayer>("eng.TimelinePlayer")
        .Field("timeline", &TimelinePlayer::timeline, FieldKind::Custom, &asset)
        .Field("buildOnWake", &TimelinePlayer::buildOnWake, FieldKind::Bool)
        .Field("playOnWake", &TimelinePlayer::playOnWake, FieldKind::Bool)
        .Field("extrapolation", &TimelinePlayer::extrapolation, FieldKind::Enum, &wrap)
        .Field("timeSource", &TimelinePlayer::timeSource, FieldKind::Enum, &source)
        .Field("speed", &TimelinePlayer::speed, FieldKind::Double)
        .Field("time", &TimelinePlayer::time_, FieldKind::Double)
        .Field("bindings", &TimelinePlayer::bindings, FieldKind::List, &bindingList)
        .Field("references", &TimelinePlayer::references, FieldKind::List, &entryList);
}

// Checks in the raw JSON that each binding names a track of the player's timeline, and returns the
// first mismatch or an empty string. With tracks Hero and Door, a first binding to Camera gives a
// message that starts with /bindings/0/track.
std::string CheckTimelinePlayerFields(
    const OrderedJson& fields, const std::function<const OrderedJson*(std::string_view)>& asset) {
    auto bindings = fields.find("bindings");
    if (bindings == fields.end() || !bindings->is_array() || bindings->empty())
        return "";
    std::string name;
    std::vector<std::string> tracks;
    bool isTimeline = false;
    if (auto ref = fields.find("timeline"); ref != fields.end() && ref->is_object() &&
                                            ref->contains("asset") && (*ref)["asset"].is_string()) {
        name = (*ref)["asset"].get<std::string>();
        // Without a lookup function, or with an asset of another type, isTimeline stays false and
        // the first binding that has a track name is refused.
        const OrderedJson* json = asset ? asset(name) : nullptr;
        if (json != nullptr && json->is_object() && json->value("type", "") == "eng.Timeline") {
            isTimeline = true;
            const auto f = json->find("fields");
            if (f != json->end() && f->is_object() && f->contains("tracks") &&
                (*f)["tracks"].is_array())
                for (const auto& track : (*f)["tracks"])
                    if (track.is_object() && track.contains("name") && track["name"].is_string())
                        tracks.push_back(track["name"].get<std::string>());
        }
    }
    for (std::size_t i = 0; i < bindings->size(); ++i) {
        const auto& binding = (*bindings)[i];
        if (!binding.is_object() || !binding.contains("track") || !binding["track"].is_string())
            continue;  // the field reader names what is wrong with it
        const std::string track = binding["track"].get<std::string>();
        if (!isTimeline)
            return fmt::format("/bindings/{}/track: the player has no timeline with a track \"{}\"",
                               i, track);
        if (std::find(tracks.begin(), tracks.end(), track) == tracks.end())
            return fmt::format("/bindings/{}/track: no track \"{}\" in timeline \"{}\"", i, track,
                               name);
    }
    return "";
}

}  // namespace eng
