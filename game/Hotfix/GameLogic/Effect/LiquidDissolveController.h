#pragma once

#include <glm/glm.hpp>

#include "engine/anim/curve.h"
#include "engine/core/component.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

// A liquid blob that grows while it dissolves, from start for the object's life.
class LiquidDissolveController : public eng::Component {
public:
    float dissolveDuration = 3.f;
    float maxScale = 1.5f;
    eng::AnimationCurve dissolveCurve = eng::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);
    eng::AnimationCurve scaleCurve = eng::AnimationCurve::EaseInOut(0.f, 0.f, 1.f, 1.f);

    eng::Material* liquidMaterial = nullptr;
    glm::vec3 initialScale{1.f};
    bool isDissolving = false;
    float dissolveStartTime = 0.f;

    void OnFirstFrame() override;
    void OnFrame() override;
    void StartDissolve();
};

}  // namespace Marrowfen::Quillory
