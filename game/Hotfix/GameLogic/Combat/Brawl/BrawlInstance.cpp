/*
 * A coroutine that loads an asset, instances it and reports either the object or the step that
 * ended the attempt. Cancellation is tested after each of the two awaits, and ahead of failure, so
 * a load that both failed and was cancelled reports Cancelled. The object pointer is non-null only
 * with Made.
 */
#include "Hotfix/GameLogic/Combat/Brawl/BrawlInstance.h"

#include <memory>

#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory {

eng::Task<BrawlInstance> LoadBrawlInstance(std::string location, eng::CancellationToken token) {
    eng::Engine* engine = eng::Engine::Current();
    eng::Package* package = engine != nullptr ? engine->Assets().DefaultPackage() : nullptr;
    if (package == nullptr)
        co_return BrawlInstance{nullptr, BrawlInstanceStep::LoadFailed};
    std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(location);
    auto load = eng::AwaitOperation(handle, token).SuppressCancellation();
    const bool loadCancelled = co_await std::move(load);
    // The token is read as well as the await's result, since it may be cancelled after the load
    // finished.
    if (loadCancelled || token.IsCancellationRequested()) {
        handle->Release();
        co_return BrawlInstance{nullptr, BrawlInstanceStep::Cancelled};
    }
    if (!handle->Succeeded()) {
        handle->Release();
        co_return BrawlInstance{nullptr, BrawlInstanceStep::LoadFailed};
    }
    std::shared_ptr<eng::InstantiateOperation> op = handle->InstantiateAsync(nullptr, true);
    // Waited to its end, so an instance that arrives after a cancellation can be destroyed.
    auto build = eng::AwaitOperation(op);
    co_await std::move(build);
    // Released before the outcome is examined, so the three returns below need no release of their
    // own.
    handle->Release();
    eng::GameObject* object = op->Succeeded() ? op->Result() : nullptr;
    if (token.IsCancellationRequested()) {
        if (object != nullptr)
            eng::Destroy(*object);
        co_return BrawlInstance{nullptr, BrawlInstanceStep::Cancelled};
    }
    if (object == nullptr)
        co_return BrawlInstance{nullptr, BrawlInstanceStep::InstantiateFailed};
    co_return BrawlInstance{object, BrawlInstanceStep::Made};
}

}  // namespace Marrowfen::Quillory
