#pragma once

#include <memory>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"
#include "engine/ui/graphic.h"

namespace Marrowfen::Quillory {

// Ties one loaded sprite's asset handle to the image on its object; the handle is released when
// the object dies or another sprite is bound.
class UIImageAssetHolder : public eng::Component {
public:
    // Release, then keep the handle and give the image (when there is one) the sprite.
    void Bind(std::shared_ptr<eng::AssetHandle> handle, eng::ui::Image* image,
              std::shared_ptr<eng::ui::Sprite> sprite);
    // Clears the sprite of this object's image and releases the kept handle once.
    void Release();
    const std::shared_ptr<eng::AssetHandle>& Handle() const { return _handle; }

    void OnDestroyed() override { Release(); }

private:
    std::shared_ptr<eng::AssetHandle> _handle;
};

}  // namespace Marrowfen::Quillory
