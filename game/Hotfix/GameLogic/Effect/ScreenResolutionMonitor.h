#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"

namespace Marrowfen::Quillory {

using ResolutionChangedEvent = std::function<void()>;

// Reports screen size changes. One instance lives across scene changes; a later one destroys
// its own object.
class ScreenResolutionMonitor : public eng::Component {
public:
    static ScreenResolutionMonitor* Instance;

    int lastScreenWidth = 0;
    int lastScreenHeight = 0;

    // The ResolutionChanged event: listeners are keyed by their owner.
    void AddResolutionChanged(const void* owner, ResolutionChangedEvent listener);
    void RemoveResolutionChanged(const void* owner);
    int ResolutionChangedListenerCount() const { return static_cast<int>(listeners_.size()); }

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    struct Listener {
        const void* owner;
        ResolutionChangedEvent fn;
    };
    std::vector<Listener> listeners_;
    bool duplicate_ = false;
};

}  // namespace Marrowfen::Quillory
