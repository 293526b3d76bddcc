#pragma once

#include <map>
#include <memory>

#include "SDK/Base/Singleton.h"
#include "SDK/Stage/BaseStage.h"
#include "SDK/Stage/StageArgs.h"
#include "engine/core/any_ref.h"

namespace GameBase {

// How the stage manager loads scenes by build index. The engine's scene notices reach the
// manager through the asset system (subscribed by Init).
class IStageScenes {
public:
    virtual ~IStageScenes() = default;
    // Loads the scene of that build index, replacing the current scenes.
    virtual void LoadScene(int buildIndex) = 0;
    // Drops loaded assets that nothing holds any more.
    virtual void UnloadUnusedAssets() = 0;
};

// Switches between the fixed stages on EvtId_ChangeScene_0o. Main thread only.
class StageMgr : public Base::Singleton<StageMgr> {
public:
    StageMgr();
    ~StageMgr() override;

    // Registers with the updater and the event centre once; subscribes the current engine's
    // scene notices at every call (a later call replaces the earlier subscriptions).
    void Init();
    void SetScenes(IStageScenes* scenes) { scenes_ = scenes; }
    IStageScenes* Scenes() const { return scenes_; }

    // The listener of EvtId_ChangeScene_0o: accepts only stages 1, 3, 4, 666 and 9001.
    void eh_changeScene(eng::AnyRef args);
    void changeStage(const StageArgs& args);
    // Loads the current request's scene (the loading stage instead when asynchronous).
    void LoadScene();
    void LoadSceneByIndex(int buildIndex);
    // The engine's notices.
    void OnSceneLoaded();
    void OnSceneUnloaded();
    void OnUpdate(float delta);

    std::map<int, std::unique_ptr<BaseStage>> stageDic;
    std::unique_ptr<LoadingStage> loadingStage;
    BaseStage* CurStage = nullptr;
    BaseStage* PrevStage = nullptr;
    StageArgs Args;
    bool IsBattleStage = false;

private:
    IStageScenes* scenes_ = nullptr;
    bool inited_ = false;
    // Notices of an earlier Init are ignored.
    int noticeGeneration_ = 0;
};

}  // namespace GameBase
