#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_handle.h"

namespace eng {

class GameObject;
class Transform;
class WorldItem;

// Names an object tree refers to: instanced templates and {"asset": ...} values, all loaded
// before the build starts.
struct TreeResolver {
    std::function<std::shared_ptr<const ObjectTreeAsset>(const std::string& name)> templateOf;
    std::function<std::optional<AssetObject>(const std::string& name)> assetOf;
    // Items outside the tree that a reference id names (clones of live objects); may be null.
    std::function<WorldItem*(long long id)> externalRef;
};

struct TreeBuildResult {
    bool ok = false;
    // Names the file, the object path ("UIWindow/Slider"), the component and the field.
    std::string error;
    std::vector<GameObject*> roots;
};

// Builds a scene's or template's objects under parent (null: the active scene) in one batch:
// every object and component exists, and every reference is set, before the first wake. The
// whole tree is checked first, so a failed build creates nothing. `active` false leaves the
// roots inactive.
TreeBuildResult BuildObjectTree(const ObjectTreeAsset& tree, Transform* parent, bool active,
                                const TreeResolver& resolver);

// Clones a live object and its children under parent (null: the active scene): the tree is
// written through the field tables and built again. References inside the copied tree point
// into the copy; references leaving it keep pointing where they did. Components of
// unregistered classes are not copied. Null (and an error line) when the copy fails.
GameObject* Instantiate(GameObject& original, Transform* parent = nullptr);

// Builds a loaded scene or template whose instanced templates and asset values are among the
// loaded asset's dependencies.
TreeBuildResult BuildDependentTree(const ObjectTreeAsset& tree,
                                   const std::shared_ptr<LoadedAsset>& asset, Transform* parent,
                                   bool active);

}  // namespace eng
