#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

// The brawl's shrinking safe area. Its shrinking and damage come with the brawl world; until
// then it is a centre (its object's position) and a settable safe radius.
class PoisonCircle : public eng::Component {
public:
    // The circle of the running brawl; none without one or once its object is gone.
    static PoisonCircle* Instance() { return instance_.Get(); }

    void OnWake() override { instance_ = eng::Ref<PoisonCircle>(this); }
    void OnDestroyed() override {
        if (instance_.Get() == this)
            instance_ = eng::Ref<PoisonCircle>();
    }

    glm::vec3 MyPosition() const { return GetTransform().Position(); }
    // The current safe radius. [Unit: m]
    float MCurInnerRadius = 0.f;

private:
    static inline eng::Ref<PoisonCircle> instance_;
};

}  // namespace Marrowfen::Quillory
