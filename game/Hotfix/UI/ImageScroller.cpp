/*
 * Moves the image's texture rectangle by scrollSpeed per second, adding each frame's share to
 * currentOffset.
 */
#include "Hotfix/UI/ImageScroller.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

void ImageScroller::OnFirstFrame() {
    if (!targetImage)
        targetImage = eng::Ref<eng::ui::RawImage>(GetObject().GetComponent<eng::ui::RawImage>());
}

void ImageScroller::OnFrame() {
    eng::ui::RawImage* image = targetImage.Get();
    if (image == nullptr || image->GetTexture() == nullptr)
        return;
    currentOffset += scrollSpeed * static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    // The rectangle is read back first so that its size survives and only its origin changes.
    eng::ui::Rect uv = image->UvRect();
    uv.x = currentOffset.x;
    uv.y = currentOffset.y;
    image->SetUvRect(uv);
}

}  // namespace Hotfix::UI
