#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/any_ref.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace GameBase {

// What a pool clones: a name and a factory making one fresh copy in the world (null when the
// copy cannot be built).
struct PoolTemplate {
    std::string name;
    std::function<eng::GameObject*(eng::World&)> instantiate;
};

// One named pool of copies of a template. Main thread only.
class PoolItem {
public:
    static constexpr glm::vec3 freePos{10000.f, 10000.f, 10000.f};
    static constexpr const char* kRootName = "PoolGOs";

    // Makes num copies in advance, hidden under the shared root at freePos.
    PoolItem(std::shared_ptr<const PoolTemplate> go, std::string path, int num);

    // The oldest free copy, or a new clone; under parent, posed like pos when given, shown.
    eng::GameObject* Spawn(eng::Transform* parent, const eng::AnyRef& args, eng::Transform* pos);
    // False (nothing changed) for a copy this pool did not hand out.
    bool UnSpawn(eng::GameObject& go, bool isHide);
    void UnspawnAll();
    void DestroyPool();

    const std::shared_ptr<const PoolTemplate>& GetTemplate() const { return template_; }
    const std::string& Path() const { return path_; }
    const std::vector<eng::Ref<eng::GameObject>>& InUse() const { return inUseList; }
    const std::deque<eng::Ref<eng::GameObject>>& Free() const { return freeQueue; }

    // The shared root, created when missing; it survives scene loads.
    static eng::GameObject& PoolRoot();
    static eng::GameObject* ExistingPoolRoot();

private:
    eng::GameObject* Clone();
    void TakeBack(eng::GameObject& go, bool isHide);

    std::shared_ptr<const PoolTemplate> template_;
    std::string path_;
    std::vector<eng::Ref<eng::GameObject>> inUseList;
    std::deque<eng::Ref<eng::GameObject>> freeQueue;
};

}  // namespace GameBase
