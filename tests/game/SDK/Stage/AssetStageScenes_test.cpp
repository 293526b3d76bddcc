/*
 * Runs stage changes against scenes loaded from a real asset package. The fixture writes six tiny
 * scene files, builds them and opens the result as the default package, then connects the stage
 * manager to an AssetStageScenes that maps build indexes to scene names. A change request travels
 * through the event center to the stage manager and on to the scene loader, and two listeners
 * record the ids reported back.
 */
#include "SDK/Stage/AssetStageScenes.h"

#include <gtest/gtest.h>

#include "SDK/Asset/AssetMgr.h"
#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "engine/assets/asset_handle.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

using namespace GameBase;

class AssetStageScenesTest : public PackageTest {
protected:
    AssetStageScenesTest() {
        // Each scene holds one object named after it, "Car" giving "CarRoot", so a lookup by name
        // tells which scene is live.
        for (const char* name : {"Logo", "Loading", "Login", "MainCity", "Fight", "Car"}) {
            content.Write(std::string("Bundles/Scenes/") + name + ".scene.json",
                          std::string(R"({"format": 1, "objects": [{"id": 1, "name": ")") + name +
                              R"(Root"}]})");
        }
        BuildContent();
        // Opens what BuildContent has just produced, so the files must be written and built before
        // this.
        eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());
        AssetMgr::Instance().Init();
        StageMgr& mgr = StageMgr::Instance();
        mgr.Init();
        mgr.SetScenes(&scenes);
        // The manager is a singleton, so stages left by an earlier test are cleared by hand.
        mgr.CurStage = nullptr;
        mgr.PrevStage = nullptr;
        mgr.Args = StageArgs(-1, false);
        EventCenter::Instance().AddListener<int>(Define::EvtId_OnSceneLoadOver_0i, onLoadOver);
        EventCenter::Instance().AddListener<int>(Define::EvtId_OnSceneUnload_0i, onUnload);
    }
    ~AssetStageScenesTest() override {
        EventCenter::Instance().RemoveListener<int>(Define::EvtId_OnSceneLoadOver_0i, onLoadOver);
        EventCenter::Instance().RemoveListener<int>(Define::EvtId_OnSceneUnload_0i, onUnload);
        // The manager was given the address of a member, so it must let go before that member
        // dies.
        StageMgr::Instance().SetScenes(nullptr);
    }

    void Request(int id) {
        EventCenter::Instance().SendEvent<eng::AnyRef>(Define::EvtId_ChangeScene_0o,
                                                       eng::AnyRef::Make<StageArgs>(id, false));
        // Checked straight after the send, which relies on the event being handled within
        // SendEvent.
        ASSERT_FALSE(scenes.Loads().empty());
        ASSERT_TRUE(StepUntilDone(scenes.Loads().back()));
    }

    AssetStageScenes scenes{{{1, "Logo"},
                             {2, "Loading"},
                             {3, "Login"},
                             {4, "MainCity"},
                             {666, "Fight"},
                             {9001, "Car"}}};
    std::vector<int> loadOver;
    std::vector<int> unloaded;
    // Held as a member so the same delegate can be passed to AddListener and later to
    // RemoveListener.
    eng::Delegate<void(int)> onLoadOver{&loadOver, "over",
                                        [this](int v) { loadOver.push_back(v); }};
    eng::Delegate<void(int)> onUnload{&unloaded, "unload",
                                      [this](int v) { unloaded.push_back(v); }};
};

TEST_F(AssetStageScenesTest, StagesLoadTheirScenesFromTheSparseBuildList) {
    for (int id : {1, 3, 4, 666, 9001}) {
        Request(id);
    }
    EXPECT_EQ(loadOver, (std::vector<int>{1, 3, 4, 666, 9001}));
    // One entry shorter than the loads: nothing precedes stage 1, and 9001 is never left.
    EXPECT_EQ(unloaded, (std::vector<int>{1, 3, 4, 666}));
    EXPECT_NE(world().Find("CarRoot"), nullptr);
    EXPECT_EQ(world().Find("FightRoot"), nullptr);
    EXPECT_TRUE(StageMgr::Instance().IsBattleStage);
}

TEST_F(AssetStageScenesTest, IndexWithoutASceneLogsAndLoadsNothing) {
    // Used directly, without the manager, since the stage table would not ask for index 5.
    AssetStageScenes sparse{{{1, "Logo"}}};
    sparse.LoadScene(5);
    EXPECT_TRUE(sparse.Loads().empty());
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "no scene at build index 5"));
}

}  // namespace
