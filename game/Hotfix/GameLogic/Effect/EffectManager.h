#pragma once

#include <vector>

#include "Hotfix/GameLogic/Base/Singleton.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// Owns every pooled visual effect and bullet visual of a match.
class EffectManager : public Singleton<EffectManager> {
    friend class Singleton<EffectManager>;
    EffectManager() = default;

public:
    // Preparation for a match scene, called by the scene switch in this order.
    void InitializeNew(bool scanFullEffectTable);
    void InitializeNewForGuideRoles(const std::vector<int>& roleIds);
    std::vector<eng::Task<>> GetPreloadEffectsList(std::vector<WeightedLoadHandle>& inList,
                                                   float totalWeight,
                                                   eng::CancellationToken inToken);
    std::vector<eng::Task<>> GetInstantiateAsyncList(std::vector<WeightedLoadHandle>& inList,
                                                     std::vector<WeightedInstantiate>& outList,
                                                     float totalWeight,
                                                     eng::CancellationToken inToken);
    void OnEffectGOPreloaded(std::vector<WeightedInstantiate>& outList);

    // Ends the match's effects; the next preparation starts from scratch.
    void Release();
};

}  // namespace Marrowfen::Quillory
