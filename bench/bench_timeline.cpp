// The timeline player and the camera brain against hand-written loops doing the same work on
// plain values: each benchmark times our path and then, in the same process, the plain work for
// as many iterations, and reports `raw_ns` (per iteration) and `ratio` (ours ÷ plain).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"
#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControlTimelineHolder.h"
#include "Hotfix/Timeline/CombatCameraContrl/register_combat_camera_types.h"
#include "bench/bench_support.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/follow_camera.h"
#include "engine/camera/gradient_noise.h"
#include "engine/camera/virtual_camera_system.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/timeline/register_timeline_types.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_behaviour.h"
#include "engine/timeline/timeline_graph.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/transform_track.h"
#include "engine/ui/camera.h"

namespace {

using bench::PerIterationNs;
using bench::ReportRaw;
using bench::TempFolder;

using Clock = std::chrono::steady_clock;
// The step of every frame on both sides, so the engine path and the plain loop advance through the
// same times.
constexpr double kDt = 1.0 / 70.0;

// The shared bench engine with the timeline types registered.
struct BenchEngine : bench::BenchEngine {
    // The base constructor runs first and creates the engine, so its type registry exists by the
    // time the timeline types are added.
    BenchEngine() : bench::BenchEngine(kDt) { eng::RegisterTimelineTypes(engine->Types()); }
};

// The hooks both sides call: out of line, so neither side can drop them.
long g_calls = 0;
[[gnu::noinline]] void Hook() {
    benchmark::DoNotOptimize(++g_calls);
}

// The player's frame hook, called directly so the frame's other phases stay out of the figure.
class BenchPlayer : public eng::TimelinePlayer {
public:
    void Tick() { OnFrame(); }
};

// Stage clips whose hooks call Hook(); a looping one jumps back to its start when it stops.
class StageClip : public eng::TimelineClip {
public:
    // Set from the "loop" entry of a clip's "data" in the JSON, through the field registered in
    // RegisterStages. Clips without it keep false.
    bool loop = false;
    std::unique_ptr<eng::TimelineBehaviour> CreateBehaviour(
        const eng::TimelineClipBuild& build) const override;
};
class StageBehaviour : public eng::TimelineBehaviour {
public:
    // The player pointer is borrowed, not owned, and is used again when the clip stops.
    StageBehaviour(bool loop, double start, eng::TimelinePlayer* player)
        : loop_(loop), start_(start), player_(player) {}
    void OnClipStarted(const eng::TimelineFrame&) override { Hook(); }
    void OnClipStopped(const eng::TimelineFrame&) override {
        Hook();
        // Moves the player's time from inside its own stop hook, while the frame is still being
        // evaluated. LoopBackJump exists to measure this path.
        if (loop_)
            player_->SetTime(start_);
    }
    void OnProcess(const eng::TimelineFrame&) override { Hook(); }

private:
    bool loop_;
    double start_;
    eng::TimelinePlayer* player_;
};
std::unique_ptr<eng::TimelineBehaviour> StageClip::CreateBehaviour(
    const eng::TimelineClipBuild& build) const {
    // Start and player come from the build data, so one shared clip can serve several players,
    // each with behaviours that jump their own player.
    return std::make_unique<StageBehaviour>(loop, build.start, build.graph.Player());
}
class StageTrack : public eng::TimelineTrack {
public:
    // The JSON names a type for the track only, and its clips carry none; this ties them to
    // StageClip.
    const std::type_info& ClipType() const override { return typeid(StageClip); }
};

// Must run before Read parses a timeline that uses "Bench.StageTrack", since the names given here
// are the ones the JSON refers to.
void RegisterStages(eng::TypeRegistry& types) {
    eng::RegisterTimelineClip<StageClip>(types, "Bench.StageClip")
        .Field("loop", &StageClip::loop, eng::FieldKind::Bool);
    eng::RegisterTimelineTrack<StageTrack>(types, "Bench.StageTrack");
}

// ReadTimelineFields reports a problem as text and success as an empty string. Throwing here stops
// a benchmark from timing a timeline that was only partly read.
std::shared_ptr<const eng::Timeline> Read(eng::Engine& engine, const std::string& json) {
    auto timeline = std::make_shared<eng::Timeline>();
    const auto error =
        eng::ReadTimelineFields(engine.Types(), eng::OrderedJson::parse(json), timeline.get());
    if (!error.empty())
        throw std::runtime_error(error);
    return timeline;
}

// The world owns the object and its component, so the returned reference must not be used after
// the engine is gone. The end behaviour and the asset are set before Play, so playback starts with
// both in place.
BenchPlayer& MakePlayer(eng::Engine& engine, std::shared_ptr<const eng::Timeline> timeline,
                        eng::TimelineExtrapolation ends) {
    auto& object = engine.World().CreateObject("Director");
    auto& player = object.AddComponent<BenchPlayer>();
    player.extrapolation = ends;
    player.SetAsset(std::move(timeline));
    player.Play();
    return player;
}

// ---- 1. A camera timeline's frame: four stages and six time windows ------------------------

struct Interval {
    // The plain loops read a stage as half-open, start included and end excluded, while
    // TestWindows includes both ends of a window.
    double start, end;
};
// Neighbours share a boundary, and at exactly 4.5 only the second stage is active. Between 25 and
// 29 none is, so those frames call no process hook.
constexpr std::array<Interval, 4> kStages = {{{0, 4.5}, {4.5, 20}, {20, 25}, {29, 40}}};
constexpr std::array<Interval, 6> kWindows = {
    {{3.0, 3.1}, {4.0, 4.1}, {21.5, 21.6}, {29.0, 29.1}, {30.5, 30.6}, {2.0, 2.1}}};

// What a holder's frame step does: tests the player's time against its windows.
void TestWindows(double t) {
    // All windows are tested on every call, so their order does not matter. A window 0.1 s wide
    // spans about seven steps of 1/70 s, and each frame inside it calls the hook again.
    for (const auto& w : kWindows)
        if (t >= w.start && t <= w.end)
            Hook();
}

void CameraTimelineFrame(benchmark::State& state) {
    BenchEngine b;
    RegisterStages(b.engine->Types());
    std::string clips;
    // Turns each interval into a clip with a duration instead of an end: {4.5, 20} becomes start
    // 4.5 and duration 15.5. The separator is empty for the first clip only, which keeps the list
    // valid JSON.
    for (const auto& s : kStages)
        clips += fmt::format(R"({}{{"start": {}, "duration": {}}})", clips.empty() ? "" : ", ",
                             s.start, s.end - s.start);
    auto& player = MakePlayer(
        *b.engine,
        Read(
            *b.engine,
            R"({"duration": 40, "tracks": [{"type": "Bench.StageTrack", "name": "Camera", "clips": [)" +
                clips + "]}]}"),
        eng::TimelineExtrapolation::Loop);
    // Written with its namespace because plain Clock is the steady clock in this file. This one is
    // the engine's frame clock.
    eng::Clock& clock = b.engine->Clock();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // Opens a frame by hand in place of a full engine step, so only the player and the window
        // tests are timed.
        clock.BeginFrame(kDt, kDt);
        player.Tick();
        TestWindows(player.Time());
    }
    // Read right after the loop, before the plain side is set up or run.
    const double ours = PerIterationNs(t0, state);
    // The plain side: the same intervals and windows, the same hooks.
    double t = 0.0;
    // All false, so the first plain step also makes the start call of the first stage.
    std::array<bool, 4> in{};
    ReportRaw(state, ours, [&] {
        // Subtracting the length keeps the overshoot: 40.01 goes on at 0.01, as looping playback
        // would, where a reset to 0 would lose a little time on each round.
        t += kDt;
        if (t >= 40.0)
            t -= 40.0;
        // Stops come before starts, in a pass of their own. A step across 4.5 therefore makes
        // three calls: the first stage stops, the second starts, and the second is processed.
        for (std::size_t i = 0; i < in.size(); ++i)
            if (in[i] && !(kStages[i].start <= t && t < kStages[i].end)) {
                in[i] = false;
                Hook();
            }
        for (std::size_t i = 0; i < in.size(); ++i)
            if (!in[i] && kStages[i].start <= t && t < kStages[i].end) {
                in[i] = true;
                Hook();
            }
        for (std::size_t i = 0; i < in.size(); ++i)
            if (in[i])
                Hook();
        TestWindows(t);
    });
}
BENCHMARK(CameraTimelineFrame);

// The same frame on the shipped splash camera timeline: the match's own stage track and holder
// (in the splash mode, its time windows), against the same plain loop.
class BenchCameraHolder : public Marrowfen::Quillory::CombatCameraControlTimelineHolder {
public:
    // Opens the holder's frame hook to the benchmark, as BenchPlayer does for the player.
    void Tick() { OnFrame(); }

protected:
    // This and the two overrides below give fixed answers, so the holder can run in the splash
    // mode with no match or scene switch behind it.
    Marrowfen::Quillory::GamePlayStateType CurrentMode() const override {
        return Marrowfen::Quillory::GamePlayStateType::Combat;
    }
    bool SceneSwitchFinished() const override { return true; }
    int LocalFactor() const override { return 1; }
};

void CombatCameraTimelineFrame(benchmark::State& state) {
    BenchEngine b;
    Marrowfen::Quillory::RegisterCombatCameraTypes(b.engine->Types());
    std::ifstream in(std::string(FERROWICK_SOURCE_DIR) +
                     "/content/Bundles/Timelines/CombatCamera_Splash.asset.json");
    std::stringstream text;
    text << in.rdbuf();
    auto timeline = std::make_shared<eng::Timeline>();
    // The asset file wraps the timeline, and only its "fields" member is handed to the reader.
    const auto error = eng::ReadTimelineFields(
        b.engine->Types(), eng::OrderedJson::parse(text.str())["fields"], timeline.get());
    if (!error.empty())
        throw std::runtime_error(error);
    auto& object = b.engine->World().CreateObject("CameraTimeline_P");
    auto& player = object.AddComponent<BenchPlayer>();
    auto& holder = object.AddComponent<BenchCameraHolder>();
    player.SetAsset(timeline);
    // The player is not started here as MakePlayer would do. The graph is built now and the
    // holder's first tick starts playback, which keeps both out of the timed loop.
    player.BuildGraph();
    holder.isInited = true;
    holder.mHasStart = true;  // the fight start asks for a match controller
    holder.Tick();            // plays
    eng::Clock& clock = b.engine->Clock();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        clock.BeginFrame(kDt, kDt);
        // The player goes first, so the holder tests its windows against the time of this frame
        // and not of the one before.
        player.Tick();
        holder.Tick();
    }
    const double ours = PerIterationNs(t0, state);
    benchmark::DoNotOptimize(player.Time());
    // The plain side walks kStages and kWindows over 40 seconds, not the asset itself. If the
    // shipped timeline changes its stages, windows or length, those tables must follow or the
    // ratio compares different work.
    double t = 0.0;
    std::array<bool, 4> inStage{};
    ReportRaw(state, ours, [&] {
        t += kDt;
        if (t >= 40.0)
            t -= 40.0;
        for (std::size_t i = 0; i < inStage.size(); ++i)
            if (inStage[i] && !(kStages[i].start <= t && t < kStages[i].end)) {
                inStage[i] = false;
                Hook();
            }
        // Separate from the stop pass above, so a step across a shared boundary ends the old stage
        // before the new one begins.
        for (std::size_t i = 0; i < inStage.size(); ++i)
            if (!inStage[i] && kStages[i].start <= t && t < kStages[i].end) {
                inStage[i] = true;
                Hook();
            }
        for (std::size_t i = 0; i < inStage.size(); ++i)
            if (inStage[i])
                Hook();
        TestWindows(t);
    });
}
BENCHMARK(CombatCameraTimelineFrame);

// ---- 2. A loop-back jump: stop, re-targeted evaluation, start ------------------------------

void LoopBackJump(benchmark::State& state) {
    BenchEngine b;
    // About 0.0071 s against a step of about 0.0143 s. A frame that starts at 5.0 reaches about
    // 5.0143, past the clip's end at about 5.0071.
    RegisterStages(b.engine->Types());
    // Shorter than a frame: every evaluation leaves it and jumps back to its start.
    const double length = kDt / 2.0;
    // The doubled braces are fmt's escape for literal ones, and the single pair takes the length.
    // Hold never comes into play, since the jumps keep the time near 5 and far from the end at 40.
    auto& player = MakePlayer(
        *b.engine,
        Read(*b.engine, fmt::format(R"({{"duration": 40, "tracks": [{{"type": "Bench.StageTrack",
          "name": "Camera", "clips": [{{"start": 5, "duration": {}, "data": {{"loop": true}}}}]}}]}})",
                                    length)),
        eng::TimelineExtrapolation::Hold);
    eng::Clock& clock = b.engine->Clock();
    // Moves to the clip and takes one frame untimed, so the first entry into the clip is not part
    // of the figure.
    player.SetTime(5.0);
    clock.BeginFrame(kDt, kDt);
    player.Tick();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        clock.BeginFrame(kDt, kDt);
        player.Tick();
    }
    const double ours = PerIterationNs(t0, state);
    benchmark::DoNotOptimize(player.Time());
    // Starts inside the clip, so every plain iteration repeats the same three calls: stop, start
    // and process.
    double t = 5.0;
    bool in = true;
    ReportRaw(state, ours, [&] {
        t += kDt;
        if (in && !(5.0 <= t && t < 5.0 + length)) {
            in = false;
            Hook();   // stop
            t = 5.0;  // the jump re-targets the evaluation
        }
        // Has to follow the stop test and use the time it has just set back; only then does the
        // clip start again within the same step.
        if (!in && 5.0 <= t && t < 5.0 + length) {
            in = true;
            Hook();  // start
        }
        if (in)
            Hook();  // process
        benchmark::DoNotOptimize(t);
    });
}
BENCHMARK(LoopBackJump);

// ---- 3. One camera-brain step: three candidates, follow, six noise channels, the write -----

void CameraBrainStep(benchmark::State& state) {
    BenchEngine b;
    eng::World& world = b.engine->World();
    auto& main = world.CreateObject("Main Camera");
    main.SetTag("MainCamera");
    auto& lens = main.AddComponent<eng::ui::Camera>();
    main.AddComponent<eng::CameraBrain>();
    auto& fighter = world.CreateObject("Fighter");
    // One profile serves all three noise components, and the plain side reads its values from the
    // same object. Three position and three rotation axes make the six channels.
    auto profile = std::make_shared<eng::NoiseProfile>();
    profile->positionAmplitude = {0.5f, 0.5f, 0.3f};
    profile->positionFrequency = {7, 9, 5};
    profile->positionPhase = {0.13f, 0.41f, 0.77f};
    profile->rotationAmplitude = {1.5f, 1.5f, 2.f};
    profile->rotationFrequency = {6, 8, 4};
    profile->rotationPhase = {0.29f, 0.63f, 0.05f};
    for (int i = 0; i < 3; ++i) {
        auto& object = world.CreateObject("Cam");
        object.GetTransform().SetEulerAngles({56, 0, 0});
        auto& cam = object.AddComponent<eng::FollowCamera>();
        // The middle camera has the highest priority and so wins every step, which the plain
        // side's table repeats with 10, 20 and 10.
        cam.priority = i == 1 ? 20 : 10;
        cam.follow = &fighter.GetTransform();
        cam.bodyOffset = {0, 12, -8};
        // A time constant in seconds on the plain side: with a step of 1/70 s, exp(-(1/70)/0.15)
        // keeps about 0.91 of the remaining distance.
        cam.damping = 0.15f;
        auto& noise = object.AddComponent<eng::CameraNoise>();
        noise.SetProfile(profile);
        noise.amplitudeGain = 0.5f;
    }
    eng::Clock& clock = b.engine->Clock();
    eng::VirtualCameraSystem& cameras = b.engine->VirtualCameras();
    long frame = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        clock.BeginFrame(kDt, kDt);
        // Keeps the target moving, so the damping always has a distance to close. x swings between
        // -5 and 5, while z climbs from 0 to 6.99 and falls back to 0 every 700 frames.
        fighter.GetTransform().SetPosition({std::sin(frame * 0.01) * 5.0, 0, frame % 700 * 0.01});
        ++frame;
        // Called directly, so the other phases of an engine frame stay out of the figure.
        cameras.Step(kDt);
    }
    const double ours = PerIterationNs(t0, state);
    benchmark::DoNotOptimize(lens.fieldOfView);

    // The plain side: the same pick, damping, noise and write on local values.
    struct Plain {
        int priority;
        unsigned long order;
        glm::vec3 position;
    };
    // The second number is the creation order, which decides between equal priorities. These
    // values must match the cameras made above.
    std::array<Plain, 3> plain = {{{10, 1, {}}, {20, 2, {}}, {10, 3, {}}}};
    // Worked out once, because the tilt of 56 degrees never changes during the run.
    const glm::quat rotation = eng::Transform::EulerToQuat({56, 0, 0});
    double tau = 0.0;
    glm::vec3 outPosition{0.f};
    glm::quat outRotation{1, 0, 0, 0};
    float outFov = 0.f;
    long rawFrame = 0;
    ReportRaw(state, ours, [&] {
        const glm::vec3 target(std::sin(rawFrame * 0.01) * 5.0, 0, rawFrame % 700 * 0.01);
        ++rawFrame;
        // A higher priority wins, and on a tie the later order does. Here the second entry beats
        // the first with 20 against 10, and the third can neither beat nor tie it.
        Plain* live = &plain[0];
        for (auto& p : plain)
            if (p.priority > live->priority ||
                (p.priority == live->priority && p.order > live->order))
                live = &p;
        const glm::vec3 goal = target + glm::vec3(0, 12, -8);
        const float keep = static_cast<float>(std::exp(-kDt / 0.15));
        // Moves towards the goal by a share that depends on the step: a gap of 1 unit shrinks to
        // about 0.91 after one frame. Only the chosen camera moves; the other two keep their
        // positions.
        live->position = goal + (live->position - goal) * keep;
        // The noise has a running time of its own, so its channels go on smoothly when the target
        // jumps back.
        tau += kDt;
        glm::vec3 offset, turn;
        for (int a = 0; a < 3; ++a) {
            // The factor 0.5 repeats the amplitudeGain of the noise components. The phase shifts
            // each channel along the noise, so the axes do not move in step.
            offset[a] =
                0.5f * profile->positionAmplitude[a] *
                eng::GradientNoise(tau * profile->positionFrequency[a] + profile->positionPhase[a]);
            turn[a] =
                0.5f * profile->rotationAmplitude[a] *
                eng::GradientNoise(tau * profile->rotationFrequency[a] + profile->rotationPhase[a]);
        }
        // The offset is turned into the camera's own axes before it is added. The result goes into
        // a separate variable, because noise written into live->position would feed the next
        // frame's damping.
        outPosition = live->position + rotation * offset;
        // Multiplying on the right applies the shake about the camera's own axes, and normalizing
        // keeps rounding errors from leaving a quaternion that is not of unit length.
        outRotation = glm::normalize(rotation * eng::Transform::EulerToQuat(turn));
        outFov = 60.f;
        // The outputs are not read anywhere else, so without these three calls the compiler could
        // drop the work that produces them.
        benchmark::DoNotOptimize(outPosition);
        benchmark::DoNotOptimize(outRotation);
        benchmark::DoNotOptimize(outFov);
    });
}
BENCHMARK(CameraBrainStep);

// ---- 4. Seven hub-like players, each with a stage track and a transform track --------------

constexpr int kPlayers = 7;
// Must match the "Flow" clips of the JSON below, which give durations: 1.5 + 4.5 is 6, and 6 + 4
// is 10. The stages leave no gap, so exactly one is active at any time in the loop.
constexpr std::array<Interval, 3> kHubStages = {{{0, 1.5}, {1.5, 6}, {6, 10}}};

void SevenPlayersWithTransformTracks(benchmark::State& state) {
    BenchEngine b;
    RegisterStages(b.engine->Types());
    // Read once and shared by all seven players, which differ only in their bound object and their
    // time.
    const auto timeline = Read(*b.engine, R"({"duration": 10, "tracks": [
      {"type": "Bench.StageTrack", "name": "Flow", "clips": [
        {"start": 0, "duration": 1.5}, {"start": 1.5, "duration": 4.5}, {"start": 6, "duration": 4}]},
      {"type": "eng.TransformTrack", "name": "Move", "clips": [{"start": 0, "duration": 10, "data": {"keys": [
        {"time": 0, "position": [0, -2, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
        {"time": 1.5, "position": [0, 0, 0], "rotation": [0, 10, 0], "scale": [1, 1, 1]},
        {"time": 10, "position": [0, 0.5, 0], "rotation": [0, -10, 0], "scale": [1, 1, 1]}]}}]}]})");
    std::vector<BenchPlayer*> players;
    for (int i = 0; i < kPlayers; ++i) {
        auto& moved = b.engine->World().CreateObject("Backdrop");
        auto& object = b.engine->World().CreateObject("Director");
        auto& player = object.AddComponent<BenchPlayer>();
        player.extrapolation = eng::TimelineExtrapolation::Loop;
        // The key is the name of the track in the JSON, and each player gets an object of its own,
        // so no two write to the same transform.
        player.bindings = {{"Move", &moved}};
        player.SetAsset(timeline);
        // Spreads the players from 0 to 7.8 s, all within the 10 s loop, so their stage changes
        // fall on different frames.
        player.SetTime(i * 1.3);
        player.Play();
        players.push_back(&player);
    }
    eng::Clock& clock = b.engine->Clock();
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // One clock frame serves all seven ticks; opening it inside the inner loop would advance
        // time once per player.
        clock.BeginFrame(kDt, kDt);
        for (auto* p : players)
            p->Tick();
    }
    const double ours = PerIterationNs(t0, state);

    // Index 1 is the "Move" track, the second in the JSON, and the cast is valid only while that
    // order holds. The pointer leads into the timeline, which the local shared pointer keeps alive
    // for the plain side.
    const auto* keys =
        &static_cast<const eng::TransformClip*>(timeline->tracks[1]->clips[0].data.get())->keys;
    struct PlainPlayer {
        double t;
        std::array<bool, 3> in{};
        glm::vec3 position{0.f}, euler{0.f}, scale{1.f};
        glm::quat rotation{1, 0, 0, 0};
    };
    std::vector<PlainPlayer> plain;
    // Only the time is given, with the same spread as the players; the other members take their
    // defaults, so no stage is active yet.
    for (int i = 0; i < kPlayers; ++i)
        plain.push_back({i * 1.3});
    ReportRaw(state, ours, [&] {
        for (auto& p : plain) {
            p.t += kDt;
            if (p.t >= 10.0)
                p.t -= 10.0;
            for (std::size_t i = 0; i < p.in.size(); ++i) {
                const bool now = kHubStages[i].start <= p.t && p.t < kHubStages[i].end;
                // One pass handles stops and starts alike, since only the number of calls counts
                // here. Crossing 1.5 flips two flags and makes two calls, and the pass below adds
                // one for the stage now active.
                if (now != p.in[i]) {
                    p.in[i] = now;
                    Hook();
                }
            }
            for (std::size_t i = 0; i < p.in.size(); ++i)
                if (p.in[i])
                    Hook();
            // Samples the same keys with the engine's own function, so the ratio shows the cost of
            // the player around the sampling and not of the sampling itself.
            const eng::TransformKey pose = eng::SampleTransformKeys(*keys, p.t);
            p.position = pose.position;
            p.rotation = eng::Transform::EulerToQuat(pose.rotation);
            p.scale = pose.scale;
            benchmark::DoNotOptimize(p);
        }
    });
    // Counts one item per player and frame, so the item rate is for a single player, while the
    // time per iteration covers all seven.
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(SevenPlayersWithTransformTracks);

}  // namespace
