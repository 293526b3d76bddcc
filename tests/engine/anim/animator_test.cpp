/*
 * Builds small animator graphs from JSON, moves them through time and checks which state each
 * layer shows and which clip events arrive. Some tests call Evaluate with a chosen delta, which
 * bypasses the frame loop, while others call Step so that the engine's clock, hooks and animator
 * list take part. Events travel from a clip through the named messages bound in the fixture's
 * constructor to the Ears component on the animator's object, which logs them for the assertions.
 * Each call of Make points the shared `ears` at the newest object, so a check through it concerns
 * only the animator made last.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_system.h"
#include "engine/core/hash.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/named_messages.h"
#include "tests/support/anim_graphs.h"
#include "tests/support/engine_fixture.h"

namespace {

struct Heard {
    std::string name;
    std::string argument;
    std::int64_t frame;
    std::string who;  // the receiver's object
};

// Receives the clip events of the animator on its object, with the frame they arrived in.
class Ears : public eng::Component {
public:
    std::vector<Heard> heard;
    std::vector<Heard>* shared = nullptr;  // also logs here when set
    // Lets a receiver switch its own animator off while that animator is still delivering events.
    bool disableOnHit = false;

    // Logs before disabling, so the hit that turns the animator off is itself still counted.
    void Hit(const std::string& a) {
        Note("Hit", a);
        if (disableOnHit)
            GetObject().GetComponent<eng::Animator>()->SetEnabled(false);
    }
    void End(const std::string& a) { Note("End", a); }
    void Tick(const std::string& a) { Note("Tick", a); }

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& h : heard)
            n += h.name == name ? 1 : 0;
        return n;
    }

private:
    // Takes the frame number from the current engine's clock at delivery time, so a log entry
    // tells in which frame the event arrived, not where it lies in the clip. The copy in `shared`
    // lets several receivers write one common sequence.
    void Note(const char* name, const std::string& a) {
        Heard h{name, a, eng::Engine::Current()->Clock().FrameCount(), GetObject().Name()};
        heard.push_back(h);
        if (shared != nullptr)
            shared->push_back(h);
    }
};

// Base leaves Idle, Run or Jump for Jump on the trigger, and Rate scales the time of Jump alone.
// Upper starts at weight 0 and stays in Aim while Level is at its default of 3, since the move to
// Hold needs more than 5. Many expected numbers below depend on these defaults and on the clip
// lengths in AddClips.
constexpr const char* kGraph = R"({
  "parameters": [
    {"name": "Move", "kind": "bool"},
    {"name": "Jump", "kind": "trigger"},
    {"name": "Rate", "kind": "float", "default": 1},
    {"name": "Level", "kind": "int", "default": 3}],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Run", "clip": "Run"},
                {"name": "Jump", "clip": "Jump", "speedParameter": "Rate"}],
     "transitions": [
       {"from": "any", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "true"}]},
       {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Move", "mode": "true"}]},
       {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "false"}]},
       {"from": "Jump", "to": "Idle", "exitTime": 1}]},
    {"name": "Upper", "weight": 0, "defaultState": "Aim",
     "states": [{"name": "Aim", "clip": "Tick"}, {"name": "Hold"}],
     "transitions": [
       {"from": "Aim", "to": "Hold", "conditions": [{"parameter": "Level", "mode": "greater", "threshold": 5}]}]}]})";

// Its default state plays a 0.6-s clip with events at 0.25 and at its end.
constexpr const char* kShotGraph = R"({
  "layers": [{"name": "Base", "defaultState": "Shot", "states": [{"name": "Shot", "clip": "Shot"}]}]})";

// Holds the clip library that the graphs draw from. Tests may create several animators, but the
// fixture remembers only the last one's receiver.
class AnimatorTest : public EngineTest {
protected:
    AnimatorTest() {
        eng::RegisterNamedMessage<Ears>("Hit", &Ears::Hit);
        eng::RegisterNamedMessage<Ears>("End", &Ears::End);
        eng::RegisterNamedMessage<Ears>("Tick", &Ears::Tick);
        AddClips();
    }

    // Separate from the constructor because a test that calls Rebuild adds the clips again before
    // making its animator.
    void AddClips() {
        library.AddClip("Idle", R"({"length": 1, "loop": true})");
        library.AddClip("Run", R"({"length": 0.5, "loop": true})");
        // The event sits exactly at the clip's end, a point that a purely half-open time step
        // would miss.
        library.AddClip("Jump", R"({"length": 0.5, "events": [{"time": 0.5, "function": "End"}]})");
        library.AddClip("Tick", R"({"length": 0.4, "loop": true,
                                     "events": [{"time": 0.1, "function": "Tick", "argument": "t"}]})");
        // The events are listed out of time order on purpose: the tests expect the one at 0.25 to
        // arrive before the one at 0.6.
        library.AddClip("Shot", R"({"length": 0.6, "events": [
                                     {"time": 0.6, "function": "End"},
                                     {"time": 0.25, "function": "Hit", "argument": "once"}]})");
    }

    // An animator playing `json` on a new object that hears its events.
    eng::Animator& Make(const char* json, const char* name = "fighter") {
        auto& go = world().CreateObject(name);
        // Replaces the receiver of any earlier call, so counts for a previous animator must be
        // read before this runs again.
        ears = &go.AddComponent<Ears>();
        auto& animator = go.AddComponent<eng::Animator>();
        animator.SetGraph(library.Graph(json));
        return animator;
    }

    eng::testing::AnimLibrary library;
    // Not owned: it points at a component on an object in the world, and is null until Make has
    // run.
    Ears* ears = nullptr;
};

TEST_F(AnimatorTest, TriggerFiresItsTransitionInTheNextEvaluationAndIsConsumed) {
    auto& a = Make(kGraph);
    a.Evaluate(0.1);
    EXPECT_EQ(a.CurrentStateName(0), "Idle");
    a.SetTrigger("Jump");
    EXPECT_TRUE(a.GetBool("Jump"));
    EXPECT_EQ(a.CurrentStateName(0), "Idle");  // nothing happens before the evaluation
    a.Evaluate(0.1);
    EXPECT_EQ(a.CurrentStateName(0), "Jump");
    EXPECT_FALSE(a.GetBool("Jump"));
    // The new state gets the whole step: 0.1 s of a 0.5-s clip is 0.2. Had Idle used up part of
    // it, the value would be lower.
    EXPECT_NEAR(a.CurrentStateInfo(0).normalizedTime, 0.2f, 1e-6f);  // entered at 0, then 0.1 s
    a.Evaluate(0.1);  // consumed: the state is not entered again
    // A trigger left set would enter Jump afresh and read 0.2 again instead of 0.4.
    EXPECT_NEAR(a.CurrentStateInfo(0).normalizedTime, 0.4f, 1e-6f);
    // A trigger reset before the evaluation fires nothing.
    a.SetTrigger(eng::StringToHash("Jump"));
    // Reset by hash here, while the first trigger was set by name: both forms address the same
    // parameter.
    a.ResetTrigger(eng::StringToHash("Jump"));
    a.Evaluate(0.1);
    EXPECT_NEAR(a.CurrentStateInfo(0).normalizedTime, 0.6f, 1e-6f);
}

TEST_F(AnimatorTest, ExitTimeHoldsATransitionUntilTheStateHasRunThatFar) {
    auto& a = Make(kGraph);
    a.Evaluate(0);
    a.SetTrigger("Jump");
    // Jump is 0.5 s long and leaves at normalised time 1: entered at 0 and advanced 0.1 s per
    // evaluation, it has run 0.5 s after the fifth and leaves in the sixth.
    int evaluations = 0;
    // The body must run before the check, because the layer is still in Idle until the first pass
    // takes the trigger. The cap of 20 ends the loop if Jump is never left.
    do {
        a.Evaluate(0.1);
        ++evaluations;
    } while (a.CurrentStateName(0) != "Idle" && evaluations < 20);
    EXPECT_EQ(evaluations, 6);
    EXPECT_EQ(ears->Count("End"), 1);  // the end of a clip that does not loop counts

    // Conditions and exit time both hold: the layer waits for the condition past its exit time.
    auto& upper = Make(R"({"parameters": [{"name": "Go", "kind": "bool"}],
      "layers": [{"name": "Base", "defaultState": "A", "states": [{"name": "A", "clip": "Run"}, {"name": "B"}],
                  "transitions": [{"from": "A", "to": "B", "exitTime": 0.5,
                                   "conditions": [{"parameter": "Go", "mode": "true"}]}]}]})",
                       "second");
    // Run lasts 0.5 s, so 0.2 s is a normalised time of 0.4. The next step tests the exit time at
    // that 0.4, before advancing to 0.6, and therefore stays in A although Go is set.
    upper.Evaluate(0.2);
    upper.SetBool("Go", true);
    upper.Evaluate(0.1);  // at 0.4 of 1: too early
    EXPECT_EQ(upper.CurrentStateName(0), "A");
    // Cleared before the next step, which starts at 0.6 and would otherwise meet both
    // requirements.
    upper.SetBool("Go", false);
    upper.Evaluate(0.5);
    upper.Evaluate(0.1);
    EXPECT_EQ(upper.CurrentStateName(0), "A");
    upper.SetBool("Go", true);
    // By now 0.9 s have run, a normalised time of 1.8, so only the condition was holding the layer
    // back.
    upper.Evaluate(0.1);
    EXPECT_EQ(upper.CurrentStateName(0), "B");
}

TEST_F(AnimatorTest, AnEventFiresOnceInTheFrameThatCrossesIt) {
    // The coarse step gives an easy trace: with 0.3 s, frame 1 ends at 0.3 and holds the hit, and
    // frame 2 reaches 0.6 and holds the end. With 0.02 s, frame 12 ends at 0.24 and frame 13 at
    // 0.26, so the hit belongs to frame 13.
    for (double dt : {1.0 / 70.0, 0.02, 0.3}) {
        SCOPED_TRACE(dt);
        auto options = DefaultOptions();
        options.fixedFrameDelta = dt;
        // The new delta takes effect through a rebuild, so clips and animator are set up
        // afterwards. The comparison with k below relies on the first stepped frame being number
        // 1.
        Rebuild(options);
        AddClips();
        Make(kShotGraph);
        // Frame k evaluates [t(k-1), t(k)): the event at 0.25 comes in the first frame whose end
        // passes it, the one at the clip's end in the first frame that reaches 0.6.
        std::int64_t hitFrame = 0, endFrame = 0;
        double t = 0.0;
        for (std::int64_t k = 1; endFrame == 0; ++k) {
            t += dt;
            // Strictly greater, because a step ending exactly on an event leaves it to the next
            // step. The clip's end uses >= instead, as no later step would cross it.
            if (hitFrame == 0 && t > 0.25)
                hitFrame = k;
            if (t >= 0.6)
                endFrame = k;
        }
        // The 40 extra frames would expose an event that fires again after the clip has finished.
        Step(static_cast<int>(endFrame) + 40);
        ASSERT_EQ(ears->heard.size(), 2u);
        EXPECT_EQ(ears->heard[0].name, "Hit");
        EXPECT_EQ(ears->heard[0].argument, "once");
        EXPECT_EQ(ears->heard[0].frame, hitFrame);
        EXPECT_EQ(ears->heard[1].name, "End");
        EXPECT_EQ(ears->heard[1].frame, endFrame);
    }
}

TEST_F(AnimatorTest, ALoopingClipFiresOncePerCycleCrossed) {
    // The totals follow from the time covered: 140 steps of 1/70 s make 2 s, holding ticks at 0.1,
    // 0.5, 0.9, 1.3 and 1.7. Three steps of 0.4 s and one of 1 s each hold three, so a single step
    // may cross several cycles. Two steps of 0.05 s end exactly at 0.1, which is not yet crossed.
    const struct {
        double step;
        int evaluations;
        int ticks;  // the 0.4-s clip ticks at 0.1, 0.5, 0.9, ...
    } cases[] = {{1.0 / 70.0, 140, 5}, {0.4, 3, 3}, {1.0, 1, 3}, {0.05, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // A new object per case, so its receiver starts counting from zero.
        auto& a = Make(R"({"layers": [{"name": "Base", "defaultState": "Aim",
                             "states": [{"name": "Aim", "clip": "Tick"}]}]})");
        for (int i = 0; i < c.evaluations; ++i)
            a.Evaluate(c.step);
        EXPECT_EQ(ears->Count("Tick"), c.ticks);
    }
}

TEST_F(AnimatorTest, SpeedZeroFreezesAndSpeedTwoHalvesTheTime) {
    auto& a = Make(kShotGraph);
    // Frozen before the first evaluation: the default state must still be entered, only without
    // time passing.
    a.speed = 0.f;
    a.Evaluate(1.0);
    EXPECT_EQ(a.CurrentStateName(0), "Shot");  // the default state shows
    EXPECT_EQ(a.CurrentStateInfo(0).normalizedTime, 0.f);
    EXPECT_TRUE(ears->heard.empty());

    auto& b = Make(kGraph, "frozen");
    b.Evaluate(0.1);
    b.speed = 0.f;
    b.SetTrigger("Jump");
    b.Evaluate(0.1);
    EXPECT_EQ(b.CurrentStateName(0), "Idle");  // transitions wait too
    // The trigger stays pending while frozen and is not lost, so the first step at normal speed
    // can take it.
    EXPECT_TRUE(b.GetBool("Jump"));
    b.speed = 1.f;
    b.Evaluate(0.1);
    EXPECT_EQ(b.CurrentStateName(0), "Jump");

    auto& c = Make(kShotGraph, "fast");
    c.speed = 2.f;
    c.Evaluate(0.12);  // 0.24 s of clip
    EXPECT_EQ(ears->Count("Hit"), 0);
    // Adds 0.02 s of clip time, from 0.24 to 0.26, and so crosses the hit at 0.25.
    c.Evaluate(0.01);
    EXPECT_EQ(ears->Count("Hit"), 1);
    EXPECT_NEAR(c.CurrentStateInfo(0).normalizedTime, 0.26f / 0.6f, 1e-5f);

    // A state's speed parameter multiplies its time the same way.
    auto& d = Make(kGraph, "rate");
    d.SetFloat("Rate", 0.5f);
    d.SetTrigger("Jump");
    d.Evaluate(0.2);
    EXPECT_NEAR(d.CurrentStateInfo(0).normalizedTime, 0.2f, 1e-6f);  // 0.1 s of a 0.5-s clip
    EXPECT_FLOAT_EQ(d.CurrentStateInfo(0).speed, 0.5f);
}

TEST_F(AnimatorTest, AZeroWeightLayerIsSilentAndLayerZeroAlwaysFull) {
    auto& a = Make(kGraph);
    ASSERT_EQ(a.LayerCount(), 2);
    EXPECT_EQ(a.GetLayerWeight(1), 0.f);
    // Layer 1 has weight 0 here, so its tick is passed without being delivered.
    a.Evaluate(0.5);  // crosses the tick at 0.1 on layer 1
    EXPECT_EQ(a.CurrentStateName(1), "Aim");
    // The value is 1.25, not 0.25: normalised time keeps growing over the cycles of a looping
    // clip.
    EXPECT_NEAR(a.CurrentStateInfo(1).normalizedTime, 0.5f / 0.4f, 1e-5f);  // it still runs
    EXPECT_EQ(ears->Count("Tick"), 0);
    // Raising the weight does not deliver the tick missed earlier. The one counted next lies at
    // 0.5, exactly where the step begins, since a step includes its start.
    a.SetLayerWeight(1, 1.f);
    a.Evaluate(0.1);  // 0.5 .. 0.6 holds the second tick
    EXPECT_EQ(ears->Count("Tick"), 1);

    a.SetLayerWeight(0, 0.f);
    EXPECT_EQ(a.GetLayerWeight(0), 1.f);
    // Cleared after the call on layer 0, so the two errors counted below come from writing layer 2
    // and reading layer -1.
    logs().messages.clear();
    a.SetLayerWeight(2, 1.f);
    EXPECT_EQ(a.GetLayerWeight(-1), 0.f);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 2);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "no layer 2"));
    EXPECT_EQ(a.GetLayerWeight(1), 1.f);
}

TEST_F(AnimatorTest, AnUnknownParameterIsIgnoredReadsZeroAndWarnsOncePerName) {
    auto& a = Make(kGraph);
    logs().messages.clear();
    a.SetBool("Nope", true);
    a.SetBool("Nope", true);
    EXPECT_FALSE(a.GetBool("Nope"));
    // Looking up by hash shares the once-per-name rule with the calls by name, so four uses of
    // "Nope" give one warning.
    EXPECT_EQ(a.GetFloat(eng::StringToHash("Nope")), 0.f);
    a.SetFloat("Move", 2.f);  // a bool, not a float: ignored too
    EXPECT_FALSE(a.GetBool("Move"));
    // A parameter of another kind reads as zero too. Its read adds no warning beyond that of the
    // write, which leaves two in total.
    EXPECT_EQ(a.GetFloat("Move"), 0.f);
    a.SetInteger("Level", 7);
    EXPECT_EQ(a.GetInteger("Level"), 7);
    EXPECT_EQ(logs().Count(eng::LogType::Warning), 2);
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "no parameter \"Nope\""));
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "\"Move\" is a bool, not a float"));
    // Each animator warns for itself.
    Make(kGraph, "other").SetBool("Nope", true);
    EXPECT_EQ(logs().Count(eng::LogType::Warning), 3);
}

TEST_F(AnimatorTest, IntegerConditionsCompareWithTheirThreshold) {
    auto& a = Make(kGraph);
    a.SetLayerWeight(1, 1.f);
    a.SetInteger("Level", 5);
    a.Evaluate(0.01);
    EXPECT_EQ(a.CurrentStateName(1), "Aim");  // greater than 5, not 5 itself
    a.SetInteger("Level", 6);
    a.Evaluate(0.01);
    EXPECT_EQ(a.CurrentStateName(1), "Hold");
}

TEST_F(AnimatorTest, DisablingAndEnablingRestartsFromTheDefaults) {
    auto& a = Make(kGraph);
    Step();
    a.SetBool("Move", true);
    a.SetFloat("Rate", 3.f);
    Step(10);
    EXPECT_EQ(a.CurrentStateName(0), "Run");
    a.SetEnabled(false);
    const float frozen = a.CurrentStateInfo(0).normalizedTime;
    Step(10);
    EXPECT_EQ(a.CurrentStateInfo(0).normalizedTime, frozen);  // a disabled animator stands still
    a.SetEnabled(true);
    // Parameters are back at their defaults as soon as the animator is enabled, but no state is
    // current until the next evaluation enters the default one.
    EXPECT_FALSE(a.GetBool("Move"));
    EXPECT_EQ(a.GetFloat("Rate"), 1.f);
    EXPECT_EQ(a.CurrentStateName(0), "");
    Step();
    EXPECT_EQ(a.CurrentStateName(0), "Idle");
    // Idle lasts 1 s, so one frame's delta is also its normalised time. Anything larger would mean
    // that time from before the restart was kept.
    EXPECT_NEAR(a.CurrentStateInfo(0).normalizedTime, kFrameDelta, 1e-6);

    // Deactivating its object does the same.
    a.SetBool("Move", true);
    Step();
    a.GetObject().SetActive(false);
    a.GetObject().SetActive(true);
    EXPECT_FALSE(a.GetBool("Move"));
}

TEST_F(AnimatorTest, ResetThenEvaluateZeroShowsTheDefaultStates) {
    auto& a = Make(kGraph);
    a.SetTrigger("Jump");
    a.SetInteger("Level", 9);
    a.SetLayerWeight(1, 1.f);
    a.Evaluate(0.2);
    ASSERT_EQ(a.CurrentStateName(0), "Jump");
    ASSERT_EQ(a.CurrentStateName(1), "Hold");
    a.ResetToDefaults();
    // A step of zero enters the default states without advancing them, which is why both times
    // below can be compared with exactly 0.
    a.Evaluate(0);
    EXPECT_EQ(a.CurrentStateName(0), "Idle");
    EXPECT_EQ(a.CurrentStateName(1), "Aim");
    EXPECT_EQ(a.CurrentStateInfo(0).normalizedTime, 0.f);
    EXPECT_EQ(a.CurrentStateInfo(1).normalizedTime, 0.f);
    EXPECT_EQ(a.GetInteger("Level"), 3);
    // The weight returns to the graph's own 0, not to the 1 that was set at run time.
    EXPECT_EQ(a.GetLayerWeight(1), 0.f);
}

TEST_F(AnimatorTest, EnterStateSwitchesAtOnceAtTheGivenTime) {
    auto& a = Make(kShotGraph);
    a.Evaluate(0.1);
    // Takes effect without an evaluation. Half of the 0.6-s clip is 0.3 s, so the following step
    // covers 0.3 to 0.4 and never meets the hit at 0.25.
    EXPECT_TRUE(a.EnterState("Shot", 0, 0.5f));  // re-entering starts again at 0.3 s
    EXPECT_NEAR(a.CurrentStateInfo(0).normalizedTime, 0.5f, 1e-6f);
    a.Evaluate(0.1);
    EXPECT_EQ(ears->Count("Hit"), 0);  // 0.25 lies before where it started
    logs().messages.clear();
    EXPECT_FALSE(a.EnterState("Nowhere"));
    // The state exists, but this graph has only layer 0, so the call is refused and the current
    // state stays.
    EXPECT_FALSE(a.EnterState(eng::StringToHash("Shot"), 1));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 2);
    EXPECT_EQ(a.CurrentStateName(0), "Shot");
}

// Sets "Move" in its frame hook and reads the state back in its late-frame hook.
class Mover : public eng::Component {
public:
    // Must be set before the next frame, since both hooks use it without a check.
    eng::Animator* target = nullptr;
    std::string seenLate;
    void OnFrame() override { target->SetBool("Move", true); }
    void OnLateFrame() override { seenLate = target->CurrentStateName(0); }
};

TEST_F(AnimatorTest, AnimatorsEvaluateAfterTheFrameHooksInCreationOrderByTheScaledDelta) {
    // An event at time 0 fires in the first evaluation, so the log shows in which order the
    // animators were first evaluated.
    library.AddClip("Start", R"({"length": 1, "events": [{"time": 0, "function": "Tick"}]})");
    const char* startGraph = R"({"layers": [{"name": "Base", "defaultState": "S",
                                  "states": [{"name": "S", "clip": "Start"}]}]})";
    std::vector<Heard> order;
    // The first is made on an inactive object and woken after the second: creation order counts.
    auto& early = world().CreateObject("early");
    early.SetActive(false);
    early.AddComponent<Ears>().shared = &order;
    early.AddComponent<eng::Animator>().SetGraph(library.Graph(startGraph));
    auto& later = Make(startGraph, "later");
    ears->shared = &order;
    early.SetActive(true);
    auto& walker = Make(kGraph, "walker");
    EXPECT_EQ(engine().Animators().Count(), 3u);
    auto& mover = world().CreateObject("mover").AddComponent<Mover>();
    mover.target = &walker;
    clock().SetTimeScale(0.5);
    Step();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].who, "early");
    EXPECT_EQ(order[1].who, "later");
    (void)later;
    // Set in this frame's hooks, evaluated after them, seen by the late hooks.
    EXPECT_EQ(mover.seenLate, "Run");
    // In one evaluation the walker enters Idle, takes the transition to Run and gives Run the
    // whole scaled delta. The first 0.5 is the time scale, the second the length of Run.
    EXPECT_NEAR(walker.CurrentStateInfo(0).normalizedTime, 0.5 * kFrameDelta / 0.5, 1e-6);
}

TEST_F(AnimatorTest, DestroyedAndDisabledAnimatorsAreSkippedAndDestroyedOnesLeaveTheList) {
    library.AddClip("Start", R"({"length": 1, "events": [{"time": 0, "function": "Tick"}]})");
    const char* startGraph = R"({"layers": [{"name": "Base", "defaultState": "S",
                                  "states": [{"name": "S", "clip": "Start"}]}]})";
    std::vector<Heard> heard;
    for (const char* name : {"doomed", "off", "kept"}) {
        Make(startGraph, name);
        // Done inside the loop because `ears` refers to this object only until the next Make.
        ears->shared = &heard;
    }
    eng::Destroy(*world().Find("doomed"));
    world().Find("off")->GetComponent<eng::Animator>()->SetEnabled(false);
    Step();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].who, "kept");
    // The disabled animator stays in the list and is merely passed over, so "off" and "kept"
    // remain.
    EXPECT_EQ(engine().Animators().Count(), 2u);
}

TEST_F(AnimatorTest, EventsGoToEveryReceiverAndAMissingOneWarnsOnce) {
    auto& a = Make(kShotGraph);
    auto& second = a.GetObject().AddComponent<Ears>();
    a.Evaluate(0.3);
    EXPECT_EQ(ears->Count("Hit"), 1);
    EXPECT_EQ(second.Count("Hit"), 1);

    auto& deaf = world().CreateObject("deaf").AddComponent<eng::Animator>();
    deaf.SetGraph(library.Graph(kShotGraph));
    logs().messages.clear();
    deaf.Evaluate(0.7);
    // Plays the clip a second time, so both events go unheard twice, yet each is warned about
    // once.
    deaf.EnterState("Shot");
    deaf.Evaluate(0.7);
    EXPECT_EQ(logs().Count(eng::LogType::Warning), 2);  // once for "Hit", once for "End"
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "no component receives the event \"Hit\""));
}

TEST_F(AnimatorTest, AReceiverThatSwitchesTheAnimatorOffStopsTheRestOfItsEvents) {
    auto& a = Make(kShotGraph);
    ears->disableOnHit = true;
    // Both events fall into one step, so the animator has to notice between two deliveries that it
    // was switched off.
    a.Evaluate(0.7);  // crosses the hit and the end
    EXPECT_EQ(ears->Count("Hit"), 1);
    EXPECT_EQ(ears->Count("End"), 0);
}

}  // namespace
