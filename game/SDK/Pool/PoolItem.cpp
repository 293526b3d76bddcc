/*
 * Keeps copies of one template in two lists, free and handed out, and moves them between the two.
 * Spawn takes from the front of the free queue and clones when it is empty; UnSpawn and UnspawnAll
 * return copies to the back through TakeBack. Both lists hold weak-style handles, so a copy
 * destroyed elsewhere resolves to null and is skipped. Parked copies hang under one root object
 * shared by all pools.
 */
#include "SDK/Pool/PoolItem.h"

#include <algorithm>

#include "SDK/Pool/IReusable.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"

namespace GameBase {
namespace {

// The handle is stored with its world, because the static outlives an engine and its world.
struct Root {
    eng::World* world = nullptr;
    eng::Ref<eng::GameObject> object;
};

Root& SharedRoot() {
    static Root root;
    return root;
}

eng::World& CurrentWorld() {
    return eng::Engine::Current()->World();
}

}  // namespace

eng::GameObject* PoolItem::ExistingPoolRoot() {
    Root& root = SharedRoot();
    // A handle of an earlier engine's world must not resolve in this one.
    if (eng::Engine::Current() == nullptr || root.world != &CurrentWorld()) {
        return nullptr;
    }
    eng::GameObject* object = root.object.Get();
    return object != nullptr && !object->IsPendingDestroy() ? object : nullptr;
}

eng::GameObject& PoolItem::PoolRoot() {
    if (eng::GameObject* existing = ExistingPoolRoot()) {
        return *existing;
    }
    eng::World& world = CurrentWorld();
    eng::GameObject& object = world.CreateObject(kRootName);
    // Without this mark a scene load would take the root and the copies parked under it.
    world.MarkSurvivor(object);
    SharedRoot() = {&world, eng::Ref<eng::GameObject>(object)};
    return object;
}

PoolItem::PoolItem(std::shared_ptr<const PoolTemplate> go, std::string path, int num)
    : template_(std::move(go)), path_(std::move(path)) {
    eng::GameObject& root = PoolRoot();
    for (int i = 0; i < num; ++i) {
        eng::GameObject* copy = Clone();
        // A template that cannot be built ends the prefill early; the pool stays usable with fewer
        // copies.
        if (copy == nullptr) {
            break;
        }
        copy->SetActive(false);
        copy->GetTransform().SetParent(&root.GetTransform());
        copy->GetTransform().SetPosition(freePos);
        freeQueue.emplace_back(*copy);
    }
}

eng::GameObject* PoolItem::Clone() {
    if (!template_ || !template_->instantiate) {
        return nullptr;
    }
    return template_->instantiate(CurrentWorld());
}

eng::GameObject* PoolItem::Spawn(eng::Transform* parent, const eng::AnyRef& args,
                                 eng::Transform* pos) {
    eng::GameObject* copy = nullptr;
    while (copy == nullptr && !freeQueue.empty()) {
        // Copies destroyed from outside are dropped from the queue.
        copy = freeQueue.front().Get();
        freeQueue.pop_front();
        if (copy != nullptr && copy->IsPendingDestroy()) {
            copy = nullptr;
        }
    }
    if (copy == nullptr) {
        copy = Clone();
        if (copy == nullptr) {
            return nullptr;
        }
    }
    eng::Transform& transform = copy->GetTransform();
    transform.SetParent(parent);
    if (pos != nullptr) {
        transform.SetPosition(pos->Position());
        transform.SetEulerAngles(pos->EulerAngles());
    }
    // Parent and pose are set before the copy is shown, and OnSpawn runs on an already active
    // copy.
    copy->SetActive(true);
    if (auto* reusable = copy->GetComponent<IReusable>()) {
        reusable->OnSpawn(args);
    }
    inUseList.emplace_back(*copy);
    return copy;
}

bool PoolItem::UnSpawn(eng::GameObject& go, bool isHide) {
    const eng::Ref<eng::GameObject> ref(go);
    // Membership in inUseList is the test, so returning the same copy twice yields false the
    // second time and cannot queue it twice.
    const auto it = std::find(inUseList.begin(), inUseList.end(), ref);
    if (it == inUseList.end()) {
        return false;
    }
    inUseList.erase(it);
    TakeBack(go, isHide);
    return true;
}

// With isHide the copy is deactivated where it stands, keeping its parent. Otherwise it stays
// active and is moved far away under the root.
void PoolItem::TakeBack(eng::GameObject& go, bool isHide) {
    if (isHide) {
        go.SetActive(false);
    } else {
        go.GetTransform().SetParent(&PoolRoot().GetTransform());
        go.GetTransform().SetPosition(freePos);
    }
    freeQueue.emplace_back(go);
    if (auto* reusable = go.GetComponent<IReusable>()) {
        reusable->OnUnSpawn();
    }
}

void PoolItem::UnspawnAll() {
    // The list is emptied before the callbacks run, so an OnUnSpawn that calls UnSpawn finds no
    // entry and cannot disturb this loop.
    auto handedOut = std::move(inUseList);
    inUseList.clear();
    for (const auto& ref : handedOut) {
        if (eng::GameObject* go = ref.Get()) {
            TakeBack(*go, false);
        }
    }
}

// Destroys handed-out copies as well as free ones, so pointers from Spawn must not be used
// afterwards. The shared root stays for other pools.
void PoolItem::DestroyPool() {
    for (const auto& ref : inUseList) {
        eng::Destroy(ref.Get());
    }
    for (const auto& ref : freeQueue) {
        eng::Destroy(ref.Get());
    }
    inUseList.clear();
    freeQueue.clear();
}

}  // namespace GameBase
