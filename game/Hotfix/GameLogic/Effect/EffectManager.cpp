#include "Hotfix/GameLogic/Effect/EffectManager.h"

namespace Marrowfen::Quillory {

// Least bodies until the pooled effects land: nothing to preload, nothing to release.
void EffectManager::InitializeNew(bool /*scanFullEffectTable*/) {}

void EffectManager::InitializeNewForGuideRoles(const std::vector<int>& /*roleIds*/) {}

std::vector<eng::Task<>> EffectManager::GetPreloadEffectsList(
    std::vector<WeightedLoadHandle>& /*inList*/, float /*totalWeight*/,
    eng::CancellationToken /*inToken*/) {
    return {};
}

std::vector<eng::Task<>> EffectManager::GetInstantiateAsyncList(
    std::vector<WeightedLoadHandle>& /*inList*/, std::vector<WeightedInstantiate>& /*outList*/,
    float /*totalWeight*/, eng::CancellationToken /*inToken*/) {
    return {};
}

void EffectManager::OnEffectGOPreloaded(std::vector<WeightedInstantiate>& /*outList*/) {}

void EffectManager::Release() {}

}  // namespace Marrowfen::Quillory
