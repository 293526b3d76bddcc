/*
 * Keeps sprites by name on one shared texture, and keeps a process-wide list of handlers for
 * atlases that are asked for. Raise passes the name and callback to the handlers in the order they
 * were added.
 */
#include "engine/ui/sprite_atlas.h"

#include <algorithm>

namespace eng::ui {

SpriteAtlas::SpriteAtlas(std::string name, std::string tag, std::shared_ptr<Texture> texture)
    : name_(std::move(name)), tag_(std::move(tag)), texture_(std::move(texture)) {}

void SpriteAtlas::AddSprite(std::shared_ptr<Sprite> sprite) {
    if (!sprite)
        return;
    sprite->texture = texture_;
    // The key is its own copy, so renaming the sprite later does not change the name it is found
    // under.
    std::string key = sprite->name;
    sprites_[std::move(key)] = std::move(sprite);
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

namespace {
std::vector<AtlasRequestHandler>& Handlers() {
    static std::vector<AtlasRequestHandler> handlers;
    return handlers;
}
}  // namespace

void AtlasRequests::Add(AtlasRequestHandler handler) {
    if (handler)
        Handlers().push_back(handler);
}

void AtlasRequests::Remove(AtlasRequestHandler handler) {
    auto& list = Handlers();
    // Removes one registration, like a delegate's minus.
    auto it = std::find(list.rbegin(), list.rend(), handler);
    // The search runs backwards, so the latest match goes: removing A from A, B, A leaves A, B.
    // next(it).base() is the forward iterator to that same element.
    if (it != list.rend())
        list.erase(std::next(it).base());
}

std::size_t AtlasRequests::HandlerCount() {
    return Handlers().size();
}

bool AtlasRequests::Raise(const std::string& atlasName, const AtlasCallback& callback) {
    // A copy: a handler may change the registrations.
    auto list = Handlers();
    for (auto* handler : list)
        handler(atlasName, callback);
    return !list.empty();
}

}  // namespace eng::ui
