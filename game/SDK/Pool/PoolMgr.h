/*
 * Declares the registry that owns the pools by name and through which copies are handed out and
 * taken back.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "SDK/Base/Singleton.h"
#include "SDK/Pool/PoolItem.h"

namespace GameBase {

class PoolMgr : public Base::Singleton<PoolMgr> {
public:
    // Creates a pool of that name with no copies in advance; nothing when it exists.
    void RegisterPoolByGo(const std::string& id, std::shared_ptr<const PoolTemplate> go);
    void RemovePool(const std::string& path);
    // Null for an unknown name. The map keeps ownership, so the pointer is invalid after
    // RemovePool or DestroyAllPools.
    PoolItem* GetPool(const std::string& poolName);
    std::shared_ptr<const PoolTemplate> GetPoolGO(const std::string& name);
    eng::GameObject* Spawn(const std::string& poolName, eng::Transform* parent = nullptr,
                           const eng::AnyRef& args = eng::AnyRef(), eng::Transform* pos = nullptr);
    // The name must be that of the pool the copy came from.
    bool UnSpawn(const std::string& poolName, eng::GameObject& go, bool isHide);
    void UnSpawnAll();
    void DestroyAllPools();

    std::map<std::string, std::unique_ptr<PoolItem>> poolDic;
};

}  // namespace GameBase
