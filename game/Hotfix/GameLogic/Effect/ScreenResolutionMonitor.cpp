/*
 * Compares the screen size with the last known one every frame and calls the registered listeners
 * when it differs. The first instance to wake becomes the shared one.
 */
#include "Hotfix/GameLogic/Effect/ScreenResolutionMonitor.h"

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

ScreenResolutionMonitor* ScreenResolutionMonitor::Instance = nullptr;

void ScreenResolutionMonitor::AddResolutionChanged(const void* owner,
                                                   ResolutionChangedEvent listener) {
    listeners_.push_back({owner, std::move(listener)});
}

void ScreenResolutionMonitor::RemoveResolutionChanged(const void* owner) {
    // Removes every entry of this owner, so one call undoes repeated additions.
    std::erase_if(listeners_, [owner](const Listener& l) { return l.owner == owner; });
}

void ScreenResolutionMonitor::OnWake() {
    if (Instance != nullptr && Instance != this) {
        // The flag keeps OnFrame idle if it still runs on the object being destroyed.
        duplicate_ = true;
        eng::Destroy(GetObject());
        return;
    }
    Instance = this;
    GetWorld().MarkSurvivor(GetObject());
    // Recording the size now keeps the first frame from reporting a change that never happened.
    const glm::ivec2 size = eng::ui::ScreenSize();
    lastScreenWidth = size.x;
    lastScreenHeight = size.y;
}

void ScreenResolutionMonitor::OnFrame() {
    if (duplicate_)
        return;
    const glm::ivec2 size = eng::ui::ScreenSize();
    if (size.x == lastScreenWidth && size.y == lastScreenHeight)
        return;
    // The new size is stored before the calls, so each change is reported once.
    lastScreenWidth = size.x;
    lastScreenHeight = size.y;
    // A listener may remove itself while being called.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        if (l.fn)
            l.fn();
}

void ScreenResolutionMonitor::OnDestroyed() {
    // A duplicate being destroyed must not clear the pointer to the surviving instance.
    if (Instance == this)
        Instance = nullptr;
}

}  // namespace Marrowfen::Quillory
