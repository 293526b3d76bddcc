#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/texture.h"

namespace eng::ui {

// Sprites packed into one texture, found by name.
class SpriteAtlas {
public:
    SpriteAtlas(std::string name, std::string tag, std::shared_ptr<Texture> texture);

    const std::string& Name() const { return name_; }
    const std::string& Tag() const { return tag_; }
    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }

    // Adds or replaces the sprite of that name; its texture becomes the atlas texture.
    void AddSprite(std::shared_ptr<Sprite> sprite);
    // The sprite of that exact name, or null.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    std::size_t SpriteCount() const { return sprites_.size(); }

private:
    std::string name_;
    std::string tag_;
    std::shared_ptr<Texture> texture_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

using AtlasCallback = std::function<void(std::shared_ptr<const SpriteAtlas>)>;
using AtlasRequestHandler = void (*)(const std::string& atlasName, AtlasCallback callback);

// On-demand atlas requests raised when an image needs an atlas nobody handed it yet. Handlers are
// plain functions so that removing then adding one keeps a single registration; they may be
// added before any engine exists. Main thread only.
class AtlasRequests {
public:
    static void Add(AtlasRequestHandler handler);
    static void Remove(AtlasRequestHandler handler);
    static std::size_t HandlerCount();
    // Hands the request to every handler; false when there is none (the callback is dropped).
    static bool Raise(const std::string& atlasName, const AtlasCallback& callback);
};

}  // namespace eng::ui
