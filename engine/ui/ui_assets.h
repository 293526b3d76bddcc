#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_handle.h"

namespace eng::ui {

// The built form of a ".atlas.json" source: one texture holding every sprite, with the sprite
// rectangles (pixels, y up from the texture's bottom row).
struct PackedAtlas {
    std::string bytes;                // what the package stores
    std::vector<std::string> inputs;  // source PNGs read, for the depfile
};

// Packs an atlas source. `root` is the content folder that source PNG paths are relative to;
// `display` names the file in errors. The result is the same for the same input.
std::optional<PackedAtlas> PackAtlas(std::string_view json, const std::string& name,
                                     const std::filesystem::path& root, const std::string& display,
                                     std::string* error);

// Loaders of the "texture" (".png") and "atlas" kinds. A texture loads as the paint layer's
// image and is also readable as the UI's texture and as a sprite covering it.
bool LoadTextureAsset(const std::string& name, std::string bytes, AssetObject* out,
                      std::string* error);
bool LoadAtlasAsset(const std::string& name, std::string bytes, AssetObject* out,
                    std::string* error);
// Loader of the "sprite" kind (".sprite.json"): one plain shape, {"size": [w, h], "color":
// [r, g, b, a], "pivot": [x, y], "border": [left, bottom, right, top]} (pixels; colour 0..1,
// default white), drawn into a texture of its own. It needs no atlas, so images built before
// any package opens can show it; the builder refuses a file this loader refuses.
bool LoadSpriteAsset(const std::string& name, std::string bytes, AssetObject* out,
                     std::string* error);

// Adds the UI views to a loaded texture whose object is the paint layer's image (any loader).
void AddTextureViews(const std::string& name, AssetObject* out);

}  // namespace eng::ui
