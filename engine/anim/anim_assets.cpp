/*
 * Turns the bytes of a clip or graph file into an AssetObject: the JSON parser builds the value,
 * the loader names it after its file, then stores it as shared and const with its type beside it.
 * On a parse failure the loader returns false with `out` untouched, and the parser's message is
 * left in `error`.
 */
#include "engine/anim/anim_assets.h"

#include <filesystem>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_graph.h"
#include "engine/assets/asset_kinds.h"
#include "engine/core/engine.h"

namespace eng {

namespace {
// Directories go first, then the extensions, so files of the same name in two folders get the same
// name here.
std::string AddressOf(const std::string& name) {
    return StripExtensions(std::filesystem::path(name).filename().string());
}
}  // namespace

bool LoadAnimationClipAsset(const std::string& name, std::string bytes, AssetObject* out,
                            std::string* error) {
    auto clip = AnimationClipFromJson(bytes, name, error);
    if (!clip)
        return false;
    clip->name = AddressOf(name);
    out->value = std::make_shared<const AnimationClip>(std::move(*clip));
    out->type = &typeid(AnimationClip);
    return true;
}

bool LoadAnimatorGraphAsset(const std::string& name, std::string bytes,
                            const AssetDependencies& deps, AssetObject* out, std::string* error) {
    // The lookup holds `deps` by reference, so it must not outlive this call. An address without
    // an object gives null.
    const AnimationClipLookup clips =
        [&deps](const std::string& address) -> std::shared_ptr<const AnimationClip> {
        const AssetObject* object = deps(address);
        return object != nullptr ? object->As<AnimationClip>() : nullptr;
    };
    Engine* engine = Engine::Current();
    auto graph = AnimatorGraphFromJson(bytes, name, clips,
                                       engine != nullptr ? &engine->Types() : nullptr, error);
    if (!graph)
        return false;
    graph->name = AddressOf(name);
    out->value = std::make_shared<const AnimatorGraph>(std::move(*graph));
    out->type = &typeid(AnimatorGraph);
    return true;
}

}  // namespace eng
