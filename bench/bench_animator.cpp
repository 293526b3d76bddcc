// Six fighters' animators (three layers each) against a plain struct advancing three clip times
// and testing their events: the cost of the graph, its parameters and its named-message events.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_graph.h"
#include "engine/anim/animator_system.h"
#include "engine/core/engine.h"
#include "engine/core/hash.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/named_messages.h"

namespace {

using bench::BenchEngine;
using bench::TempFolder;

// Both sides advance by this same step, which keeps their events comparable.
constexpr double kFrame = 1.0 / 70.0;
constexpr int kFighters = 6;
constexpr int kSkillEvery = 70;  // frames between one fighter's skill casts

// The clips of a role: idle and run loops, the shooting loop, the skill with its events.
const char* kIdle = R"({"length": 1.0, "loop": true})";
const char* kRun = R"({"length": 0.5, "loop": true})";
const char* kShoot = R"({"length": 0.4, "loop": true})";
// Each cast fires three events: two at the same time, 0.25, and one exactly at the clip's length,
// 0.6. The last is the edge case that PlainFighters::Step tests for separately.
const char* kSkill = R"({"length": 0.6, "events": [
    {"time": 0.25, "function": "OnSkillShotOnce"}, {"time": 0.25, "function": "SkillCastSfx"},
    {"time": 0.6, "function": "OnSkillCastEnd"}]})";

// A role's graph as the generator writes it: seven parameters and three layers.
const char* kGraph = R"({
  "parameters": [
    {"name": "Move", "kind": "bool"}, {"name": "Skill", "kind": "bool"},
    {"name": "BackorForward", "kind": "float"}, {"name": "LeftorRight", "kind": "float"},
    {"name": "Skillspeed", "kind": "float", "default": 1},
    {"name": "SkillTrigger", "kind": "trigger"}, {"name": "PrepareSkillTrigger", "kind": "trigger"}],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Run", "clip": "Run"}],
     "transitions": [
       {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Move", "mode": "true"}]},
       {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "false"}]}]},
    {"name": "Shoot", "weight": 1, "defaultState": "Shoot", "states": [{"name": "Shoot", "clip": "Shoot"}]},
    {"name": "Skill", "weight": 1, "defaultState": "Empty",
     "states": [{"name": "Empty"}, {"name": "Skill", "clip": "Skill", "speedParameter": "Skillspeed"},
                {"name": "Prepare", "clip": "Skill"}],
     "transitions": [
       {"from": "Empty", "to": "Skill", "conditions": [{"parameter": "SkillTrigger", "mode": "true"}]},
       {"from": "Skill", "to": "Empty", "exitTime": 1},
       {"from": "Empty", "to": "Prepare", "conditions": [{"parameter": "PrepareSkillTrigger", "mode": "true"}]},
       {"from": "Prepare", "to": "Empty", "exitTime": 1}]}]})";

// Counts the named messages that reach its object; the text argument is ignored.
class Receiver : public eng::Component {
public:
    long count = 0;
    void OnEvent(const std::string&) { ++count; }
};

// Parses the four clips first, because the graph reader asks for them by address through the
// lookup below. The JSON texts above have to stay valid: the parsed results are dereferenced
// directly.
std::shared_ptr<const eng::AnimatorGraph> LoadGraph() {
    std::vector<std::pair<std::string, std::shared_ptr<const eng::AnimationClip>>> clips;
    for (auto [name, text] : std::array<std::pair<const char*, const char*>, 4>{
             {{"Idle", kIdle}, {"Run", kRun}, {"Shoot", kShoot}, {"Skill", kSkill}}}) {
        std::string error;
        clips.emplace_back(name, std::make_shared<const eng::AnimationClip>(
                                     *eng::AnimationClipFromJson(text, name, &error)));
    }
    std::string error;
    auto graph = eng::AnimatorGraphFromJson(
        kGraph, "bench",
        [&](const std::string& address) -> std::shared_ptr<const eng::AnimationClip> {
            for (const auto& [name, clip] : clips)
                if (name == address)
                    return clip;
            return nullptr;
        },
        nullptr, &error);
    return std::make_shared<const eng::AnimatorGraph>(std::move(*graph));
}

// What the fighters' models do each frame: the move flag and blend, a skill now and then.
void Drive(int frame, int fighter, bool& move, float& blend, bool& cast) {
    // The sum changes every 35 frames, so a fighter stands for one stretch in three. Fighter 0
    // stands in frames 0 to 34, moves in 35 to 104 and stands again from 105.
    move = ((frame / 35) + fighter) % 3 != 0;
    // Runs from 0 to 0.95 in steps of 0.05 and wraps after 20 frames. Fighter 1 starts at 7 * 0.05
    // = 0.35.
    blend = static_cast<float>((frame + fighter * 7) % 20) * 0.05f;
    // The factor 11 spreads the casts: fighters 0 to 5 first cast in frames 0, 59, 48, 37, 26 and
    // 15, so no two share a frame, and each casts again 70 frames later.
    cast = (frame + fighter * 11) % kSkillEvery == 0;
}

// The baseline: per fighter three clip times advanced by hand and their events tested.
struct PlainFighter {
    bool move = false;
    // Stored in each step as the counterpart of the two SetFloat calls; no result depends on them.
    float backward = 0.f, sideways = 0.f;
    double base = 0.0, shoot = 0.0, skill = -1.0;  // skill < 0: not casting
    long events = 0;
    void OnEvent() { ++events; }
};

// Feeds six plain fighters from the same Drive function, with a frame counter of its own that also
// starts at 0, so both sides see the same sequence of inputs.
struct PlainFighters {
    eng::AnimationClip skillClip;
    std::vector<PlainFighter> fighters = std::vector<PlainFighter>(kFighters);
    int frame = 0;

    PlainFighters() {
        std::string error;
        skillClip = *eng::AnimationClipFromJson(kSkill, "Skill", &error);
    }
    void Step() {
        for (int i = 0; i < kFighters; ++i) {
            PlainFighter& f = fighters[static_cast<std::size_t>(i)];
            bool moving, cast;
            float blend;
            Drive(frame, i, moving, blend, cast);
            // A change between standing and running restarts the base clip, as the Idle and Run
            // transitions do in the graph.
            if (moving != f.move)
                f.base = 0.0;
            f.move = moving;
            f.backward = blend;
            f.sideways = -blend;
            // A cast during a running skill is ignored. At 70 frames a second the 0.6 s skill
            // takes about 42 frames, so it is over before the next cast, 70 frames after the last.
            if (cast && f.skill < 0.0)
                f.skill = 0.0;
            f.base += kFrame;
            f.shoot += kFrame;
            if (f.skill >= 0.0) {
                const double from = f.skill, to = f.skill + kFrame;
                // The window includes its start but not its end, so an event on a frame border
                // fires once. The events at 0.25 fire in the 18th step, from 17/70 = 0.243 to
                // 18/70 = 0.257. An event at the clip's length could fall on the excluded end, so
                // it fires whenever the step reaches the length; the skill stops in that step, so
                // it cannot repeat.
                for (const auto& e : skillClip.events)
                    if ((e.time >= from && e.time < to) ||
                        (e.time == skillClip.length && to >= skillClip.length))
                        f.OnEvent();
                f.skill = to >= skillClip.length ? -1.0 : to;
            }
        }
        // Makes the compiler treat the fighters' memory as read, so the stores above are not
        // optimised away.
        benchmark::ClobberMemory();
        ++frame;
    }
    long Events() const {
        long events = 0;
        for (const auto& f : fighters)
            events += f.events;
        return events;
    }
};

// Reported beside the baseline of the same frames in the same run (raw_ns, ratio).
void SixAnimators(benchmark::State& state) {
    BenchEngine b;
    // These are the function names in the skill clip's events. Each leads to the Receiver beside
    // the Animator on the fighter's object.
    for (const char* name : {"OnSkillShotOnce", "SkillCastSfx", "OnSkillCastEnd"})
        eng::RegisterNamedMessage<Receiver>(name, &Receiver::OnEvent);
    auto graph = LoadGraph();
    std::vector<eng::Animator*> animators;
    std::vector<Receiver*> receivers;
    for (int i = 0; i < kFighters; ++i) {
        auto& go = b.engine->World().CreateObject("fighter");
        receivers.push_back(&go.AddComponent<Receiver>());
        animators.push_back(&go.AddComponent<eng::Animator>());
        animators.back()->SetGraph(graph);
    }
    // Hashed once before the timed loop, so the loop pays for setting parameters and not for
    // hashing their names.
    const int move = eng::StringToHash("Move");
    const int backward = eng::StringToHash("BackorForward");
    const int sideways = eng::StringToHash("LeftorRight");
    const int skill = eng::StringToHash("SkillTrigger");
    eng::AnimatorSystem& system = b.engine->Animators();
    int frame = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kFighters; ++i) {
            bool moving, cast;
            float blend;
            Drive(frame, i, moving, blend, cast);
            eng::Animator& a = *animators[static_cast<std::size_t>(i)];
            a.SetBool(move, moving);
            a.SetFloat(backward, blend);
            a.SetFloat(sideways, -blend);
            if (cast)
                a.SetTrigger(skill);
        }
        // Steps the animators alone instead of a whole engine frame, so no other system's work is
        // in the figure.
        system.Step(kFrame);
        ++frame;
    }
    const double ours = bench::PerIterationNs(t0, state);
    // Summed after the time was taken, so the counting adds nothing to it.
    long events = 0;
    for (auto* r : receivers)
        events += r->count;
    PlainFighters plain;
    bench::ReportRaw(state, ours, [&plain] { plain.Step(); });
    benchmark::DoNotOptimize(plain.Events());
    // Divided by each side's own frame count, because the two may run a different number of
    // frames. For the baseline, six casts of three events in 70 frames give 18/70, about 0.257
    // over a long run.
    state.counters["events/frame"] = static_cast<double>(events) / static_cast<double>(frame);
    // Both sides must have fired the same skill events.
    state.counters["raw_events/frame"] =
        static_cast<double>(plain.Events()) / static_cast<double>(plain.frame);
    // An item is one fighter for one frame, so the rate reads as animators stepped per second.
    state.SetItemsProcessed(state.iterations() * kFighters);
}
BENCHMARK(SixAnimators);

}  // namespace
