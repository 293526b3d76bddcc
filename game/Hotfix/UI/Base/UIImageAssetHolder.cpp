/*
 * Swaps a sprite together with the asset handle behind it, clearing the image before the old
 * handle is released.
 */
#include "Hotfix/UI/Base/UIImageAssetHolder.h"

#include "engine/core/object.h"

namespace Marrowfen::Quillory {

void UIImageAssetHolder::Bind(std::shared_ptr<eng::AssetHandle> handle, eng::ui::Image* image,
                              std::shared_ptr<eng::ui::Sprite> sprite) {
    // Comes first, since Release clears this object's image and would otherwise wipe the sprite
    // set below.
    Release();
    _handle = std::move(handle);
    if (image)
        image->SetSprite(std::move(sprite));
}

void UIImageAssetHolder::Release() {
    if (auto* image = GetObject().GetComponent<eng::ui::Image>())
        image->SetSprite(nullptr);
    if (_handle && _handle->IsValid())
        _handle->Release();
    _handle.reset();
}

}  // namespace Marrowfen::Quillory
