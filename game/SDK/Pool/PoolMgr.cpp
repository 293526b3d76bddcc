/*
 * Maps names to pools and forwards spawn and return calls to the pool found. A pool must be
 * registered first: Spawn and UnSpawn on an unknown name log an error and return null or false,
 * while GetPool and RemovePool stay silent.
 */
#include "SDK/Pool/PoolMgr.h"

#include "engine/log/log.h"

namespace GameBase {

void PoolMgr::RegisterPoolByGo(const std::string& id, std::shared_ptr<const PoolTemplate> go) {
    // The first registration wins; a second template under the same name is ignored until the pool
    // is removed.
    if (poolDic.count(id) == 0) {
        poolDic.emplace(id, std::make_unique<PoolItem>(std::move(go), id, 0));
    }
}

void PoolMgr::RemovePool(const std::string& path) {
    auto it = poolDic.find(path);
    if (it == poolDic.end()) {
        return;
    }
    // Erasing the entry alone would leave the copies in the world, since PoolItem has no
    // destructor that destroys them.
    it->second->DestroyPool();
    poolDic.erase(it);
}

PoolItem* PoolMgr::GetPool(const std::string& poolName) {
    auto it = poolDic.find(poolName);
    return it == poolDic.end() ? nullptr : it->second.get();
}

std::shared_ptr<const PoolTemplate> PoolMgr::GetPoolGO(const std::string& name) {
    PoolItem* pool = GetPool(name);
    return pool != nullptr ? pool->GetTemplate() : nullptr;
}

eng::GameObject* PoolMgr::Spawn(const std::string& poolName, eng::Transform* parent,
                                const eng::AnyRef& args, eng::Transform* pos) {
    PoolItem* pool = GetPool(poolName);
    if (pool == nullptr) {
        eng::LogError("--PoolMgr-Spawn---" + poolName + " is null~");
        return nullptr;
    }
    return pool->Spawn(parent, args, pos);
}

bool PoolMgr::UnSpawn(const std::string& poolName, eng::GameObject& go, bool isHide) {
    PoolItem* pool = GetPool(poolName);
    if (pool == nullptr) {
        eng::LogError("--PoolMgr-UnSpawn---" + poolName + " is null~");
        return false;
    }
    return pool->UnSpawn(go, isHide);
}

void PoolMgr::UnSpawnAll() {
    for (auto& [name, pool] : poolDic) {
        pool->UnspawnAll();
    }
}

void PoolMgr::DestroyAllPools() {
    for (auto& [name, pool] : poolDic) {
        pool->DestroyPool();
    }
    poolDic.clear();
}

}  // namespace GameBase
