/*
 * Shifts every panel left by the same step each frame and sends those past the left edge to the
 * back. OnFrame stays idle until OnFirstFrame has measured the first panel, whose width stands for
 * all of them.
 */
#include "Hotfix/UI/Base/InfiniteScroll.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/ui/rect_box.h"

namespace Hotfix::UI {

void InfiniteScroll::OnFirstFrame() {
    if (images.size() < 2 || images[0].Get() == nullptr) {
        eng::LogError("至少需要两张图片！");
        return;
    }
    _imageWidth = images[0].Get()->Size().x;
    _leftEdge = -1.5f * _imageWidth;
    ready_ = true;
}

void InfiniteScroll::OnFrame() {
    if (!ready_)
        return;
    const float step =
        scrollSpeed * static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    const float belt = _imageWidth * static_cast<float>(images.size());
    for (const auto& ref : images) {
        eng::ui::RectBox* panel = ref.Get();
        if (panel == nullptr)
            continue;
        glm::vec2 p = panel->AnchoredPosition();
        p.x -= step;
        // Three panels 100 wide make a belt of 300 with the edge at -150, so a panel reaching -151
        // reappears at 149, keeping its overshoot and therefore its spacing.
        if (p.x < _leftEdge)
            p.x += belt;
        panel->SetAnchoredPosition(p);
    }
}

}  // namespace Hotfix::UI
