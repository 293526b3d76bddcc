/*
 * Pins down how an event centre keeps and calls listeners per event id. AddListener files a
 * delegate under an id, SendEvent walks that id's listeners from newest to oldest, and the tests
 * write each call to a journal to compare the order. Much of it is about listeners that change the
 * list, throw or send again from inside their own call. The rest covers argument types, which must
 * match those of the registration exactly, and the log entry for a duplicate.
 */
#include "SDK/Event/EventCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "engine/core/errors.h"
#include "tests/support/engine_fixture.h"

namespace {

using GameBase::EventCenter;
using Marrowfen::Quillory::EventId;

// A listener with an identity; `during` runs inside its call.
struct Listener {
    // The journal belongs to the test and is shared by its listeners, so the order of entries is
    // the order of calls.
    std::vector<std::string>* journal;
    std::string name;
    std::function<void()> during;

    void OnEnterRoleUI() {
        journal->push_back(name);
        if (during)
            during();
    }
    void OnSkillCD(float seconds) { journal->push_back(name + ":" + std::to_string(seconds)); }
};

class EventCenterWalk : public ::testing::Test {
protected:
    // A centre of its own, so tests never share listeners.
    EventCenter center;
    std::vector<std::string> journal;
    // The listeners point at journal, so it has to be declared before them.
    Listener a{&journal, "a", {}};
    Listener b{&journal, "b", {}};
    Listener c{&journal, "c", {}};

    // A new delegate is made on each call, yet RemoveListener finds the one added earlier, because
    // delegates for the same object and method compare equal.
    static auto Enter(Listener& l) { return ENG_METHOD(&l, &Listener::OnEnterRoleUI); }
    void AddAll() {
        for (Listener* l : {&a, &b, &c})
            center.AddListener(EventId::OnEnterRoleUI, Enter(*l));
    }
    void Send() { center.SendEvent(EventId::OnEnterRoleUI); }
    using Journal = std::vector<std::string>;
};

TEST_F(EventCenterWalk, ListenersAreCalledMostRecentlyRegisteredFirst) {
    AddAll();
    Send();
    EXPECT_EQ(journal, (Journal{"c", "b", "a"}));
}

TEST_F(EventCenterWalk, TheSameMethodOnTwoObjectsIsTwoListeners) {
    center.AddListener(EventId::OnEnterRoleUI, Enter(a));
    center.AddListener(EventId::OnEnterRoleUI, Enter(b));
    // Both delegates name the same method and differ in the object alone, which is enough to keep
    // them apart.
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 2);
    Send();
    EXPECT_EQ(journal, (Journal{"b", "a"}));
}

TEST_F(EventCenterWalk, AListenerRemovingItselfDoesNotStopTheEarlierOnes) {
    AddAll();
    b.during = [&] { center.RemoveListener(EventId::OnEnterRoleUI, Enter(b)); };
    Send();
    // b leaves the list during its own call, and a, which is next in the walk, must not be skipped
    // because of that.
    EXPECT_EQ(journal, (Journal{"c", "b", "a"}));
    journal.clear();
    Send();
    EXPECT_EQ(journal, (Journal{"c", "a"}));
}

TEST_F(EventCenterWalk, AListenerAddedDuringASendIsFirstCalledByTheNextSend) {
    Listener late{&journal, "late", {}};
    center.AddListener(EventId::OnEnterRoleUI, Enter(a));
    a.during = [&] {
        center.AddListener(EventId::OnEnterRoleUI, Enter(late));
        a.during = nullptr;
    };
    Send();
    // late is newer than a and would come before it in the order, so the running send has already
    // passed its place. The next send calls it first.
    EXPECT_EQ(journal, (Journal{"a"}));
    journal.clear();
    Send();
    EXPECT_EQ(journal, (Journal{"late", "a"}));
}

TEST_F(EventCenterWalk, RemovingTwoListenersWaitingTheirTurnSkipsBothAndCallsNoneTwice) {
    AddAll();
    // c is called first, so a and b are both still waiting when they are removed. The two removals
    // run from oldest to newest, against the direction of the walk.
    c.during = [&] {
        center.RemoveListener(EventId::OnEnterRoleUI, Enter(a));
        center.RemoveListener(EventId::OnEnterRoleUI, Enter(b));
    };
    Send();
    EXPECT_EQ(journal, (Journal{"c"}));
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 1);
}

TEST_F(EventCenterWalk, RemovingEveryListenerDuringASendEndsItAndKeepsTheListUsable) {
    AddAll();
    c.during = [&] { center.RemoveAllListener(EventId::OnEnterRoleUI); };
    Send();
    EXPECT_EQ(journal, (Journal{"c"}));
    // The count is already 0 although c was removed in the middle of its own call. The id can be
    // used again straight away.
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 0);
    center.AddListener(EventId::OnEnterRoleUI, Enter(a));
    journal.clear();
    Send();
    EXPECT_EQ(journal, (Journal{"a"}));
}

TEST_F(EventCenterWalk, OnDispatchedRunsOnceAfterEachListener) {
    AddAll();
    center.SendEvent(EventId::OnEnterRoleUI, [&] { journal.push_back("done"); });
    // The extra callback runs between listeners, so three listeners give three "done" entries and
    // not one at the end.
    EXPECT_EQ(journal, (Journal{"c", "done", "b", "done", "a", "done"}));
    journal.clear();
    Send();
    EXPECT_EQ(journal, (Journal{"c", "b", "a"})) << "OnDispatched is cleared after the send";
}

TEST_F(EventCenterWalk, RemoveAllListenerWithIdZeroEmptiesEveryIdAndRegistrationWorksAfter) {
    AddAll();
    // This listener takes a float, so the reset through id 0 has to clear lists of different
    // argument types.
    center.AddListener<float>(EventId::StartSkillCD_0f, ENG_METHOD(&a, &Listener::OnSkillCD));
    center.RemoveAllListener(0);
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 0);
    EXPECT_EQ(center.ListenerCount(EventId::StartSkillCD_0f), 0);
    Send();
    // With no listener left, a send finds nothing to call and raises no error.
    center.SendEvent<float>(EventId::StartSkillCD_0f, 1.f);
    EXPECT_TRUE(journal.empty());

    center.AddListener(EventId::OnEnterRoleUI, Enter(b));
    Send();
    EXPECT_EQ(journal, (Journal{"b"}));
}

TEST_F(EventCenterWalk, RemoveAllListenerForOneIdLeavesTheOthers) {
    AddAll();
    center.AddListener<float>(EventId::StartSkillCD_0f, ENG_METHOD(&a, &Listener::OnSkillCD));
    center.RemoveAllListener(EventId::OnEnterRoleUI);
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 0);
    EXPECT_EQ(center.ListenerCount(EventId::StartSkillCD_0f), 1);
}

TEST_F(EventCenterWalk, RemovingOrSendingWhatWasNeverRegisteredDoesNothing) {
    // The id 999 has no list at all. Further down the list for the id exists but does not contain
    // b, and a must stay in it.
    center.RemoveListener(999, Enter(a));
    center.SendEvent(999);
    center.AddListener(EventId::OnEnterRoleUI, Enter(a));
    center.RemoveListener(EventId::OnEnterRoleUI, Enter(b));
    Send();
    EXPECT_EQ(journal, (Journal{"a"}));
}

TEST_F(EventCenterWalk, AThrowingListenerEndsTheSendAndReachesTheSender) {
    AddAll();
    b.during = [&] {
        // Removed inside the failing send: it must still be gone once the walk has unwound.
        center.RemoveListener(EventId::OnEnterRoleUI, Enter(c));
        throw std::runtime_error("listener failed");
    };
    // The order is c, b, a: c has run, b removes c and throws, and a is never reached. Two
    // listeners remain, and the next send calls b and then a.
    EXPECT_THROW(Send(), std::runtime_error);
    EXPECT_EQ(journal, (Journal{"c", "b"}));
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 2);
    b.during = nullptr;
    journal.clear();
    Send();
    EXPECT_EQ(journal, (Journal{"b", "a"}));
}

TEST_F(EventCenterWalk, ANestedSendOfTheSameIdIsDeliveredInFullFirst) {
    AddAll();
    b.during = [&] {
        b.during = nullptr;
        center.RemoveListener(EventId::OnEnterRoleUI, Enter(a));
        Send();
    };
    Send();
    // The inner send skips a, removed before it; so does the outer one.
    EXPECT_EQ(journal, (Journal{"c", "b", "c", "b"}));
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 2);
}

TEST(EventCenterValues, EveryValueReachesItsParameterInOrder) {
    EventCenter center;
    std::vector<int> got;
    auto record = [&](int a, int b, int c, int d, int e, int f, int g, int h) {
        got = {a, b, c, d, e, f, g, h};
    };
    int key = 0;
    // A lambda has no object and method to be compared by, so &key and a name serve as its
    // identity.
    center.AddListener<int, int, int, int, int, int, int, int>(
        41, eng::Delegate<void(int, int, int, int, int, int, int, int)>(&key, "Record", record));
    center.SendEvent<int, int, int, int, int, int, int, int>(41, 1, 2, 3, 4, 5, 6, 7, 8);
    // Eight different numbers are sent, so a swapped or dropped argument would show.
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(EventCenterValues, AnIntAndAnObjectArriveTogether) {
    EventCenter center;
    int gotId = 0;
    std::string gotText;
    int key = 0;
    center.AddListener<int, std::string>(
        EventId::RegisterCharacterToCameraHolder_0i_1o,
        eng::Delegate<void(int, std::string)>(&key, "OnRegister", [&](int id, std::string text) {
            gotId = id;
            gotText = std::move(text);
        }));
    center.SendEvent<int, std::string>(EventId::RegisterCharacterToCameraHolder_0i_1o, 7,
                                       "PlayerView");
    EXPECT_EQ(gotId, 7);
    EXPECT_EQ(gotText, "PlayerView");
}

// Each listener keeps the shape it was registered with; a call of another shape is refused.
class EventCenterShapes : public EventCenterWalk {};

TEST_F(EventCenterShapes, ASendOfAnotherShapeRaisesInvalidCastAndCallsNoListener) {
    center.AddListener<float>(EventId::StartSkillCD_0f, ENG_METHOD(&a, &Listener::OnSkillCD));
    // A double is not converted to the registered float, and a send without arguments is refused
    // as well. Both throw before any listener runs.
    EXPECT_THROW(center.SendEvent<double>(EventId::StartSkillCD_0f, 1.0), eng::InvalidCastError);
    EXPECT_THROW(center.SendEvent(EventId::StartSkillCD_0f), eng::InvalidCastError);
    EXPECT_TRUE(journal.empty());
    center.SendEvent<float>(EventId::StartSkillCD_0f, 2.f);
    ASSERT_EQ(journal.size(), 1u);
    // Only the start is compared, because std::to_string writes 2 as "2.000000".
    EXPECT_EQ(journal[0].rfind("a:2", 0), 0u);
}

TEST_F(EventCenterShapes, RegisteringOrRemovingAnotherShapeRaisesAndLeavesTheList) {
    center.AddListener(EventId::OnEnterRoleUI, Enter(a));
    EXPECT_THROW(
        center.AddListener<float>(EventId::OnEnterRoleUI, ENG_METHOD(&b, &Listener::OnSkillCD)),
        eng::InvalidCastError);
    // Removing with other argument types throws too. It is not treated as a listener that was
    // simply not found, and the registered one stays.
    EXPECT_THROW(
        center.RemoveListener<float>(EventId::OnEnterRoleUI, ENG_METHOD(&a, &Listener::OnSkillCD)),
        eng::InvalidCastError);
    EXPECT_EQ(center.ListenerCount(EventId::OnEnterRoleUI), 1);
    Send();
    EXPECT_EQ(journal, (Journal{"a"}));
}

TEST_F(EventCenterShapes, TheMismatchErrorNamesTheIdAndTheListener) {
    center.AddListener(EventId::OnEnterRoleUI, Enter(a));
    try {
        center.SendEvent<int>(EventId::OnEnterRoleUI, 1);
        FAIL() << "no error";
    } catch (const eng::InvalidCastError& error) {
        const std::string text = error.what();
        // The text holds the id as a number, so giving OnEnterRoleUI another value breaks this
        // check and the log check further down.
        EXPECT_NE(text.find("event 23"), std::string::npos) << text;
        EXPECT_NE(text.find("OnEnterRoleUI"), std::string::npos) << text;
    }
}

class EventCenterLog : public EngineTest {};

TEST_F(EventCenterLog, RegisteringAnEqualCallbackTwiceLogsOneErrorAndKeepsOne) {
    EventCenter center;
    std::vector<std::string> journal;
    Listener a{&journal, "a", {}};
    center.AddListener(EventId::OnEnterRoleUI, ENG_METHOD(&a, &Listener::OnEnterRoleUI));
    center.AddListener(EventId::OnEnterRoleUI, ENG_METHOD(&a, &Listener::OnEnterRoleUI));
    ASSERT_EQ(logs().Count(eng::LogType::Error), 1);
    // The count above shows there is a single error, and this loop picks it out from messages of
    // other types to compare its text.
    for (const auto& m : logs().messages) {
        if (m.type == eng::LogType::Error) {
            EXPECT_EQ(m.text, "-----------Event--23--has---Callback--OnEnterRoleUI");
        }
    }
    center.SendEvent(EventId::OnEnterRoleUI);
    // The second registration was dropped, so one send reaches the listener once.
    EXPECT_EQ(journal, (std::vector<std::string>{"a"}));
}

TEST(EventCenterInstance, IsOneCentreForTheWholeRun) {
    EXPECT_EQ(&EventCenter::Instance(), &EventCenter::Instance());
}

}  // namespace
