#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/Singleton.h"
#include "engine/assets/asset_handle.h"
#include "engine/core/object.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// A load counted into the loading bar with its share, under a name (a screen or seat).
struct WeightedLoadHandle {
    std::shared_ptr<eng::AssetHandle> handle;
    float weight = 0.f;
    std::string name;
};

class ResMgr : public Singleton<ResMgr> {
    friend class Singleton<ResMgr>;
    ResMgr() = default;

public:
    // Preloaded templates of the current switch; a screen that opens takes its entry over.
    std::vector<WeightedLoadHandle> weightedLoadHandle;
    bool isUIMgrAwake = false;

    // The screen manager of the scene has finished its set-up.
    void OnUIMgrAwake() { isUIMgrAwake = true; }

    // A new active instance of the screen template `name` from the default package, its atlas
    // sprites rebound and its handle held by a UIResourceHolder; null when it cannot be loaded.
    eng::Task<eng::GameObject*> GetUIObjectAsync(std::string name);
};

}  // namespace Marrowfen::Quillory
