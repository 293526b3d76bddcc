/*
 * Drives coroutine routines hosted by a component, frame by frame, and checks when they resume and
 * how they end. Each routine writes to a journal as it passes a wait, so the journal shows both
 * order and timing. A shared counter records when a routine's locals are destroyed, which shows
 * that its frame was released. The fixture's Step calls advance the engine; between them nothing
 * resumes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tasks/routine.h"
#include "tests/support/engine_fixture.h"

namespace {

// Locals of a routine report their destruction here.
struct Witness {
    // Shared with the test, so the count can still be read after the routine's frame is gone. A
    // null pointer means nothing is counted.
    std::shared_ptr<int> destroyed;
    ~Witness() {
        if (destroyed)
            ++*destroyed;
    }
};

class Host : public eng::Component {};

using Journal = std::vector<std::string>;

eng::Routine Steps(Journal& journal, std::shared_ptr<int> destroyed) {
    // Created only once the body starts, so a routine that is refused before running adds nothing
    // to the count.
    Witness w{std::move(destroyed)};
    journal.push_back("start");
    co_await eng::routine::NextFrame();
    journal.push_back("frame");
    co_await eng::routine::Seconds(0.1);
    journal.push_back("seconds");
    co_await eng::routine::EndOfFrame();
    journal.push_back("end of frame");
    co_await eng::routine::NextFixedStep();
    journal.push_back("fixed");
}

class Routines : public EngineTest {
public:
    Journal journal;
    std::shared_ptr<int> destroyed = std::make_shared<int>(0);
    Host& MakeHost() { return world().CreateObject("host").AddComponent<Host>(); }
};

TEST_F(Routines, ARoutineRunsToItsFirstWaitAtOnceAndThenByItsWaits) {
    auto& host = MakeHost();
    auto handle = host.StartRoutine(Steps(journal, destroyed));
    EXPECT_EQ(journal, (Journal{"start"}));
    EXPECT_TRUE(handle.IsRunning());
    Step();
    EXPECT_EQ(journal, (Journal{"start", "frame"}));
    // The 0.1 s wait begins in the first frame. Six more frames make about 0.086 s, and the
    // seventh reaches 7/70 = 0.1 s.
    Step(6);  // 6/70 s < 0.1 s
    EXPECT_EQ(journal.size(), 2u);
    Step();
    // Both entries come from one frame: the wait for seconds ends during it, and the wait for its
    // end is met before Step returns.
    EXPECT_EQ(journal, (Journal{"start", "frame", "seconds", "end of frame"}));
    StepSeconds(0.05);
    EXPECT_EQ(journal.back(), "fixed");
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(*destroyed, 1);
}

struct StopCase {
    const char* name;
    void (*stop)(Host& host, eng::RoutineHandle handle);
};

TEST_F(Routines, ARoutineStopsSilentlyWithItsLocalsDestroyed) {
    const StopCase cases[] = {
        {"stopped", [](Host& h, eng::RoutineHandle r) { h.StopRoutine(r); }},
        {"all stopped", [](Host& h, eng::RoutineHandle) { h.StopAllRoutines(); }},
        {"host destroyed", [](Host& h, eng::RoutineHandle) { eng::Destroy(h); }},
        {"object deactivated", [](Host& h, eng::RoutineHandle) { h.GetObject().SetActive(false); }},
    };
    for (const auto& c : cases) {
        journal.clear();
        *destroyed = 0;
        // A new host for each case, because the one before may be destroyed or inactive.
        auto& host = MakeHost();
        auto handle = host.StartRoutine(Steps(journal, destroyed));
        c.stop(host, handle);
        Step(3);
        EXPECT_EQ(journal, (Journal{"start"})) << c.name;
        // Exactly one destruction: the locals are released, and not twice. The handle must still
        // answer although its host may be gone.
        EXPECT_EQ(*destroyed, 1) << c.name;
        EXPECT_FALSE(handle.IsRunning()) << c.name;
    }
    // Stopping is a normal end, so none of the four ways may log anything.
    EXPECT_EQ(logs().messages.size(), 0u);
}

TEST_F(Routines, ARoutineCanWaitForAnother) {
    auto& host = MakeHost();
    auto inner = [](Journal& j) -> eng::Routine {
        co_await eng::routine::NextFrame();
        co_await eng::routine::NextFrame();
        j.push_back("inner done");
    };
    // The inner routine is handed over unstarted and starts only when outer passes it to
    // StartRoutine. These lambdas capture nothing: captures would live in the lambda object,
    // whereas parameters are kept in the coroutine's own frame.
    auto outer = [](Host& h, Journal& j, eng::Routine in) -> eng::Routine {
        co_await h.StartRoutine(std::move(in));
        j.push_back("outer resumed");
    };
    host.StartRoutine(outer(host, journal, inner(journal)));
    Step(3);
    EXPECT_EQ(journal, (Journal{"inner done", "outer resumed"}));
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    auto& host = MakeHost();
    host.GetObject().SetActive(false);
    auto handle = host.StartRoutine(Steps(journal, destroyed));
    // A refused start gives an empty handle, which tests as false.
    EXPECT_FALSE(handle);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(*destroyed, 0) << "the routine never ran";
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
}

TEST_F(Routines, AFailingRoutineIsLoggedAndEnds) {
    auto& host = MakeHost();
    auto failing = []() -> eng::Routine {
        // Waiting first makes the exception surface during a later Step rather than inside
        // StartRoutine.
        co_await eng::routine::NextFrame();
        throw std::runtime_error("routine failed");
    };
    auto handle = host.StartRoutine(failing());
    Step(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(logs().Contains(eng::LogType::Exception, "routine failed"));
}

TEST_F(Routines, ARoutineStoppingItselfEndsAtItsNextWait) {
    auto& host = MakeHost();
    auto self = [](Host& h, Journal& j) -> eng::Routine {
        co_await eng::routine::NextFrame();
        // A coroutine can't be destroyed while it is executing, so the stop takes hold at the next
        // wait: "after stop" is still written, "never" is not.
        h.StopAllRoutines();
        j.push_back("after stop");
        co_await eng::routine::NextFrame();
        j.push_back("never");
    };
    host.StartRoutine(self(host, journal));
    Step(3);
    EXPECT_EQ(journal, (Journal{"after stop"}));
}

}  // namespace
