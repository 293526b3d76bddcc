/*
 * Scrolls a raw image by rewriting its texture offset each frame from the clock's absolute time,
 * so no offset accumulates between frames.
 */
#include "Hotfix/UI/ScrollingBackground.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

namespace {
// Using floor keeps negative speeds scrolling evenly: -0.25 gives 0.75. The clamp bounds the
// result after narrowing to float.
float Fraction(double v) {
    return std::clamp(static_cast<float>(v - std::floor(v)), 0.f, 1.f);
}
}  // namespace

void ScrollingBackground::OnFirstFrame() {
    image_ = eng::Ref<eng::ui::RawImage>(GetObject().GetComponent<eng::ui::RawImage>());
}

void ScrollingBackground::OnFrame() {
    eng::ui::RawImage* image = image_.Get();
    if (image == nullptr)
        return;
    const double time = eng::Engine::Current()->Clock().Time();
    eng::ui::Rect uv = image->UvRect();
    uv.x = Fraction(time * scrollSpeedX);
    uv.y = Fraction(time * scrollSpeedY);
    image->SetUvRect(uv);
}

}  // namespace Hotfix::UI
