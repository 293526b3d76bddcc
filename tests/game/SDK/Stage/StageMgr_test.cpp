/*
 * Tests the stage manager's transitions without loading scenes. A request goes out as an event,
 * the manager picks the stage and asks FakeScenes for a build index, and the test then plays the
 * rest of the load by sending the unloaded and loaded notices itself. Splitting those steps lets a
 * test look at the state in between. The manager and the event center are singletons, so the
 * fixture resets the one and its recorders unsubscribe from the other.
 */
#include "SDK/Stage/StageMgr.h"

#include <gtest/gtest.h>

#include "SDK/Asset/AssetMgr.h"
#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Pool/PoolMgr.h"
#include "engine/assets/assets.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace GameBase;

// Records loads; the test sends the asset system's notices as a scene load does (unloaded,
// then loaded).
class FakeScenes : public IStageScenes {
public:
    void LoadScene(int buildIndex) override { loads.push_back(buildIndex); }
    void UnloadUnusedAssets() override { ++unusedDrops; }
    std::vector<int> loads;
    int unusedDrops = 0;
};

// Records one int event.
class IntEvents {
public:
    // The callback captures this, so a recorder must stay at one address for as long as it is
    // subscribed.
    explicit IntEvents(int id) : id_(id), cb_(this, "rec", [this](int v) { values.push_back(v); }) {
        EventCenter::Instance().AddListener<int>(id_, cb_);
    }
    ~IntEvents() { EventCenter::Instance().RemoveListener<int>(id_, cb_); }
    std::vector<int> values;

private:
    int id_;
    eng::Delegate<void(int)> cb_;
};

class StageMgrTest : public EngineTest {
protected:
    StageMgrTest() {
        AssetMgr::Instance().Init();
        StageMgr& mgr = StageMgr::Instance();
        mgr.Init();
        mgr.SetScenes(&scenes);
        mgr.CurStage = nullptr;
        mgr.PrevStage = nullptr;
        mgr.Args = StageArgs(-1, false);
        // A battle stage entered by an earlier test would otherwise leave this flag set.
        mgr.IsBattleStage = false;
    }
    ~StageMgrTest() override { StageMgr::Instance().SetScenes(nullptr); }

    void Request(int id, bool async = false) {
        EventCenter::Instance().SendEvent<eng::AnyRef>(Define::EvtId_ChangeScene_0o,
                                                       eng::AnyRef::Make<StageArgs>(id, async));
    }
    // The order matters: the unloaded notice closes the stage being left, and the loaded notice
    // then completes the new one.
    void Loaded() {
        eng::Engine::Current()->Assets().NotifySceneUnloaded({"old"});
        eng::Engine::Current()->Assets().NotifySceneLoaded("new");
    }

    FakeScenes scenes;
    IntEvents loadOver{Define::EvtId_OnSceneLoadOver_0i};
    IntEvents unloaded{Define::EvtId_OnSceneUnload_0i};
};

TEST_F(StageMgrTest, InitBuildsTheStageTable) {
    StageMgr& mgr = StageMgr::Instance();
    for (int id : {1, 3, 4, 666, 9001}) {
        ASSERT_TRUE(mgr.stageDic.count(id)) << id;
        EXPECT_EQ(mgr.stageDic.at(id)->Id, id);
    }
    // The loading stage is kept apart from the table, which is why index 2 cannot be requested
    // like the others.
    EXPECT_EQ(mgr.stageDic.count(2), 0u);
    ASSERT_NE(mgr.loadingStage, nullptr);
    EXPECT_EQ(mgr.loadingStage->Id, 2);
    EXPECT_EQ(mgr.Args.StageId, -1);
}

TEST_F(StageMgrTest, OnlyTheAcceptedStagesChangeAnything) {
    // Covers the loading stage's own id, the -1 that Args starts with, and ids that have no stage,
    // such as 667 next to 666.
    for (int id : {0, 2, 5, -1, 667}) {
        Request(id);
    }
    // 4 is an accepted stage, but the payload is an int rather than StageArgs, so the request must
    // be ignored.
    EventCenter::Instance().SendEvent<eng::AnyRef>(Define::EvtId_ChangeScene_0o,
                                                   eng::AnyRef::Make<int>(4));
    EXPECT_EQ(StageMgr::Instance().CurStage, nullptr);
    EXPECT_TRUE(scenes.loads.empty());
}

TEST_F(StageMgrTest, EachStageLoadsItsSceneAndReportsLoadOver) {
    for (int id : {1, 3, 4, 666, 9001}) {
        Request(id);
        Loaded();
    }
    EXPECT_EQ(scenes.loads, (std::vector<int>{1, 3, 4, 666, 9001}));
    EXPECT_EQ(loadOver.values, (std::vector<int>{1, 3, 4, 666, 9001}));
    // The last stage is still current and the first had no predecessor, so five loads give four
    // unloads.
    EXPECT_EQ(unloaded.values, (std::vector<int>{1, 3, 4, 666}));
}

TEST_F(StageMgrTest, LeftStageExitsOnlyWhenTheOldSceneIsUnloaded) {
    StageMgr& mgr = StageMgr::Instance();
    Request(4);
    Loaded();
    EXPECT_FALSE(mgr.IsBattleStage);
    // From here until the unload notice both stages are held: 666 is already current while 4 waits
    // to exit.
    Request(666);
    EXPECT_EQ(mgr.CurStage->Id, 666);
    ASSERT_NE(mgr.PrevStage, nullptr);
    EXPECT_EQ(mgr.PrevStage->Id, 4);
    EXPECT_TRUE(unloaded.values.empty());
    eng::Engine::Current()->Assets().NotifySceneUnloaded({"MainCity"});
    EXPECT_EQ(unloaded.values, std::vector<int>{4});
    EXPECT_EQ(mgr.PrevStage, nullptr);
    // Two unload notices have been sent by now, but the first came when there was no stage to
    // leave, so one drop is counted.
    EXPECT_EQ(scenes.unusedDrops, 1);
    eng::Engine::Current()->Assets().NotifySceneLoaded("Fighting");
    EXPECT_TRUE(mgr.IsBattleStage);
    Request(3);
    Loaded();
    // Leaving 666 for a non-battle stage must clear the flag again.
    EXPECT_FALSE(mgr.IsBattleStage);
}

TEST_F(StageMgrTest, AsynchronousRequestEndsAtTheLoadingScene) {
    int asyncStarts = 0;
    eng::Delegate<void()> onStart(&asyncStarts, "start", [&] { ++asyncStarts; });
    EventCenter::Instance().AddListener<>(Define::EvtId_StartLoadSceneAsync, onStart);
    StageMgr& mgr = StageMgr::Instance();
    // An empty template is enough, because the test only asks whether the pool still exists.
    PoolMgr::Instance().RegisterPoolByGo("fx", std::make_shared<PoolTemplate>());
    Request(4, true);
    // The asynchronous flag diverts the load to the loading scene; index 4 is not requested from
    // the fake at all.
    EXPECT_EQ(scenes.loads, std::vector<int>{2});
    EXPECT_EQ(PoolMgr::Instance().GetPool("fx"), nullptr) << "the loading stage empties the pools";
    Loaded();
    EXPECT_EQ(loadOver.values, std::vector<int>{2});
    EXPECT_EQ(asyncStarts, 1);
    // The flag has been used up and 4 is already current, although the load reported as over was
    // that of scene 2.
    EXPECT_FALSE(mgr.Args.IsAsynchronous);
    EXPECT_EQ(mgr.CurStage->Id, 4);
    // The delegate refers to a local counter, so it has to be removed before the test returns.
    EventCenter::Instance().RemoveListener<>(Define::EvtId_StartLoadSceneAsync, onStart);
}

}  // namespace
