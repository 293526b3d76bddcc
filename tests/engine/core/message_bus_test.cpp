/*
 * Sends messages through the engine's bus and checks who hears them and in what order. Listeners
 * append their names to a journal owned by the fixture, so a whole delivery compares against one
 * expected list. Delegates are built from a target with a method, or from a target, a name and a
 * callable, and are removed by building an equal one again. The extra callback of a listener runs
 * inside a delivery, which lets tests send, add and remove in the middle of a send.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

namespace {

struct Ping : eng::Message {
    Ping() : Message("Test.Ping") {}
    int value = 0;
};
struct Pong : eng::Message {
    Pong() : Message("Test.Pong") {}
};
struct Unnamed : eng::Message {};

// Listeners with identities, so they can be removed and compared.
struct Listener {
    // Not owned: the vector must outlive the listener.
    std::vector<std::string>* journal;
    std::string name;
    std::function<void()> extra;
    void OnPing(const Ping&) {
        journal->push_back(name);
        // The name is noted before extra runs, so entries made by a nested send follow it in the
        // journal.
        if (extra)
            extra();
    }
    void OnAny(const eng::Message& m) { journal->push_back(name + ":" + m.TypeName()); }
};

class Bus : public EngineTest {
public:
    eng::MessageBus& bus() { return engine().Bus(); }
    std::vector<std::string> journal;
    Listener a{&journal, "a", {}};
    Listener b{&journal, "b", {}};
    Listener c{&journal, "c", {}};
};

TEST_F(Bus, TheLastRegisteredListenerRunsFirst) {
    bus().Add<Ping>(ENG_METHOD(&a, &Listener::OnPing));
    bus().Add<Ping>(ENG_METHOD(&b, &Listener::OnPing));
    bus().Add<Ping>(ENG_METHOD(&c, &Listener::OnPing));
    bus().Send(Ping());
    EXPECT_EQ(journal, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(Bus, AnEqualDelegateRegisteredTwiceRunsOnce) {
    EXPECT_TRUE(bus().Add<Ping>(ENG_METHOD(&a, &Listener::OnPing)));
    // This delegate is a fresh object but equal to the first by target and method, so Add answers
    // false and the list keeps one entry. A single Remove is then enough to silence it.
    EXPECT_FALSE(bus().Add<Ping>(ENG_METHOD(&a, &Listener::OnPing)));
    bus().Send(Ping());
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_TRUE(bus().Remove<Ping>(ENG_METHOD(&a, &Listener::OnPing)));
    bus().Send(Ping());
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(Bus, AMessageWithoutListenersIsDroppedWithoutATrace) {
    bus().Send(Pong());
    EXPECT_TRUE(logs().messages.empty());
}

TEST_F(Bus, ANestedSendIsDeliveredInFullBeforeTheOuterGoesOn) {
    bus().Add<Ping>(ENG_METHOD(&a, &Listener::OnPing));
    bus().Add<Pong>(eng::Delegate<void(const Pong&)>(
        &journal, "pong", [this](const Pong&) { journal.push_back("pong1"); }));
    bus().Add<Pong>(eng::Delegate<void(const Pong&)>(
        &b, "pong", [this](const Pong&) { journal.push_back("pong2"); }));
    // Only the first call of b sends again. Without the counter, the nested Ping would reach b and
    // recurse without end.
    int depth = 0;
    b.extra = [&] {
        if (depth++ == 0) {
            bus().Send(Pong());
            bus().Send(Ping());  // re-entrant on the same class
        }
    };
    bus().Add<Ping>(ENG_METHOD(&b, &Listener::OnPing));
    bus().Send(Ping());
    // The outer Ping reaches b, which sends Pong (pong2, then pong1, newest first) and then Ping,
    // heard by b and a. Only then does the outer send go on to its own a, hence the two at the
    // end.
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "pong2", "pong1", "b", "a", "a"}));
}

TEST_F(Bus, RemovalsAndAdditionsDuringASendTakeEffectAsStated) {
    bus().Add<Ping>(ENG_METHOD(&a, &Listener::OnPing));
    bus().Add<Ping>(ENG_METHOD(&b, &Listener::OnPing));
    // c runs first, removes b before its turn and adds a new listener.
    Listener d{&journal, "d", {}};
    c.extra = [&] {
        bus().Remove<Ping>(ENG_METHOD(&b, &Listener::OnPing));
        bus().Add<Ping>(ENG_METHOD(&d, &Listener::OnPing));
    };
    bus().Add<Ping>(ENG_METHOD(&c, &Listener::OnPing));
    bus().Send(Ping());
    // b loses its turn although it was registered when the send began, while d has to wait for the
    // next send.
    EXPECT_EQ(journal, (std::vector<std::string>{"c", "a"}));
    journal.clear();
    // The delegate holds the address of c, so clearing the callback here needs no new
    // registration.
    c.extra = nullptr;
    bus().Send(Ping());
    EXPECT_EQ(journal, (std::vector<std::string>{"d", "c", "a"}));
}

TEST_F(Bus, AListenerRemovingItselfDisturbsNothing) {
    bus().Add<Ping>(ENG_METHOD(&a, &Listener::OnPing));
    // The removal happens while b is being called. The first send must still go on to a, and the
    // second reaches a alone.
    b.extra = [&] { bus().Remove<Ping>(ENG_METHOD(&b, &Listener::OnPing)); };
    bus().Add<Ping>(ENG_METHOD(&b, &Listener::OnPing));
    bus().Send(Ping());
    bus().Send(Ping());
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a", "a"}));
    EXPECT_EQ(bus().ListenerCount<Ping>(), 1);
}

TEST_F(Bus, OneBaseHandlerForTwoClassesDispatchesOnTheTypeName) {
    // The handler takes the base class, so one delegate can be added under both message classes.
    eng::Delegate<void(const eng::Message&)> any = ENG_METHOD(&a, &Listener::OnAny);
    bus().Add<Ping>(any);
    bus().Add<Pong>(any);
    bus().Send(Ping());
    bus().Send(Pong());
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Test.Ping", "a:Test.Pong"}));
    EXPECT_TRUE(bus().Remove<Ping>(any)) << "the converted delegate keeps its identity";
    EXPECT_EQ(bus().ListenerCount<Ping>(), 0);
    EXPECT_EQ(bus().ListenerCount<Pong>(), 1);
}

TEST_F(Bus, AnUnnamedMessageReadsItsRegisteredName) {
    // Unnamed hands no name to its base, so the registration has to come before the name is read.
    engine().Types().Register<Unnamed>("Test.Messages.Unnamed");
    EXPECT_EQ(Unnamed().TypeName(), "Test.Messages.Unnamed");
}

TEST_F(Bus, AGroupEmptiesInOneCallAndOnDestruction) {
    {
        // Kept in an inner block so that its destructor runs before the last count.
        eng::ListenerGroup group;
        group.Add<Ping>(ENG_METHOD(&a, &Listener::OnPing));
        group.Add<Ping>(ENG_METHOD(&b, &Listener::OnPing));
        group.Add<Pong>(eng::Delegate<void(const Pong&)>(&c, "pong", [](const Pong&) {}));
        EXPECT_EQ(bus().ListenerCount<Ping>(), 2);
        group.RemoveAllListener();
        EXPECT_EQ(bus().ListenerCount<Ping>(), 0);
        EXPECT_EQ(bus().ListenerCount<Pong>(), 0);
        // An emptied group can be filled again. This entry is left in place for the destructor to
        // remove.
        group.Add<Ping>(ENG_METHOD(&c, &Listener::OnPing));
        EXPECT_EQ(bus().ListenerCount<Ping>(), 1);
    }
    EXPECT_EQ(bus().ListenerCount<Ping>(), 0);
    bus().Send(Ping());
    EXPECT_TRUE(journal.empty());
}

}  // namespace
