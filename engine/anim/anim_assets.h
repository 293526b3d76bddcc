#pragma once

#include <string>

#include "engine/assets/asset_handle.h"

namespace eng {

// Loaders of the "animclip" (".animclip.json", an AnimationClip) and "animgraph"
// (".animgraph.json", an AnimatorGraph) kinds. A graph finds its clips among the assets its
// file names, and checks its state behaviours against the current engine's types.
bool LoadAnimationClipAsset(const std::string& name, std::string bytes, AssetObject* out,
                            std::string* error);
bool LoadAnimatorGraphAsset(const std::string& name, std::string bytes,
                            const AssetDependencies& deps, AssetObject* out, std::string* error);

}  // namespace eng
