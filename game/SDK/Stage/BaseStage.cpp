/*
 * Defines what happens as stages are entered, loaded and left, mostly by calling the stage manager
 * and sending events. The loading stage clears the pools, loads its own scene, and once that is
 * ready sends the event to start the asynchronous load.
 */
#include "SDK/Stage/BaseStage.h"

#include "SDK/Asset/AssetMgr.h"
#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Pool/PoolMgr.h"
#include "SDK/Stage/StageMgr.h"

namespace GameBase {

void BaseStage::Enter() {
    StageMgr::Instance().LoadScene();
}

void BaseStage::OnLoadOver() {
    EventCenter::Instance().SendEvent<int>(Define::EvtId_OnSceneLoadOver_0i, Id);
}

void BaseStage::Exit() {
    EventCenter::Instance().SendEvent<int>(Define::EvtId_OnSceneUnload_0i, Id);
    AssetMgr::Instance().ReleaseAllAssets();
    if (IStageScenes* scenes = StageMgr::Instance().Scenes()) {
        scenes->UnloadUnusedAssets();
    }
}

void LoadingStage::Enter() {
    // The pool root survives scene loads, so pooled copies would otherwise carry over into the
    // next stage.
    PoolMgr::Instance().DestroyAllPools();
    StageMgr::Instance().LoadSceneByIndex(Define::SceneId_Loading);
}

void LoadingStage::OnLoadOver() {
    EventCenter::Instance().SendEvent<int>(Define::EvtId_OnSceneLoadOver_0i,
                                           Define::SceneId_Loading);
    EventCenter::Instance().SendEvent<>(Define::EvtId_StartLoadSceneAsync);
}

void LoginStage::OnLoadOver() {
    // Cleared before the event is sent, unlike FightingStage, which sets the flag after sending.
    StageMgr::Instance().IsBattleStage = false;
    EventCenter::Instance().SendEvent<int>(Define::EvtId_OnSceneLoadOver_0i, Id);
}

void MainCityStage::OnLoadOver() {
    StageMgr::Instance().IsBattleStage = false;
    BaseStage::OnLoadOver();
}

void FightingStage::OnLoadOver() {
    EventCenter::Instance().SendEvent<int>(Define::EvtId_OnSceneLoadOver_0i, Id);
    StageMgr::Instance().IsBattleStage = true;
}

}  // namespace GameBase
