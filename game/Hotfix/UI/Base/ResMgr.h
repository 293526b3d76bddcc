#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/Singleton.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/object.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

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

class ResMgr : public Singleton<ResMgr> {
    friend class Singleton<ResMgr>;
    ResMgr() = default;

public:
    enum class MgrState : int { None = 0, Loading = 1, Finished = 2, ExternInstantiate = 3 };

    // Preloaded templates of the current switch; a screen that opens takes its entry over.
    std::vector<WeightedLoadHandle> weightedLoadHandle;
    std::vector<WeightedInstantiate> weightedInstantiate;
    bool isUIMgrAwake = false;

    MgrState State() const { return mgrState; }

    // The screen manager of the scene has finished its set-up.
    void OnUIMgrAwake() { isUIMgrAwake = true; }

    // Switches to the scene of TbScene row `sceneId` behind the loading screen. Errors end in a
    // log line, never in a failed task.
    eng::Task<> ChageScene(int sceneId);

    // A new active instance of the screen template `name` from the default package, its atlas
    // sprites rebound and its handle held by a UIResourceHolder; null when it cannot be loaded.
    eng::Task<eng::GameObject*> GetUIObjectAsync(std::string name);

private:
    MgrState mgrState = MgrState::None;
};

}  // namespace Marrowfen::Quillory
