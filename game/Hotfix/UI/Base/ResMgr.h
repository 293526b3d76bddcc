#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/Singleton.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
class Scene;
}

namespace eng {
struct TypeInfo;
}

namespace Marrowfen::Quillory {

// A load counted into the loading bar with its share, under a name (a screen or seat).
struct WeightedLoadHandle {
    std::shared_ptr<eng::AssetHandle> handle;
    float weight = 0.f;
    std::string name;
};

// An instantiation counted into the loading bar with its share, under a name.
struct WeightedInstantiate {
    std::shared_ptr<eng::InstantiateOperation> operation;
    float weight = 0.f;
    std::string name;
};

// One preloaded part of a seat: the template's handle and its instance.
struct RolePreloadPartData {
    std::shared_ptr<eng::AssetHandle> Handle;
    std::shared_ptr<eng::InstantiateOperation> Operation;
};

// One seat's preloaded parts: key -1 the role template, 0/1/2 the head, body and weapon skins.
struct RolePreloadData {
    int PlayerId = 0;
    std::map<int, RolePreloadPartData> PartDic;
};

// Switches scenes behind the loading screen, preloading what the new scene needs and reporting
// a weighted progress to the loading bar; also creates screen objects for the screen manager.
class ResMgr : public Singleton<ResMgr> {
    friend class Singleton<ResMgr>;
    ResMgr() = default;

public:
    enum class MgrState : int { None = 0, Loading = 1, Finished = 2, ExternInstantiate = 3 };

    static inline const std::string MAINCITY = "MainCity";
    static inline const std::string COMBAT = "Combat";
    static constexpr int GuideSceneConfigId = 3;
    static inline const std::vector<int> GuideCombatRoleIds{1001, 1002};

    // Preloaded templates of the current switch; a screen that opens takes its entry over.
    std::vector<WeightedLoadHandle> weightedLoadHandle;
    std::vector<WeightedInstantiate> weightedInstantiate;
    bool isUIMgrAwake = false;

    // Cancels the waits of the running switch; replaced at every switch.
    std::optional<eng::CancellationSource> cts;
    // The scene being loaded; released and cleared once it has loaded.
    std::shared_ptr<eng::SceneHandle> sceneHandle;
    float completedWeight = 0.f;
    float sceneWeight = 0.5f;
    float dlSelfProg = 0.f;
    float dlBigProg = 0.f;

    // Kept empty: nothing fills them.
    std::map<std::string, eng::Ref<eng::GameObject>> cloneObjDic;
    std::map<std::string, std::vector<eng::Ref<eng::GameObject>>> runningObjDic;
    std::map<std::string, std::vector<eng::Ref<eng::GameObject>>> freeObjDic;
    std::map<std::string, const eng::TypeInfo*> UINameToTypeDic;

    MgrState State() const { return mgrState; }

    // The screen manager of the scene has finished its set-up.
    void OnUIMgrAwake() { isUIMgrAwake = true; }

    // Switches to the scene of TbScene row `sceneId` behind the loading screen. Errors end in a
    // log line, never in a failed task.
    eng::Task<> ChageScene(int sceneId);

    // A new active instance of the screen template `name` from the default package, its atlas
    // sprites rebound and its handle held by a UIResourceHolder; null when it cannot be loaded.
    eng::Task<eng::GameObject*> GetUIObjectAsync(std::string name);

    // Sets the download share of the bar (0.9 of the progress, capped at 1).
    void DownloadProg(float progress);

    // Steps of a switch ------------------------------------------------------------------------
    // Cancels the running switch and releases what it left in the weighted lists.
    void ReleaseStalePreloadHandles();
    // Feeds the loading bar once per update tick while the switch loads.
    eng::Task<> UpdateProgress();
    // Starts the role and skin template loads of every roster seat into `loadList`, one
    // RolePreloadData per seat into `roleList`; answers one completion per load.
    std::vector<eng::Task<>> GetPreloadRoleSkinList(std::vector<WeightedLoadHandle>& loadList,
                                                    std::vector<RolePreloadData>& roleList,
                                                    float totalWeight,
                                                    eng::CancellationToken token);
    // The beginner match's fixed roles plus the role of every roster seat, without repeats.
    std::vector<int> BuildGuidePreloadRoleIds() const;
    static bool IsGuideCombatScene(const cfg::Ferrowick::Scene& row);
    static void LogFailedPreloadHandles(const std::vector<WeightedLoadHandle>& loadList,
                                        const std::string& phase);
    // Starts the loads of the named screen templates into weightedLoadHandle.
    std::vector<eng::Task<>> GetPreloadUIList(const std::vector<std::string>& names,
                                              float totalWeight);
    void SyncUIMgrAwakeFlag();
    // Waits (at most 20 s of real time) for a screen manager in the loaded scenes.
    eng::Task<> WaitForUIMgrAwakeAsync(eng::CancellationToken token);
    void OnMainCityLoaded();
    void OnCombatSceneLoaded();

private:
    // The fields of a scene row that a switch reads, copied so the switch owns them.
    struct SceneRowData {
        int Id = 0;
        std::string Name;
        std::string Type;
        std::string Bgm;
        std::vector<std::string> PreloadUIArray;
        bool guide = false;
    };

    eng::Task<> SwitchToCombat(SceneRowData row, eng::CancellationToken token);
    eng::Task<> SwitchToMainCity(SceneRowData row, eng::CancellationToken token);
    // The end both switches share: the screens' templates, the short wait, the loading screen
    // gone and the first screen opened.
    eng::Task<> PreloadScreensAndEndLoading(std::vector<std::string> screens, float uiWeight,
                                            eng::CancellationToken token);
    eng::CancellationToken RenewCancellation();
    eng::Task<> LoadScene(std::string name, bool mainCity, eng::CancellationToken token);
    void OnSceneLoaded();
    void FailSwitch(int sceneId, bool matchRow, const std::string& message, bool superseded);

    MgrState mgrState = MgrState::None;
    int sceneLoadedListener_ = 0;
};

}  // namespace Marrowfen::Quillory
