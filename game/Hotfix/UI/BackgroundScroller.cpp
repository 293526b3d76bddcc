/*
 * Gives the image a private material copy on wake, moves that copy's texture offset each frame and
 * puts the original back on destruction. An object without a graphic leaves copy_ null, which
 * keeps OnFrame idle.
 */
#include "Hotfix/UI/BackgroundScroller.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

void BackgroundScroller::OnWake() {
    eng::ui::Graphic* image = GetObject().GetComponent<eng::ui::Graphic>();
    if (image == nullptr)
        return;
    image_ = eng::Ref<eng::ui::Graphic>(image);
    original_ = image->GetMaterial();
    copy_ = original_ ? std::make_shared<eng::ui::UiMaterial>(*original_)
                      : std::make_shared<eng::ui::UiMaterial>();
    image->SetMaterial(copy_);
}

void BackgroundScroller::OnFrame() {
    if (!loopScroll || !copy_)
        return;
    // At 50 per second a 0.016 s frame adds 0.8, so an x offset of 0.5 becomes 1.3 and wraps to
    // 0.3.
    const float dt = static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    // fmod keeps the dividend's sign: a leftward scroll runs through 0..-1.
    offset.x = std::fmod(offset.x + scrollSpeed.x * dt, 1.f);
    offset.y = std::fmod(offset.y + scrollSpeed.y * dt, 1.f);
    copy_->SetMainTextureOffset(offset);
}

void BackgroundScroller::OnDestroyed() {
    // Only an image still wearing this copy gets the original back; a material set by other code
    // since then stays.
    if (eng::ui::Graphic* image = image_.Get(); image != nullptr && image->GetMaterial() == copy_)
        image->SetMaterial(original_);
    copy_.reset();
    original_.reset();
}

}  // namespace Hotfix::UI
