/*
 * Checks the updater's two callback lists against a journal in which the callbacks write their
 * names in call order. Callbacks added with RegisterUpdate outlast a scene, while those added with
 * AddUpdate go when the scene-unload event arrives. A test fills the lists, runs Frame to step the
 * engine and tick the updater, and compares the journal with the expected order.
 */
#include "SDK/Updater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "tests/support/engine_fixture.h"

namespace {

using GameBase::Updater;

struct Ticker {
    std::vector<std::string>* journal;
    std::string name;
    void OnTick(float delta) { journal->push_back(name + ":" + std::to_string(delta)); }
    void Plain(float) { journal->push_back(name); }
};

class UpdaterTick : public EngineTest {
protected:
    Updater& updater = Updater::Instance();
    std::vector<std::string> journal;
    Ticker a{&journal, "a"};
    Ticker b{&journal, "b"};
    Ticker c{&journal, "c"};
    // Builds a new delegate on each call, so removing by Of(a) relies on delegates to the same
    // object and method comparing equal.
    static Updater::UpdateFunc Of(Ticker& t) { return ENG_METHOD(&t, &Ticker::Plain); }
    void Frame() {
        Step();
        updater.Tick();
    }
    using Journal = std::vector<std::string>;
};

TEST_F(UpdaterTick, CallsTheLongLivedListThenTheSceneListFirstRegisteredFirst) {
    updater.AddUpdate(Of(c));
    updater.RegisterUpdate(Of(a));
    updater.RegisterUpdate(Of(b));
    Frame();
    EXPECT_EQ(journal, (Journal{"a", "b", "c"}));
}

TEST_F(UpdaterTick, PassesTheFramesScaledDelta) {
    // A negative start value makes the test fail if the probe never runs.
    float got = -1.f;
    int key = 0;
    updater.RegisterUpdate(Updater::UpdateFunc(&key, "Probe", [&](float d) { got = d; }));
    clock().SetTimeScale(2.0);
    Frame();
    EXPECT_FLOAT_EQ(got, static_cast<float>(2.0 * kFrameDelta));
}

TEST_F(UpdaterTick, ACallbackRegisteredDuringTheWalkRunsInTheSameFrame) {
    int key = 0;
    updater.RegisterUpdate(Updater::UpdateFunc(&key, "Adder", [&](float) {
        journal.push_back("adder");
        // The journal holds one entry only on the first call, so a is registered once even if the
        // adder runs again.
        if (journal.size() == 1)
            updater.RegisterUpdate(Of(a));
    }));
    Frame();
    EXPECT_EQ(journal, (Journal{"adder", "a"}));
}

TEST_F(UpdaterTick, UnRegisterRemovesOnlyTheFirstEqualEntry) {
    updater.RegisterUpdate(Of(a));
    updater.RegisterUpdate(Of(a));
    // Two equal entries minus one leaves a single "a" in the journal. Removing b, which was never
    // registered, changes nothing.
    updater.UnRegisterUpdate(Of(a));
    updater.UnRegisterUpdate(Of(b));
    Frame();
    EXPECT_EQ(journal, (Journal{"a"}));
    updater.AddUpdate(Of(c));
    updater.RemoveUpdate(Of(c));
    updater.UnRegisterAllUpdate();
    journal.clear();
    Frame();
    EXPECT_TRUE(journal.empty());
}

TEST_F(UpdaterTick, PauseStopsTheTickUntilResume) {
    updater.RegisterUpdate(Of(a));
    updater.Pause();
    Frame();
    EXPECT_TRUE(journal.empty());
    updater.Resume();
    Frame();
    EXPECT_EQ(journal, (Journal{"a"}));
}

TEST_F(UpdaterTick, TheFrameworkSceneUnloadEmptiesOnlyTheSceneList) {
    updater.RegisterUpdate(Of(a));
    updater.AddUpdate(Of(b));
    auto& events = GameBase::EventCenter::Instance();
    events.SendEvent<int>(GameBase::Define::EvtId_OnSceneLoadOver_0i, 4);
    // The load-over event must leave b in the scene list, so the drop to zero below is due to the
    // unload event alone.
    EXPECT_EQ(updater.SceneInnerCount(), 1);
    events.SendEvent<int>(GameBase::Define::EvtId_OnSceneUnload_0i, 4);
    EXPECT_EQ(updater.SceneInnerCount(), 0);
    Frame();
    EXPECT_EQ(journal, (Journal{"a"}));
}

}  // namespace
