/*
 * Creates a screen object from its template, taking a preloaded handle if the list has a valid one
 * and loading the template otherwise. On success the handle goes to a UIResourceHolder on the new
 * instance.
 */
#include "Hotfix/UI/Base/ResMgr.h"

#include <algorithm>

#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "Hotfix/UI/Base/UIResourceHolder.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"

namespace Marrowfen::Quillory {

eng::Task<eng::GameObject*> ResMgr::GetUIObjectAsync(std::string name) {
    std::shared_ptr<eng::AssetHandle> handle;
    bool preloaded = false;
    for (const auto& entry : weightedLoadHandle) {
        if (entry.name == name) {
            handle = entry.handle;
            preloaded = true;
            break;
        }
    }
    bool ownLoad = false;
    // An entry with an empty or invalid handle counts as not preloaded, so the template is loaded
    // afresh and that entry stays in the list.
    if (!preloaded || !handle || !handle->IsValid()) {
        preloaded = false;
        eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
        if (package == nullptr)
            co_return nullptr;
        handle = package->LoadAssetAsync(name);
        ownLoad = true;
        co_await eng::AwaitOperation(handle);
    }
    if (!handle || !handle->IsValid() || !handle->IsDone()) {
        co_return nullptr;
    }
    eng::GameObject* instance = nullptr;
    if (handle->Succeeded()) {
        auto op = handle->InstantiateAsync(nullptr, true);
        co_await eng::AwaitOperation(op);
        instance = op->Result();
    }
    if (instance == nullptr) {
        // Nobody else holds a handle this call loaded; a preloaded one stays with the switch.
        if (ownLoad)
            handle->Release();
        co_return nullptr;
    }
    // Done before the caller receives the instance, so a screen is handed out with its atlas
    // sprites already bound.
    SpriteAtlasLoader::RebindSpritesInHierarchy(instance);
    // The instance still uses the template's assets, so the handle has to be kept with it from
    // here on.
    instance->AddComponent<UIResourceHolder>().Hold(handle);
    // The holder has taken this handle over; an entry left behind would let a later call for the
    // same name reuse it.
    if (preloaded) {
        // The list may have been refilled while we waited: drop this same handle's entry only.
        auto it = std::find_if(weightedLoadHandle.begin(), weightedLoadHandle.end(),
                               [&](const WeightedLoadHandle& e) { return e.handle == handle; });
        if (it != weightedLoadHandle.end())
            weightedLoadHandle.erase(it);
    }
    co_return instance;
}

}  // namespace Marrowfen::Quillory
