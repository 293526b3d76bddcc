/*
 * Checks the engine's coroutine tasks: when they start, in which frame they resume, and how
 * results, failures and cancellation reach whoever waits. A task does nothing until it is awaited
 * or set going with Forget, which runs it up to its first unfinished wait and leaves it to the
 * scheduler. Small helper coroutines wrap a wait and report through references to the test's
 * locals, so those locals must outlive the task. Steps of 1/70 s then move the engine on, and the
 * tests compare what was reported after each one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tasks/task.h"
#include "tests/support/engine_fixture.h"

namespace {

using Tasks = EngineTest;

eng::Task<> MarkAround(std::vector<std::string>& journal, eng::Task<> wait) {
    journal.push_back("before");
    // Awaiting is what starts the inner task, so its wait begins only after "before" has been
    // written.
    co_await std::move(wait);
    journal.push_back("after");
}

TEST_F(Tasks, CodeBeforeTheFirstWaitRunsInsideTheStartCall) {
    std::vector<std::string> journal;
    auto task = MarkAround(journal, eng::NextFrame());
    EXPECT_TRUE(journal.empty()) << "tasks are lazy";
    std::move(task).Forget();
    EXPECT_EQ(journal, (std::vector<std::string>{"before"}));
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"before", "after"}));
}

eng::Task<> RecordFrame(std::int64_t& resumedAt, eng::Task<> wait) {
    co_await std::move(wait);
    resumedAt = eng::Engine::Current()->Clock().FrameCount();
}

// Starts a NextFrame wait from inside a frame hook.
class StartsWaitInFrame : public eng::Component {
public:
    // Frame numbers start at 1 here, so -1 can stand for "not yet".
    std::int64_t startedAt = -1;
    std::int64_t resumedAt = -1;
    void OnFrame() override {
        // The hook runs every frame; without this guard each frame would start another wait and
        // overwrite the first result.
        if (startedAt >= 0)
            return;
        startedAt = eng::Engine::Current()->Clock().FrameCount();
        RecordFrame(resumedAt, eng::NextFrame()).Forget();
    }
};

TEST_F(Tasks, NextFrameNeverResumesInTheSameFrame) {
    auto& c = world().CreateObject("o").AddComponent<StartsWaitInFrame>();
    Step();
    EXPECT_EQ(c.startedAt, 1);
    EXPECT_EQ(c.resumedAt, -1) << "the frame-timing run of frame 1 comes after the frame hook";
    Step();
    EXPECT_EQ(c.resumedAt, 2);

    // A yield at frame timing, started from the frame hook, resumes in that same frame.
    std::int64_t yielded = -1;
    struct Yielder : eng::Component {
        std::int64_t* out = nullptr;
        void OnFrame() override {
            // The pointer is null until the test sets it after AddComponent. Once the first task
            // has written a frame number the value is no longer negative, so no second task
            // starts.
            if (out && *out < 0)
                RecordFrame(*out, eng::Yield(eng::Timing::Frame)).Forget();
        }
    };
    world().CreateObject("y").AddComponent<Yielder>().out = &yielded;
    Step();  // woken at once, so frame 3 starts it and runs its frame hook
    EXPECT_EQ(yielded, 3);
}

// The flag stays false when the wait throws, so it reports a normal end only.
eng::Task<> FlagWhenDone(bool& done, eng::Task<> wait) {
    co_await std::move(wait);
    done = true;
}

TEST_F(Tasks, AScaledDelayStopsAtTimeScaleZeroWhileAnUnscaledOneEnds) {
    clock().SetTimeScale(0.0);
    bool scaledDone = false;
    bool unscaledDone = false;
    bool realDone = false;
    FlagWhenDone(scaledDone, eng::Delay(0.1, eng::DelayKind::Scaled)).Forget();
    FlagWhenDone(unscaledDone, eng::Delay(0.1, eng::DelayKind::Unscaled)).Forget();
    FlagWhenDone(realDone, eng::Delay(0.1, eng::DelayKind::Realtime)).Forget();
    // Six frames make about 0.086 s and the seventh reaches 0.1 s.
    Step(6);
    EXPECT_FALSE(unscaledDone) << "6 frames of 1/70 s are less than 0.1 s";
    Step();
    EXPECT_TRUE(unscaledDone);
    EXPECT_TRUE(realDone);
    // Five more seconds pass with the time scale at zero, and the scaled delay must use up none of
    // its 0.1 s.
    StepSeconds(5.0);
    EXPECT_FALSE(scaledDone);
    clock().SetTimeScale(1.0);
    // The scaled delay still has its full length to go, so it needs seven frames at normal speed.
    Step(7);
    EXPECT_TRUE(scaledDone);
}

TEST_F(Tasks, WaitUntilTrueAtOnceTakesNoFrame) {
    bool done = false;
    FlagWhenDone(done, eng::WaitUntil([] { return true; })).Forget();
    EXPECT_TRUE(done);

    int polls = 0;
    bool later = false;
    // The condition counts its own calls: the first happens inside Forget, the second and third in
    // the next two frames, where 3 >= 3 ends the wait.
    FlagWhenDone(later, eng::WaitUntil([&] { return ++polls >= 3; })).Forget();
    EXPECT_EQ(polls, 1);
    Step();
    EXPECT_FALSE(later);
    Step();
    EXPECT_TRUE(later);
    EXPECT_EQ(polls, 3);

    bool whileDone = false;
    bool flag = true;
    FlagWhenDone(whileDone, eng::WaitWhile([&] { return flag; })).Forget();
    Step();
    EXPECT_FALSE(whileDone);
    // Changing the flag doesn't wake the task by itself; the next frame's poll notices it.
    flag = false;
    Step();
    EXPECT_TRUE(whileDone);
}

// Catching the exception here makes the outer task end normally, so the flag is the only trace of
// the cancellation.
eng::Task<> CatchCancel(bool& canceled, eng::Task<> wait) {
    try {
        co_await std::move(wait);
    } catch (const eng::OperationCanceled&) {
        canceled = true;
    }
}

TEST_F(Tasks, CancellationThrowsOperationCanceledAtTheNextContinuation) {
    eng::CancellationSource source;
    bool canceled = false;
    // Ten seconds is far longer than the test steps, so only the cancellation can end this wait.
    CatchCancel(canceled, eng::Delay(10.0, eng::DelayKind::Scaled, source.Token())).Forget();
    Step();
    source.Cancel();
    EXPECT_FALSE(canceled) << "the wait ends at its next continuation point";
    Step();
    EXPECT_TRUE(canceled);

    bool atOnce = false;
    CatchCancel(atOnce, eng::NextFrame(source.Token())).Forget();
    EXPECT_TRUE(atOnce) << "an already cancelled token ends the wait at once";
}

// Fails one frame after its start rather than at once, so the combinator tests below can have it
// fail while other tasks are still waiting.
eng::Task<> Fails() {
    co_await eng::NextFrame();
    throw std::runtime_error("task failed");
}

eng::Task<> Canceled(eng::CancellationToken token) {
    co_await eng::Delay(5.0, token);
}

TEST_F(Tasks, AForgottenFailureLogsOneExceptionAndACancelledOneNothing) {
    eng::CancellationSource source;
    Canceled(source.Token()).Forget();
    Fails().Forget();
    source.Cancel();
    Step(2);
    // Two tasks ended without a result but only the failure is logged. The detached count below
    // shows that both were released.
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Exception, "task failed"));
    EXPECT_EQ(engine().Scheduler().DetachedCount(), 0u);
}

// With frames at 0 the loop is skipped and the value is ready without any wait.
eng::Task<int> ValueAfter(int frames, int value) {
    for (int i = 0; i < frames; ++i)
        co_await eng::NextFrame();
    co_return value;
}

TEST_F(Tasks, SuppressCancellationTurnsItIntoAFlag) {
    eng::CancellationSource source;
    std::optional<bool> result;
    auto run = [](std::optional<bool>& out, eng::CancellationToken token) -> eng::Task<> {
        // Without a value to return, the wrapper yields just the flag: true if the wait was
        // cancelled. A task with a value yields an optional that holds the value after a normal
        // end, as the member form below shows.
        out = co_await eng::SuppressCancellation(eng::Delay(1.0, token));
    };
    run(result, source.Token()).Forget();
    source.Cancel();
    Step();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);

    // The member form, and a value task ending normally.
    std::optional<bool> notCanceled;
    std::optional<int> value;
    auto member = [](std::optional<bool>& flag, std::optional<int>& out) -> eng::Task<> {
        flag = co_await eng::NextFrame().SuppressCancellation();
        out = co_await ValueAfter(1, 5).SuppressCancellation();
    };
    member(notCanceled, value).Forget();
    // One frame for NextFrame and one for ValueAfter(1, 5), which starts only after the first has
    // ended.
    Step(2);
    ASSERT_TRUE(notCanceled.has_value());
    EXPECT_FALSE(*notCanceled);
    EXPECT_EQ(value, 5);
}

// Waits on its destroy token; reports through flags that outlive it.
class Waiter : public eng::Component {
public:
    Waiter(bool& canceled, bool& finished) : canceled_(canceled), finished_(finished) {}
    void OnWake() override { Run(canceled_, finished_, DestroyToken()).Forget(); }

private:
    // Static on purpose: the component is already destroyed when the cancelled wait resumes, so
    // the coroutine must not touch its members. The references it receives lead to the test's own
    // flags.
    static eng::Task<> Run(bool& canceled, bool& finished, eng::CancellationToken token) {
        try {
            co_await eng::Delay(100.0, token);
            finished = true;
        } catch (const eng::OperationCanceled&) {
            canceled = true;
            // Rethrowing lets the task itself end as cancelled, which is how the test can check
            // that Forget logs nothing for it.
            throw;
        }
    }
    bool& canceled_;
    bool& finished_;
};

TEST_F(Tasks, TheDestroyTokenEndsADestroyedComponentsWaits) {
    bool canceled = false;
    bool finished = false;
    auto& o = world().CreateObject("o");
    o.AddComponent<Waiter>(canceled, finished);
    Step();
    eng::Destroy(o);
    Step();  // destroyed at this frame's end: the token is cancelled
    // The token is cancelled after this frame's waits have been looked at, so the task learns of
    // it one frame later.
    EXPECT_FALSE(canceled);
    Step();
    EXPECT_TRUE(canceled);
    EXPECT_FALSE(finished);
    EXPECT_EQ(engine().Scheduler().PendingCount(eng::Timing::Frame), 0u);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0) << "cancellation ends quietly";
}

eng::Task<> Frames(int frames, std::vector<int>& order, int id) {
    for (int i = 0; i < frames; ++i)
        co_await eng::NextFrame();
    order.push_back(id);
}

TEST_F(Tasks, WhenAnyGivesTheFirstIndexAndTheOthersRunOn) {
    std::vector<int> order;
    int winner = -1;
    auto run = [](int& out, std::vector<int>& order) -> eng::Task<> {
        // Indices follow the position in this vector, so the task that needs one frame wins as
        // index 1. The journal order 1, 2, 0 comes from the frame counts 1, 2 and 3.
        std::vector<eng::Task<>> tasks;
        tasks.push_back(Frames(3, order, 0));
        tasks.push_back(Frames(1, order, 1));
        tasks.push_back(Frames(2, order, 2));
        out = co_await eng::WhenAny(std::move(tasks));
    };
    run(winner, order).Forget();
    Step();
    EXPECT_EQ(winner, 1);
    Step(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0})) << "the others run on";
}

TEST_F(Tasks, AFailureAfterWhenAnyWasDecidedIsLoggedAsUnobserved) {
    int winner = -1;
    auto run = [](int& out) -> eng::Task<> {
        // NextFrame and Fails both come due in the first frame, and index 0 wins. The failure then
        // has no one left to receive it, so it must reach the log instead of vanishing.
        out = co_await eng::WhenAny(eng::NextFrame(), Fails(), eng::Delay(1.0));
    };
    run(winner).Forget();
    Step();
    EXPECT_EQ(winner, 0);
    Step();
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 1);
}

TEST_F(Tasks, WhenAllWaitsForEveryTaskAndCollectsValues) {
    std::vector<int> values;
    bool done = false;
    auto run = [](std::vector<int>& out, bool& done) -> eng::Task<> {
        std::vector<eng::Task<int>> tasks;
        tasks.push_back(ValueAfter(2, 20));
        tasks.push_back(ValueAfter(0, 0));
        tasks.push_back(ValueAfter(1, 10));
        out = co_await eng::WhenAll(std::move(tasks));
        // Begins only after the values have arrived in the second frame, so done needs a third.
        // The completed task adds no wait of its own.
        co_await eng::WhenAll(eng::NextFrame(), eng::Completed());
        done = true;
    };
    run(values, done).Forget();
    Step();
    EXPECT_TRUE(values.empty());
    Step();
    // Results keep the order of the tasks, not the order of finishing, which was 0, 10, 20.
    EXPECT_EQ(values, (std::vector<int>{20, 0, 10}));
    EXPECT_FALSE(done);
    Step();
    EXPECT_TRUE(done);
}

TEST_F(Tasks, WhenAllRethrowsTheFirstFailureAfterEveryTaskEnded) {
    std::vector<int> order;
    std::string caught;
    auto run = [](std::vector<int>& order, std::string& caught) -> eng::Task<> {
        try {
            // Fails throws in the first frame, but the exception is held until Frames ends in the
            // third, so no task is left running when the caller carries on.
            co_await eng::WhenAll(Fails(), Frames(3, order, 7));
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    run(order, caught).Forget();
    Step(2);
    EXPECT_TRUE(caught.empty()) << "WhenAll waits for the slower task";
    Step();
    EXPECT_EQ(caught, "task failed");
    EXPECT_EQ(order, (std::vector<int>{7}));
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 0) << "an awaited failure is observed";
}

TEST_F(Tasks, CompletionSourceTakesTheFirstResult) {
    eng::CompletionSource<int> source;
    std::vector<int> seen;
    auto wait = [](eng::Task<int> t, std::vector<int>& out) -> eng::Task<> {
        out.push_back(co_await std::move(t));
    };
    // Each GetTask call gives a separate task on the same result, so several waiters can share one
    // source although a task can be awaited only once.
    wait(source.GetTask(), seen).Forget();
    wait(source.GetTask(), seen).Forget();
    EXPECT_TRUE(source.TrySetResult(7));
    EXPECT_FALSE(source.TrySetResult(8));
    EXPECT_FALSE(source.TrySetCanceled());
    // No Step has run: the waiters resume inside TrySetResult. The two refused calls left the 7 in
    // place.
    EXPECT_EQ(seen, (std::vector<int>{7, 7}));
    wait(source.GetTask(), seen).Forget();
    EXPECT_EQ(seen.size(), 3u) << "a completed source answers at once";

    eng::CompletionSource<> failing;
    bool threw = false;
    auto expectThrow = [](eng::Task<> t, bool& out) -> eng::Task<> {
        try {
            co_await std::move(t);
        } catch (const std::logic_error&) {
            out = true;
        }
    };
    expectThrow(failing.GetTask(), threw).Forget();
    // The waiter catches the exception within this call too, so threw is already set on the next
    // line.
    EXPECT_TRUE(failing.TrySetException(std::make_exception_ptr(std::logic_error("no"))));
    EXPECT_TRUE(threw);
}

TEST_F(Tasks, WorkPostedFromAnotherThreadRunsOnTheMainThread) {
    std::thread::id ranOn;
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        eng::MainThread::Post([&] { ranOn = std::this_thread::get_id(); });
        posted = true;
    });
    // Joining before the first Step guarantees that the work is queued, and leaves ranOn to the
    // main thread alone.
    worker.join();
    ASSERT_TRUE(posted);
    // A default id belongs to no thread, so this shows that posting alone doesn't run the work.
    EXPECT_EQ(ranOn, std::thread::id());
    Step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(Tasks, SwitchToMainThreadOnTheMainThreadContinuesAtOnce) {
    bool done = false;
    FlagWhenDone(done, eng::SwitchToMainThread()).Forget();
    EXPECT_TRUE(done);
}

TEST_F(Tasks, TasksStillWaitingAtShutdownAreFreed) {
    bool done = false;
    FlagWhenDone(done, eng::Delay(100.0)).Forget();
    // Left without a result on purpose, so that its waiter is still suspended at shutdown.
    eng::CompletionSource<int> never;
    auto wait = [](eng::Task<int> t) -> eng::Task<> { co_await std::move(t); };
    wait(never.GetTask()).Forget();
    auto joined = []() -> eng::Task<> {
        co_await eng::WhenAny(eng::Delay(50.0), eng::WaitUntil([] { return false; }));
    };
    joined().Forget();
    // Each of the three Forget calls leaves one root, and WhenAny adds a runner for each of its
    // two tasks: 3 + 2 = 5.
    EXPECT_EQ(engine().Scheduler().DetachedCount(), 5u) << "three roots and two runners";
    engine().Shutdown();
    EXPECT_EQ(engine().Scheduler().DetachedCount(), 0u);
    // Shutdown destroys the waiting frames without resuming them, so the line after the wait never
    // runs.
    EXPECT_FALSE(done);
    // The leak checker of the sanitizer build fails the test if a frame was left.
}

TEST_F(Tasks, AwaitingATaskTwiceIsRefused) {
    bool refused = false;
    auto run = [](bool& out) -> eng::Task<> {
        eng::Task<> t = eng::Completed();
        // Awaited by name rather than moved, so that the same task object can be tried again. The
        // second attempt throws at the await, where the caller can catch it.
        co_await t;
        try {
            co_await t;
        } catch (const eng::InvalidOperationError&) {
            out = true;
        }
    };
    run(refused).Forget();
    EXPECT_TRUE(refused);
}

}  // namespace
