/*
 * Checks how an animator calls the behaviours attached to its graph's states. Two tests put
 * hand-made behaviours into a two-layer graph, give the graph to an animator and evaluate it by
 * hand; the recorders among them append to a log owned by the test, which is then compared with
 * the expected calls. The last test has behaviours created by registered type name from graph
 * JSON, counts entries per animator, and checks the errors for bad entries.
 */
#include "engine/anim/state_behaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/register_anim_types.h"
#include "engine/anim/state_behaviour_types.h"
#include "engine/core/hash.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "tests/support/anim_graphs.h"
#include "tests/support/engine_fixture.h"

namespace {

// One callback heard by a Recorder. Entries are appended as the calls arrive, so their position in
// the log is the order of the calls.
struct Entry {
    std::string what;  // "enter A", "update A", "exit A"
    int behaviour;
    int layer;
};

// Turns each callback into a log entry. The state's name is fixed at construction and Note
// compares its hash with the info passed in, so a call that reports the wrong state fails even
// when the order of calls is right.
class Recorder : public eng::StateBehaviour {
public:
    Recorder(int id, std::string state, std::vector<Entry>& log)
        : id_(id), state_(std::move(state)), log_(&log) {}
    void OnStateEnter(eng::Animator&, const eng::AnimatorStateInfo& info, int layer) override {
        Note("enter", info, layer);
    }
    void OnStateUpdate(eng::Animator&, const eng::AnimatorStateInfo& info, int layer) override {
        Note("update", info, layer);
    }
    void OnStateExit(eng::Animator&, const eng::AnimatorStateInfo& info, int layer) override {
        Note("exit", info, layer);
    }

private:
    void Note(const char* what, const eng::AnimatorStateInfo& info, int layer) {
        EXPECT_EQ(info.nameHash, eng::StringToHash(state_));
        log_->push_back({std::string(what) + " " + state_, id_, layer});
    }
    int id_;
    std::string state_;
    // Not owned: the vector lives in the test body and has to outlive the last call made to this
    // recorder.
    std::vector<Entry>* log_;
};

// Drops its animator's graph while being told of an entry.
class Dropper : public eng::StateBehaviour {
public:
    void OnStateEnter(eng::Animator& animator, const eng::AnimatorStateInfo&, int) override {
        // This runs inside the animator's own walk over the behaviours of the entered state, so
        // the graph that holds the list goes away while the list is being walked.
        animator.SetGraph(nullptr);
    }
};

// Registered for graph files: counts its own entries into the animator's "Seen".
class Counter : public eng::StateBehaviour {
public:
    // Public because the registration below binds it by member pointer; the graph file there
    // replaces the 1 with 5.
    int step = 1;
    void OnStateEnter(eng::Animator& animator, const eng::AnimatorStateInfo&, int) override {
        seen_ += step;
        animator.SetInteger("Seen", seen_);
    }

private:
    // Kept per instance, so the total shows whether two animators share one behaviour: with a step
    // of 5, two entries heard by one instance give 10.
    int seen_ = 0;
};

// Layer 0 goes from A to B once "Go" is set. Layer 1 has a single state and no transitions, which
// lets a test see that a change of state in one layer leaves the other one updating as before.
constexpr const char* kTwoStates = R"({
  "parameters": [{"name": "Go", "kind": "trigger"}, {"name": "Seen", "kind": "int"}],
  "layers": [{"name": "Base", "defaultState": "A",
              "states": [{"name": "A"}, {"name": "B"}],
              "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "true"}]}]},
             {"name": "Top", "defaultState": "T", "states": [{"name": "T"}]}]})";

using AnimatorStateTest = EngineTest;

// Wraps a finished instance in a spec whose factory returns that same object at each call, so the
// test decides which recorder sits where. Two animators playing such a graph would therefore share
// the instance, unlike behaviours created from a graph file.
eng::StateBehaviourSpec Made(std::shared_ptr<eng::StateBehaviour> behaviour) {
    return {"test", [behaviour] { return behaviour; }};
}

TEST_F(AnimatorStateTest, BehavioursHearEnterUpdateAndExitOfTheirStateInOrder) {
    std::vector<Entry> log;
    eng::testing::AnimLibrary library;
    eng::AnimatorGraph graph = library.EditableGraph(kTwoStates);
    // This refers into graph, so the pushes have to be done before graph is moved into the shared
    // pointer below.
    auto& a = graph.layers[0].states[0].behaviours;
    a.push_back(Made(std::make_shared<Recorder>(1, "A", log)));
    a.push_back(Made(std::make_shared<Recorder>(2, "A", log)));
    graph.layers[0].states[1].behaviours.push_back(Made(std::make_shared<Recorder>(3, "B", log)));
    graph.layers[1].states[0].behaviours.push_back(Made(std::make_shared<Recorder>(4, "T", log)));
    auto& animator = world().CreateObject("fighter").AddComponent<eng::Animator>();
    animator.SetGraph(std::make_shared<const eng::AnimatorGraph>(std::move(graph)));

    // The default states are entered as part of the first evaluation, one layer at a time: layer 0
    // enters and updates before layer 1 enters.
    animator.Evaluate(0.1);
    // The next evaluation carries out the whole transition: A hears its exit and no further
    // update, and B hears both its entry and its first update in the same pass.
    animator.SetTrigger("Go");
    animator.Evaluate(0.1);
    // EnterState reports at once, with no evaluation after it: the log ends with B's exit and the
    // two entries into A, and holds no update for them.
    animator.EnterState("A", 0, 0.5f);
    std::vector<std::string> seen;
    for (const auto& e : log)
        seen.push_back(e.what + " #" + std::to_string(e.behaviour) + " L" +
                       std::to_string(e.layer));
    const std::vector<std::string> expected = {
        "enter A #1 L0",  "enter A #2 L0",  "update A #1 L0", "update A #2 L0",  // first evaluation
        "enter T #4 L1",  "update T #4 L1",                                      // then layer 1
        "exit A #1 L0",   "exit A #2 L0",   "enter B #3 L0",  "update B #3 L0",  // the transition
        "update T #4 L1",                                                        //
        "exit B #3 L0",   "enter A #1 L0",  "enter A #2 L0"};                    // EnterState
    EXPECT_EQ(seen, expected);
}

TEST_F(AnimatorStateTest, ABehaviourReplacingTheGraphDuringEntryEndsTheWalkSafely) {
    std::vector<Entry> log;
    eng::testing::AnimLibrary library;
    eng::AnimatorGraph graph = library.EditableGraph(kTwoStates);
    auto& a = graph.layers[0].states[0].behaviours;
    a.push_back(Made(std::make_shared<Recorder>(1, "A", log)));
    a.push_back(Made(std::make_shared<Dropper>()));
    a.push_back(Made(std::make_shared<Recorder>(2, "A", log)));
    auto& animator = world().CreateObject("fighter").AddComponent<eng::Animator>();
    animator.SetGraph(std::make_shared<const eng::AnimatorGraph>(std::move(graph)));
    // Recorder 1 hears the entry, then the Dropper removes the graph. The single log entry shows
    // that recorder 2 is not told of the entry and that recorder 1 gets no update from the graph
    // that has gone.
    animator.Evaluate(0.1);
    EXPECT_EQ(animator.Graph(), nullptr);
    EXPECT_EQ(animator.LayerCount(), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].behaviour, 1);
    animator.Evaluate(0.1);  // nothing left to play
}

TEST_F(AnimatorStateTest, RegisteredBehavioursComeFromTheGraphFileOnePerAnimator) {
    // Registration has to come before the graph is read: as the refusals below show, a type name
    // that the registry lacks makes reading fail.
    eng::RegisterAnimTypes(engine().Types());
    eng::RegisterStateBehaviour<Counter>(engine().Types(), "Test.Counter")
        .Field("step", &Counter::step, eng::FieldKind::Int);
    eng::testing::AnimLibrary library;
    const std::string json = R"({"parameters": [{"name": "Seen", "kind": "int"}],
      "layers": [{"name": "Base", "defaultState": "A",
                  "states": [{"name": "A", "behaviours": [{"type": "Test.Counter", "fields": {"step": 5}}]}]}]})";
    auto graph = library.Graph(json);
    ASSERT_NE(graph, nullptr);
    auto& first = world().CreateObject("first").AddComponent<eng::Animator>();
    auto& second = world().CreateObject("second").AddComponent<eng::Animator>();
    first.SetGraph(graph);
    second.SetGraph(graph);
    // A time step of zero is enough to enter the default state, so each animator's "Seen" is 5
    // after this.
    first.Evaluate(0);
    second.Evaluate(0);
    // Entering the state that is already playing counts as a new entry, which takes the first
    // animator to 5 + 5 = 10 while the second stays at 5.
    first.EnterState("A");
    EXPECT_EQ(first.GetInteger("Seen"), 10);
    EXPECT_EQ(second.GetInteger("Seen"), 5);  // its own instance, not the first's

    // Each refusal has to give both the place, as a JSON pointer to the behaviour, and the cause.
    // The second entry names a component type, which must be refused just like an unknown name.
    const struct {
        const char* behaviour;
        const char* named;
    } bad[] = {
        {R"({"type": "Test.Missing"})", "\"Test.Missing\" is not a registered state behaviour"},
        {R"({"type": "eng.Animator"})", "\"eng.Animator\" is not a registered state behaviour"},
        {R"({"type": "Test.Counter", "fields": {"step": "five"}})", "field \"step\""}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.behaviour);
        std::string text = R"({"layers": [{"name": "Base", "defaultState": "A",
            "states": [{"name": "A", "behaviours": [)" +
                           std::string(b.behaviour) + "]}]}]}";
        std::string error;
        EXPECT_FALSE(
            eng::AnimatorGraphFromJson(text, "g.animgraph.json", {}, &engine().Types(), &error));
        EXPECT_NE(error.find("/layers/0/states/0/behaviours/0"), std::string::npos) << error;
        EXPECT_NE(error.find(b.named), std::string::npos) << error;
    }
}

}  // namespace
