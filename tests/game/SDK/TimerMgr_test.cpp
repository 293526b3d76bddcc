/*
 * Checks the timer manager frame by frame, mostly with hand-fed deltas and a journal of callbacks.
 * New timers and intervals wait in queues; a tick admits at most one of each, steps the timers and
 * then the intervals, and drops those that are finished. Order of creation, the frame of admission
 * and the delta therefore decide each expected line. Later tests cover ids, throwing callbacks,
 * scene unloads and ticking through the updater.
 */
#include "SDK/TimerMgr.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Updater.h"
#include "tests/support/engine_fixture.h"

namespace {

using GameBase::TimerMgr;
using Journal = std::vector<std::string>;

// Drives the manager with scripted frame deltas and records what the callbacks see, one line
// per call: "<frame> <name> <values>".
struct Script {
    TimerMgr& mgr = TimerMgr::Instance();
    int frame = 0;
    Journal journal;
    std::map<std::string, int> ids;
    // Keyed by the frame number, which starts at 1 because Run raises it before looking here.
    std::map<int, std::function<void(Script&)>> before;  // run before that frame's tick

    GameBase::TimerObject::UpdateFunc OnUpdate(std::string name) {
        // Captures the script's address, so the script must outlive the ticks and not be copied.
        // Whole values print without a fraction, so an expired timer reads "0".
        return [this, name](float left) {
            journal.push_back(fmt::format("{} {} {}", frame, name, left));
        };
    }
    GameBase::TimerObject::TimeOutFunc OnTimeOut(std::string name) {
        return [this, name] { journal.push_back(fmt::format("{} {} timeout", frame, name)); };
    }
    // The first number counts earlier firings, so three times give 0/3, 1/3 and 2/3. A tick fires
    // an interval at most once: 0.125 seconds with frames of 0.5 still gives one line per frame,
    // not four.
    GameBase::Interval::UpdateFunc OnFire(std::string name) {
        return [this, name](int used, int max) {
            journal.push_back(fmt::format("{} {} {}/{}", frame, name, used, max));
        };
    }
    void Run(const std::vector<float>& deltas) {
        for (float delta : deltas) {
            ++frame;
            if (auto action = before.find(frame); action != before.end())
                action->second(*this);
            mgr.Tick(delta);
        }
    }
};

struct TimerCase {
    const char* name;
    std::function<void(Script&)> setup;
    std::vector<float> deltas;
    Journal expected;
    // Zero by default, so a case that leaves these out also demands that its timers and intervals
    // are gone at the end.
    int timersLeft = 0;
    int intervalsLeft = 0;
};

// Deltas are binary fractions, so the sums are exact.
const TimerCase kTimerCases[] = {
    {"ThreeTimersCreatedInOneFrameStartInThreeConsecutiveFramesInOrder",
     [](Script& s) {
         // One timer is admitted per tick and stepped at once: A shows 1 - 0.25 = 0.75 in frame 1,
         // while B reaches the same value in frame 2 and C in frame 3.
         for (const char* n : {"A", "B", "C"})
             s.mgr.AddTimer(1.f, s.OnUpdate(n));
     },
     {0.25f, 0.25f, 0.25f},
     {"1 A 0.75", "2 A 0.5", "2 B 0.75", "3 A 0.25", "3 B 0.5", "3 C 0.75"},
     3},
    {"ALifeOfZeroOrLessEndsInTheFrameOfItsAdmission",
     [](Script& s) {
         // The time left is reported as 0, not as 0 - 0.25. B also expires at once, but it queues
         // behind A and so ends in frame 2.
         s.mgr.AddTimer(0.f, s.OnUpdate("A"));
         s.mgr.SetTimeOut(-1.f, s.OnTimeOut("B"));
     },
     {0.25f, 0.25f, 0.25f},
     {"1 A 0", "2 B timeout"}},
    {"TheLastUpdateReceivesZeroJustBeforeTheTimeOut",
     [](Script& s) {
         s.ids["A"] = s.mgr.AddTimer(0.5f, s.OnUpdate("A"));
         // The timer can be looked up only after its admission in frame 1. Adding a time-out to a
         // timer that already has an update callback makes the order of the two visible.
         s.before[2] = [](Script& s2) {
             s2.mgr.GetTimerObject(s2.ids["A"])->timeOutDelegate = s2.OnTimeOut("A");
         };
     },
     {0.25f, 0.25f, 0.25f},
     {"1 A 0.25", "2 A 0", "2 A timeout"}},
    {"AnIntervalOfZeroTimesIsDroppedUnfiredAndANegativeCountStaysForever",
     [](Script& s) {
         // Both are due in each frame after admission, yet the journal stays empty. They differ in
         // the final count: the zero one is dropped and the negative one remains.
         s.mgr.AddInterval(0.25f, 0, s.OnFire("zero"));
         s.mgr.AddInterval(0.25f, -1, s.OnFire("negative"));
     },
     {0.25f, 0.25f, 0.25f, 0.25f},
     {},
     0,
     1},
    {"AnIntervalShorterThanAFrameFiresOncePerFrameUntilUsedUp",
     [](Script& s) { s.mgr.AddInterval(0.125f, 3, s.OnFire("I")); },
     {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
     {"1 I 0/3", "2 I 1/3", "3 I 2/3"}},
    {"AnIntervalOfNSecondsWithOneTimeFiresOnceNSecondsAfterItsAdmission",
     [](Script& s) { s.mgr.AddInterval(1.f, 1, s.OnFire("midnight")); },
     {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
     {"4 midnight 0/1"}},
    {"RemoveTimerBeforeAdmissionDoesNotStopTheTimeOut",
     [](Script& s) { s.mgr.RemoveTimer(s.mgr.SetTimeOut(0.25f, s.OnTimeOut("A"))); },
     {0.25f, 0.25f},
     {"1 A timeout"}},
    {"RemoveTimerOnAnAdmittedTimerDropsItAtTheNextTickWithoutACallback",
     [](Script& s) {
         s.ids["A"] = s.mgr.AddTimer(1.f, s.OnUpdate("A"));
         // Removal takes effect in the same frame's tick, so the 0.5 that frame 2 would have
         // reported does not appear.
         s.before[2] = [](Script& s2) { s2.mgr.RemoveTimer(s2.ids["A"]); };
     },
     {0.25f, 0.25f, 0.25f},
     {"1 A 0.75"}},
    {"RemovingWithTheOtherKindsIdDoesNothing",
     [](Script& s) {
         s.ids["T"] = s.mgr.AddTimer(1.f, s.OnUpdate("T"));
         s.ids["I"] = s.mgr.AddInterval(0.5f, 2, s.OnFire("I"));
         // Timers and intervals draw ids from one sequence, so an id of the other kind matches
         // nothing and both keep running. The interval fires in frame 2, after 0.25 + 0.25 = 0.5
         // seconds.
         s.before[2] = [](Script& s2) {
             s2.mgr.RemoveTimer(s2.ids["I"]);
             s2.mgr.RemoveInterval(s2.ids["T"]);
         };
     },
     {0.25f, 0.25f},
     {"1 T 0.75", "2 T 0.5", "2 I 0/2"},
     1,
     1},
    {"UpdateLeftGivesAnAdmittedTimerItsNewLifeFromTheNextTick",
     [](Script& s) {
         s.ids["A"] = s.mgr.AddTimer(0.5f, s.OnUpdate("A"));
         // Set before the tick of frame 2, so that tick already takes from the new life: 2 - 0.25
         // = 1.75. The old life would have ended there.
         s.before[2] = [](Script& s2) { s2.mgr.UpdateLeft(s2.ids["A"], 2.f); };
     },
     {0.25f, 0.25f},
     {"1 A 0.25", "2 A 1.75"},
     1},
    {"ACallbackGivingItsTimerANewLifeKeepsItRunning",
     [](Script& s) {
         s.ids["A"] = s.mgr.SetTimeOut(0.25f, [&s] {
             s.journal.push_back(fmt::format("{} A timeout", s.frame));
             // The renewal happens just once. After the time-out in frame 1 the new 0.5 seconds
             // run down over frames 2 and 3, and the second time-out ends the timer.
             if (s.frame == 1)
                 s.mgr.UpdateLeft(s.ids["A"], 0.5f);
         });
     },
     {0.25f, 0.25f, 0.25f, 0.25f},
     {"1 A timeout", "3 A timeout"}},
};

class TimerTable : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerTable, CallbacksFollowTheScriptedFrames) {
    const TimerCase& c = GetParam();
    Script script;
    c.setup(script);
    script.Run(c.deltas);
    EXPECT_EQ(script.journal, c.expected);
    EXPECT_EQ(script.mgr.AdmittedTimerCount(), c.timersLeft);
    EXPECT_EQ(script.mgr.AdmittedIntervalCount(), c.intervalsLeft);
    // Nothing may still be waiting, so a case must supply enough frames to admit all it creates.
    EXPECT_EQ(script.mgr.QueuedTimerCount() + script.mgr.QueuedIntervalCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(TimerMgr, TimerTable, ::testing::ValuesIn(kTimerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimerMgrIds, TimersAndIntervalsShareOneSequence) {
    TimerMgr& mgr = TimerMgr::Instance();
    const int first = mgr.AddTimer(1.f, nullptr);
    EXPECT_EQ(mgr.AddInterval(1.f, 1, nullptr), first + 1);
    EXPECT_EQ(mgr.SetTimeOut2(1.f, nullptr), first + 2);
    // Asking for the serial id uses one up, so the next timer gets first + 4.
    EXPECT_EQ(mgr.getTimerSerialId(), first + 3);
    EXPECT_EQ(mgr.AddTimer2(1.f, nullptr), first + 4);
}

TEST(TimerMgrIds, UnknownOrQueuedIdsAnswerNothing) {
    TimerMgr& mgr = TimerMgr::Instance();
    const int queued = mgr.AddTimer(1.f, nullptr);
    EXPECT_EQ(mgr.GetTimerObject(queued), nullptr);
    // A queued timer cannot be given a new life; the call reports this by returning false.
    EXPECT_FALSE(mgr.UpdateLeft(queued, 3.f));
    EXPECT_FALSE(mgr.UpdateLeft(12345, 3.f));
    // A zero delta admits the timer without spending any of its life.
    mgr.Tick(0.f);
    ASSERT_NE(mgr.GetTimerObject(queued), nullptr);
    EXPECT_TRUE(mgr.UpdateLeft(queued, 3.f));
    EXPECT_EQ(mgr.GetTimerObject(queued)->LifeTime(), 3.f);
    // The new life replaces the maximum as well as the time left, here 3 instead of 1.
    EXPECT_EQ(mgr.GetTimerObject(queued)->maxLife, 3.f);
}

TEST(TimerMgrFailure, AThrowingCallbackSkipsTheRestOfTheTickAndCollectedIdsLeaveAfterTheNext) {
    Script s;
    bool fail = false;
    s.mgr.SetTimeOut(0.75f, s.OnTimeOut("A"));
    s.mgr.AddTimer(5.f, [&](float left) {
        s.journal.push_back(fmt::format("{} B {}", s.frame, left));
        if (fail)
            throw std::runtime_error("B failed");
    });
    s.mgr.AddTimer(5.f, s.OnUpdate("C"));
    s.mgr.AddInterval2(0.25f, 10, s.OnFire("I"));
    // After two ticks A and B are admitted and C is still queued; the failing tick will admit it.
    s.Run({0.25f, 0.25f});
    fail = true;
    // Raised by hand because the tick is called directly, so that EXPECT_THROW covers that single
    // call.
    ++s.frame;
    EXPECT_THROW(s.mgr.Tick(0.25f), std::runtime_error);
    EXPECT_EQ(s.mgr.AdmittedTimerCount(), 3) << "A was collected but is still in the table";
    fail = false;
    s.Run({0.25f});
    // In frame 3, A reaches 0 and is collected before B throws, so it does not time out again in
    // frame 4. C was admitted in frame 3 but first stepped in frame 4, hence 5 - 0.25 = 4.75.
    EXPECT_EQ(s.journal, (Journal{"1 I 0/10", "2 B 4.75", "2 I 1/10", "3 A timeout", "3 B 4.5",
                                  "4 B 4.25", "4 C 4.75", "4 I 2/10"}))
        << "A times out once; C and I are not stepped in the failed frame";
    EXPECT_EQ(s.mgr.AdmittedTimerCount(), 2);
}

TEST(TimerMgrSceneUnload, ClosesAdmittedPlainFormsAndKeepsTheOthersAndTheQueued) {
    Script s;
    s.mgr.AddTimer(5.f, s.OnUpdate("plain"));
    s.mgr.AddTimer2(5.f, s.OnUpdate("kept"));
    s.mgr.AddInterval(1.f, 5, s.OnFire("plainI"));
    s.Run({0.5f, 0.5f});
    // Added after the last tick, so it is still in the queue when the unload event arrives.
    s.mgr.AddTimer(5.f, s.OnUpdate("queued"));
    GameBase::EventCenter::Instance().SendEvent<int>(GameBase::Define::EvtId_OnSceneUnload_0i, 4);
    // Just the AddTimer2 timer survives among the admitted ones; the plain timer and the plain
    // interval are closed.
    EXPECT_EQ(s.mgr.AdmittedTimerCount(), 1);
    EXPECT_EQ(s.mgr.AdmittedIntervalCount(), 0);
    EXPECT_EQ(s.mgr.QueuedTimerCount(), 1);
    s.journal.clear();
    s.Run({0.5f});
    // The kept timer was admitted in frame 2, so frame 3 is its second step: 5 - 0.5 - 0.5 = 4.
    EXPECT_EQ(s.journal, (Journal{"3 kept 4", "3 queued 4.5"}));
}

TEST(TimerMgrSceneUnload, AnUnloadFromInsideACallbackLeavesTheWalkIntact) {
    Script s;
    s.mgr.AddTimer(5.f, [&](float) {
        s.journal.push_back("unloading");
        // The running timer is itself a plain one, so the event closes it while the manager is
        // still stepping its timers.
        GameBase::EventCenter::Instance().SendEvent<int>(GameBase::Define::EvtId_OnSceneUnload_0i,
                                                         4);
    });
    s.Run({0.5f});
    s.mgr.AddTimer(5.f, s.OnUpdate("later"));
    s.Run({0.5f, 0.5f});
    // "unloading" appears once although its timer had 5 seconds to live, and a timer added
    // afterwards runs normally.
    EXPECT_EQ(s.journal, (Journal{"unloading", "2 later 4.5", "3 later 4"}));
    EXPECT_EQ(s.mgr.AdmittedTimerCount(), 1);
}

class TimerMgrOnUpdater : public EngineTest {};

TEST_F(TimerMgrOnUpdater, PausingTheUpdaterHoldsEveryTimerWhereItWas) {
    TimerMgr& mgr = TimerMgr::Instance();
    GameBase::Updater& updater = GameBase::Updater::Instance();
    const int id = mgr.AddTimer(1.f, nullptr);
    Step();
    // Ticked by hand, as no object in this test's world drives the updater.
    updater.Tick();
    const float left = mgr.GetTimerObject(id)->LifeTime();
    EXPECT_FLOAT_EQ(left, 1.f - static_cast<float>(kFrameDelta));
    updater.Pause();
    for (int i = 0; i < 5; ++i) {
        Step();
        updater.Tick();
    }
    // Exact equality is right here, because paused ticks must not touch the value at all.
    EXPECT_EQ(mgr.GetTimerObject(id)->LifeTime(), left);
    updater.Resume();
    Step();
    updater.Tick();
    // A single delta is taken off after resuming: the five paused frames are not caught up.
    EXPECT_FLOAT_EQ(mgr.GetTimerObject(id)->LifeTime(), left - static_cast<float>(kFrameDelta));
}

// Ticks the updater from a frame hook, as the start-up manager does.
struct UpdaterTicker : eng::Component {
    // An exception from a timer callback passes through this call into the engine's frame loop,
    // which logs it.
    void OnFrame() override { GameBase::Updater::Instance().Tick(); }
};

TEST_F(TimerMgrOnUpdater, AThrowingTimeOutIsLoggedByTheLoopAndTheNextFrameTicksAgain) {
    world().CreateObject("Ticker").AddComponent<UpdaterTicker>();
    int later = 0;
    int calls = 0;
    TimerMgr::Instance().SetTimeOut(0.f, [&] {
        // Throwing on the first call stops the tick before the time-out is collected, so it is due
        // again in the next frame.
        if (++calls == 1)
            throw std::runtime_error("time-out failed");
    });
    TimerMgr::Instance().AddInterval2(0.f, 100, [&](int, int) { ++later; });
    Step(3);
    EXPECT_EQ(logs().Count(eng::LogType::Exception), 1);
    EXPECT_EQ(calls, 2) << "the failed time-out runs again in the next frame, then ends";
    EXPECT_TRUE(logs().Contains(eng::LogType::Exception, "time-out failed"));
    // Intervals are stepped after timers, so the failed frame gives this one no step and its
    // firings come from later frames.
    EXPECT_GE(later, 1) << "the interval is stepped in the frames after the failure";
}

}  // namespace
