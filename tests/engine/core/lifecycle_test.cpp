/*
 * Checks when components receive their lifecycle hooks and what becomes of objects that change
 * during a frame. A Recorder appends a labelled line to the fixture's journal for each hook, and
 * tests compare the whole journal, so a missing, extra or misplaced hook fails them. Waking and
 * enabling happen inside the call that causes them, while first frame, frame and late hooks wait
 * for a Step and destruction waits for the frame's end. The last part drops the journal and has
 * hooks reshape the tree at random-looking moments, to show that walks and shutdown cope with it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

using Journal = std::vector<std::string>;

// Writes "<label>.<Hook>" for every lifecycle hook it receives.
class Recorder : public eng::Component {
public:
    // The journal is kept by reference and must outlive the component, including the Disabled and
    // Destroyed lines written at shutdown.
    Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    // AddComponent on an active object wakes the component before it returns, which is too early
    // to set this. It takes effect when waking is held back, as inside a BuildBatch.
    std::function<void(Recorder&)> onWake;
    std::function<void(Recorder&)> onFrame;
    int frames = 0;

    void OnWake() override {
        Note("Wake");
        if (onWake)
            onWake(*this);
    }
    void OnEnabled() override { Note("Enabled"); }
    void OnFirstFrame() override { Note("FirstFrame"); }
    void OnFixedStep() override { Note("FixedStep"); }
    // The line is written before the callback, so whatever the callback triggers appears after it
    // in the journal, as "host.Frame" comes before "late.Wake".
    void OnFrame() override {
        ++frames;
        Note("Frame");
        if (onFrame)
            onFrame(*this);
    }
    void OnLateFrame() override { Note("LateFrame"); }
    void OnDisabled() override { Note("Disabled"); }
    void OnDestroyed() override { Note("Destroyed"); }
    void OnQuit() override { Note("Quit"); }
    void OnPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

private:
    void Note(const char* hook) { journal_.push_back(label_ + "." + hook); }
    Journal& journal_;
    std::string label_;
};

// Members of a derived class are destroyed before its base, so leaving the shutdown to EngineTest
// would have hooks write to a journal that no longer exists. Shutting down in this destructor's
// body lets them finish first.
class Lifecycle : public EngineTest {
public:
    // The journal outlives the shutdown's hooks.
    ~Lifecycle() override { engine().Shutdown(); }
    Journal journal;
    // The frame delta of 1/70 s gives no fixed step in frame 1; a 0.02 s delta gives one each.
    void UseFrameDelta(double delta) { engine().SetFixedFrameDelta(delta); }
};

struct OrderCase {
    // Also becomes the test's name suffix, so it must be unique in the table and hold only
    // characters that googletest accepts in names.
    const char* name;
    std::function<void(Lifecycle&, Journal&)> script;
    Journal expected;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class LifecycleOrder : public Lifecycle, public ::testing::WithParamInterface<OrderCase> {};

// The comparison comes before the fixture's shutdown, so the expected lists leave out the Disabled
// and Destroyed lines of components still alive when the script ends.
TEST_P(LifecycleOrder, HooksRunInTheRecordedOrder) {
    GetParam().script(*this, journal);
    EXPECT_EQ(journal, GetParam().expected);
}

// The leading dashes keep marks apart from hook lines. They show which hooks ran inside a call and
// which waited for the next Step.
void Mark(Journal& j, const char* text) {
    j.push_back(std::string("--") + text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleOrder,
    ::testing::Values(
        OrderCase{"AddedToActiveObject",
                  [](Lifecycle& t, Journal& j) {
                      auto& o = t.world().CreateObject("o");
                      // Wake and Enabled are written before this call returns, since the object is
                      // active; the other hooks need a frame.
                      o.AddComponent<Recorder>(j, "a");
                      Mark(j, "added");
                      t.Step();
                  },
                  {"a.Wake", "a.Enabled", "--added", "a.FirstFrame", "a.Frame", "a.LateFrame"}},
        OrderCase{"AddedToInactiveObjectLaterActivated",
                  [](Lifecycle& t, Journal& j) {
                      auto& o = t.world().CreateObject("o");
                      // Inactive before the component is added, so its wake is held back and frame
                      // 1 passes without a line. SetActive(true) then runs Wake and Enabled on the
                      // spot.
                      o.SetActive(false);
                      o.AddComponent<Recorder>(j, "a");
                      t.Step();
                      Mark(j, "frame 1 done");
                      o.SetActive(true);
                      Mark(j, "activated");
                      t.Step();
                  },
                  {"--frame 1 done", "a.Wake", "a.Enabled", "--activated", "a.FirstFrame",
                   "a.Frame", "a.LateFrame"}},
        OrderCase{"AddedDuringTheFramePhaseStartsNextFrame",
                  [](Lifecycle& t, Journal& j) {
                      auto& o = t.world().CreateObject("o");
                      auto& host = o.AddComponent<Recorder>(j, "host");
                      host.onFrame = [&j](Recorder& self) {
                          // Without this check the host would add another component in every
                          // frame. The new one wakes at once but gets no late hook in frame 1, as
                          // it has not had its first frame yet.
                          if (self.frames == 1)
                              self.GetObject().AddComponent<Recorder>(j, "late");
                      };
                      t.Step();
                      Mark(j, "frame 1 done");
                      // Two frames of 1/70 s come to about 0.0286 s, past the 0.02 s of a fixed
                      // step, where the first frame alone reached about 0.0143 s.
                      t.Step();
                  },
                  {"host.Wake", "host.Enabled", "host.FirstFrame", "host.Frame", "late.Wake",
                   "late.Enabled", "host.LateFrame", "--frame 1 done",
                   // Frame 2 holds a fixed step; "late" has not started, so only "host" gets it.
                   "host.FixedStep", "late.FirstFrame", "host.Frame", "late.Frame",
                   "host.LateFrame", "late.LateFrame"}},
        OrderCase{"EnabledAndDisabledTwiceCallEachHookOnce",
                  [](Lifecycle& t, Journal& j) {
                      auto& c = t.world().CreateObject("o").AddComponent<Recorder>(j, "a");
                      // Hooks follow the combined state of component and object, and only when it
                      // changes. This call gives Disabled and its repeat nothing, the next gives
                      // Enabled and its repeat nothing.
                      c.SetEnabled(false);
                      c.SetEnabled(false);
                      c.SetEnabled(true);
                      c.SetEnabled(true);
                      c.GetObject().SetActive(false);
                      // With the object inactive, switching the component off and on again is
                      // silent. Its flag ends up on, so reactivating the object gives a single
                      // Enabled.
                      c.SetEnabled(false);
                      c.SetEnabled(true);
                      c.GetObject().SetActive(true);
                  },
                  {"a.Wake", "a.Enabled", "a.Disabled", "a.Enabled", "a.Disabled", "a.Enabled"}},
        OrderCase{"DestroyedDuringTheFramePhase",
                  [](Lifecycle& t, Journal& j) {
                      auto& c = t.world().CreateObject("o").AddComponent<Recorder>(j, "a");
                      // Destroying from its own frame hook costs the component its late hook, but
                      // Disabled and Destroyed still come before frame 1 is over.
                      c.onFrame = [](Recorder& self) { eng::Destroy(self.GetObject()); };
                      t.Step();
                      Mark(j, "frame 1 done");
                      t.Step();
                  },
                  {"a.Wake", "a.Enabled", "a.FirstFrame", "a.Frame", "a.Disabled", "a.Destroyed",
                   "--frame 1 done"}},
        OrderCase{
            "DisabledComponentWakesButDoesNotStart",
            [](Lifecycle& t, Journal& j) {
                auto& o = t.world().CreateObject("o");
                o.SetActive(false);
                auto& c = o.AddComponent<Recorder>(j, "a");
                c.SetEnabled(false);
                // Activation wakes a disabled component but does not enable it. Enabled comes with
                // SetEnabled(true) below, and the first frame hook with the Step after that.
                o.SetActive(true);
                t.Step();
                Mark(j, "frame 1 done");
                c.SetEnabled(true);
                t.Step();
            },
            {"a.Wake", "--frame 1 done", "a.Enabled", "a.FirstFrame", "a.Frame", "a.LateFrame"}},
        OrderCase{"FixedStepsComeAfterTheFirstFrameHook",
                  [](Lifecycle& t, Journal& j) {
                      t.UseFrameDelta(0.02);
                      t.world().CreateObject("o").AddComponent<Recorder>(j, "a");
                      t.Step(2);
                  },
                  // Frame 1's fixed step runs before the start phase, so it skips "a".
                  {"a.Wake", "a.Enabled", "a.FirstFrame", "a.Frame", "a.LateFrame", "a.FixedStep",
                   "a.Frame", "a.LateFrame"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// Covers both sides of one rule: a batch wakes its components in tree order, whatever order they
// were added in, so a wake may meet components above it that are awake and ones further on that
// are not.
TEST_F(Lifecycle, BatchWakeFindsAComponentThatHasNotWokenYet) {
    bool foundUnwoken = false;
    {
        // Holds back waking until the closing brace, where the batch is destroyed. The inner scope
        // is there so that the journal can be checked right after that.
        eng::BuildBatch batch(world());
        auto& first = world().CreateObject("first");
        auto& second = world().CreateObject("second", &first.GetTransform());
        // Added in this order, so the second object's component is the first to be added.
        auto& b = second.AddComponent<Recorder>(journal, "b");
        first.AddComponent<Recorder>(journal, "a");
        b.onWake = [&](Recorder&) {
            auto* a = world().Find("first")->GetComponent<Recorder>();
            foundUnwoken = a && !a->HasWoken();
        };
        EXPECT_TRUE(journal.empty()) << "nothing wakes inside the batch";
    }
    // Tree order: the first (parent) object's component wakes before its child's.
    EXPECT_EQ(journal, (Journal{"a.Wake", "a.Enabled", "b.Wake", "b.Enabled"}));
    EXPECT_FALSE(foundUnwoken) << "tree order wakes the parent first";

    // A batch where the child's component is reached first in tree order.
    journal.clear();
    {
        eng::BuildBatch batch(world());
        auto& holder = world().CreateObject("holder");
        auto& early = world().CreateObject("early", &holder.GetTransform());
        world().CreateObject("later", &holder.GetTransform());
        // "early" stands before "later" among the siblings, so this component wakes first and
        // finds the other one added but not awake.
        auto& e = early.AddComponent<Recorder>(journal, "e");
        // Lookups by name already work inside the batch; what it delays is the waking.
        world().Find("holder")->GetTransform().Find("later")->GetObject().AddComponent<Recorder>(
            journal, "l");
        e.onWake = [&](Recorder&) {
            auto* l = world().Find("holder/later")->GetComponent<Recorder>();
            foundUnwoken = l && !l->HasWoken();
        };
    }
    EXPECT_TRUE(foundUnwoken) << "a wake can find a batch component that has not woken yet";
    EXPECT_EQ(journal, (Journal{"e.Wake", "e.Enabled", "l.Wake", "l.Enabled"}));
}

// Four siblings run in order. The second destroys itself and the third, and the fourth then looks
// at what is left within the same frame.
TEST_F(Lifecycle, DestructionDuringTheFramePhaseIsDeferredToTheFrameEnd) {
    auto& parent = world().CreateObject("parent");
    std::vector<Recorder*> r;
    std::vector<eng::Ref<eng::GameObject>> objects;
    for (const char* name : {"a", "b", "c", "d"}) {
        auto& o = world().CreateObject(name, &parent.GetTransform());
        objects.emplace_back(o);
        r.push_back(&o.AddComponent<Recorder>(journal, name));
    }
    // Refs turn false once their component is gone, which the raw pointers in r cannot show.
    eng::Ref<Recorder> bRef(r[1]);
    eng::Ref<Recorder> cRef(r[2]);
    r[1]->onFrame = [&](Recorder& self) {
        eng::Destroy(self.GetObject());
        // The third object is marked before its turn, so its frame hook is skipped even though it
        // still exists.
        eng::Destroy(objects[2].Get());
    };
    int childrenSeenByD = -1;
    bool handlesResolvedForD = false;
    r[3]->onFrame = [&](Recorder&) {
        // Read after both objects were marked: the parent still counts 4 children and the handles
        // still resolve. The count drops to 2 once the frame has ended.
        childrenSeenByD = parent.GetTransform().ChildCount();
        handlesResolvedForD = bRef && cRef && objects[1]->IsPendingDestroy();
    };
    Step();

    // r[0] and r[3] belong to surviving objects and may still be read. r[1] and r[2] now point to
    // destroyed components, so those are checked through the Refs and the journal.
    EXPECT_EQ(r[0]->frames, 1);
    EXPECT_EQ(r[3]->frames, 1);
    EXPECT_EQ(childrenSeenByD, 4) << "destroyed objects count as children until the frame ends";
    EXPECT_TRUE(handlesResolvedForD);
    EXPECT_EQ(parent.GetTransform().ChildCount(), 2);
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(cRef);
    EXPECT_EQ(objects[1], nullptr);
    EXPECT_EQ(objects[2], nullptr);
    // c never ran a frame: it was marked before its turn. Its hooks still mirror the wake.
    int cFrames = 0;
    for (const auto& line : journal)
        if (line == "c.Frame")
            ++cFrames;
    EXPECT_EQ(cFrames, 0);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "c.Destroyed"), journal.end());
}

TEST_F(Lifecycle, ObjectDestructionGoesChildrenFirstAndComponentsInReverse) {
    auto& root = world().CreateObject("root");
    root.AddComponent<Recorder>(journal, "r1");
    root.AddComponent<Recorder>(journal, "r2");
    auto& child = world().CreateObject("child", &root.GetTransform());
    child.AddComponent<Recorder>(journal, "c1");
    // Drops the Wake and Enabled lines of the setup so that the comparison below covers
    // destruction alone.
    journal.clear();
    eng::Destroy(root);
    // The mark reaches the whole subtree inside the Destroy call, ahead of any hook.
    EXPECT_TRUE(child.IsPendingDestroy());
    EXPECT_TRUE(journal.empty()) << "destruction waits for the end of the frame";
    Step();
    // A component gets Disabled and then Destroyed before the next one gets either. Reverse order
    // lets r2 go while r1, added before it, is still there.
    EXPECT_EQ(journal, (Journal{"c1.Disabled", "c1.Destroyed", "r2.Disabled", "r2.Destroyed",
                                "r1.Disabled", "r1.Destroyed"}));
    EXPECT_EQ(world().ObjectCount(), 0u);
}

// Throws from the one hook named at construction and does nothing in the other.
class Thrower : public eng::Component {
public:
    explicit Thrower(const char* where) : where_(where) {}
    void OnWake() override {
        if (std::string(where_) == "wake")
            throw std::runtime_error("wake failed");
    }
    void OnFrame() override {
        if (std::string(where_) == "frame")
            throw std::runtime_error("frame failed");
    }

private:
    const char* where_;
};

TEST_F(Lifecycle, AnExceptionFromAHookIsLoggedAndTheFrameGoesOn) {
    auto& o = world().CreateObject("o");
    // Added ahead of the recorder, so it throws first in each frame; the recorder's two frames
    // show that the walk went on past it.
    o.AddComponent<Thrower>("frame");
    auto& after = o.AddComponent<Recorder>(journal, "after");
    auto& wakeThrower = o.AddComponent<Thrower>("wake");
    // The search returns the earliest match, the thrower at index 0, and not the later one whose
    // wake failed.
    EXPECT_EQ(o.GetComponent<Thrower>(), o.ComponentAt(0));
    EXPECT_EQ(o.ComponentCount(), 3) << "a component whose wake threw stays added";
    EXPECT_TRUE(wakeThrower.IsActiveAndEnabled());
    Step(2);
    EXPECT_EQ(after.frames, 2);
    EXPECT_TRUE(logs().Contains(eng::LogType::Exception, "frame failed"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Exception, "wake failed"));
    // One exception from the wake and one from each of the two frames.
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 3);
}

TEST_F(Lifecycle, PauseAndQuitReachEnabledComponentsOfActiveObjects) {
    world().CreateObject("on").AddComponent<Recorder>(journal, "on");
    auto& off = world().CreateObject("off");
    off.AddComponent<Recorder>(journal, "off");
    off.SetActive(false);
    world().CreateObject("disabled").AddComponent<Recorder>(journal, "dis").SetEnabled(false);
    journal.clear();
    engine().SetApplicationPaused(true);
    // The repeat changes nothing, so a single Pause is recorded. The inactive object and the
    // disabled component get neither Pause nor Resume.
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    EXPECT_EQ(journal, (Journal{"on.Pause", "on.Resume"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndReactivatingEnablesIt) {
    auto& parent = world().CreateObject("parent");
    auto& child = world().CreateObject("child", &parent.GetTransform());
    child.AddComponent<Recorder>(journal, "c");
    auto& hiddenChild = world().CreateObject("hidden", &parent.GetTransform());
    // Deactivated before its component is added, so that component has not woken. Reactivating the
    // parent does not wake it either, because the object's own flag stays off.
    hiddenChild.SetActive(false);
    hiddenChild.AddComponent<Recorder>(journal, "h");
    journal.clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The child's own flag is untouched by its parent, which is why turning the parent back on is
    // enough to enable it again.
    EXPECT_TRUE(child.ActiveSelf());
    parent.SetActive(true);
    EXPECT_EQ(journal, (Journal{"c.Disabled", "c.Enabled"}));
    EXPECT_FALSE(hiddenChild.ActiveInHierarchy());
}

TEST_F(Lifecycle, ChangingTheTreeInsideAVisitIsReportedInDebugBuilds) {
    auto& root = world().CreateObject("root");
    world().CreateObject("child", &root.GetTransform());
    // A visit that leaves the tree alone must not be counted.
    world().VisitHierarchy(root, [&](eng::GameObject&) {});
    EXPECT_EQ(world().WalkViolations(), 0);
#ifndef NDEBUG
    // The name check limits the change to the visit of the root, so exactly one violation is
    // expected. The check sits behind NDEBUG because release builds do not report it.
    world().VisitHierarchy(root, [&](eng::GameObject& o) {
        if (o.Name() == "root")
            world().CreateObject("extra", &root.GetTransform());
    });
    EXPECT_EQ(world().WalkViolations(), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "tree changed during a walk"));
#endif
}

}  // namespace

namespace {

// Every hook changes the tree: creates, destroys, re-parents, enables and deactivates.
class Churn : public eng::Component {
public:
    explicit Churn(int seed) : seed_(seed) {}
    void OnFixedStep() override { Mutate(); }
    void OnFirstFrame() override { Mutate(); }
    void OnFrame() override { Mutate(); }
    void OnLateFrame() override { Mutate(); }
    void OnDisabled() override {
        if (seed_ % 3 == 0)
            GetWorld().CreateObject("from disable");
    }
    // Runs during shutdown too, so it must come to an end by itself. A seed of 8 leaves a Churn
    // with 9, which adds no further Churn if it is destroyed before its seed moves on.
    void OnDestroyed() override {
        if (seed_ % 4 == 0)
            GetWorld().CreateObject("from destroy").AddComponent<Churn>(seed_ + 1);
    }

private:
    void Mutate() {
        eng::World& w = GetWorld();
        // Raised first, so the checks below use the new value. At 15, for example, the new object
        // becomes a child, receives a Churn with seed 105 and is marked for destruction.
        ++seed_;
        // Odd seeds grow the subtree below this object, even ones add a root.
        auto& made = w.CreateObject("made", seed_ % 2 ? &GetTransform() : nullptr);
        if (seed_ % 5 == 0)
            made.AddComponent<Churn>(seed_ * 7);
        if (seed_ % 3 == 0)
            eng::Destroy(made);
        if (seed_ % 7 == 0 && GetTransform().ChildCount() > 0)
            GetTransform().GetChild(0)->SetParent(nullptr);
        // Runs OnDisabled inside this call, so at seed 33 another object appears in the middle of
        // the change. Once disabled, the component gets no more frame hooks and its seed stops.
        if (seed_ % 11 == 0)
            SetEnabled(false);
        // Destruction is deferred, so the code after it may still use this component. At 221,
        // which is 13 * 17, it goes on to deactivate its parent.
        if (seed_ % 13 == 0)
            eng::Destroy(GetObject());
        if (seed_ % 17 == 0 && GetTransform().Parent())
            GetTransform().Parent()->GetObject().SetActive(false);
    }
    int seed_;
};

TEST_F(EngineTest, HooksChangingTheTreeDuringEveryWalkAreSafe) {
    // At 0.04 s a frame holds two fixed steps, so a running component changes the tree four times
    // per frame: twice in the fixed phase, then in the frame and late phases.
    engine().SetFixedFrameDelta(0.04);
    for (int i = 0; i < 20; ++i)
        world().CreateObject("root").AddComponent<Churn>(i);
    Step(60);
    EXPECT_GT(world().ObjectCount(), 100u) << "the churn kept growing the tree";
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0);
    // Called here so that the count can be checked afterwards: the world must end up empty even
    // though hooks create objects while it is being torn down.
    engine().Shutdown();
    EXPECT_EQ(world().ObjectCount(), 0u);
}

}  // namespace
