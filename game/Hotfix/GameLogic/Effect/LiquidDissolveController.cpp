/*
 * Computes the dissolve amount and scale from the clock time elapsed since dissolveStartTime,
 * instead of summing frame steps. OnFirstFrame captures the material and scale, then calls
 * StartDissolve, which raises the flag that OnFrame checks. Once progress reaches 1, the end
 * values keep being written each frame.
 */
#include "Hotfix/GameLogic/Effect/LiquidDissolveController.h"

#include <algorithm>

#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
float GameTime() {
    eng::Engine* engine = eng::Engine::Current();
    return engine ? static_cast<float>(engine->Clock().Time()) : 0.f;
}
int DissolveAmountId() {
    static const int id = eng::PropertyId("_DissolveAmount");
    return id;
}
}  // namespace

void LiquidDissolveController::OnFirstFrame() {
    auto* renderer = GetObject().GetComponent<PaintMeshRenderer>();
    if (renderer == nullptr)
        eng::LogError("未找到Renderer组件");
    else
        liquidMaterial = &renderer->OwnMaterial();
    // Must be read before StartDissolve, which writes initialScale back; otherwise the default of
    // 1 would replace the object's own size.
    initialScale = GetTransform().LocalScale();
    StartDissolve();
}

void LiquidDissolveController::StartDissolve() {
    // A call during a running dissolve changes nothing, so the start time is kept.
    if (isDissolving)
        return;
    isDissolving = true;
    dissolveStartTime = GameTime();
    GetTransform().SetLocalScale(initialScale);
    if (liquidMaterial != nullptr)
        liquidMaterial->SetFloat(DissolveAmountId(), 0.f);
}

void LiquidDissolveController::OnFrame() {
    if (!isDissolving)
        return;
    // A zero duration counts as finished rather than dividing by zero.
    const float t = dissolveDuration > 0.f
                        ? std::clamp((GameTime() - dissolveStartTime) / dissolveDuration, 0.f, 1.f)
                        : 1.f;
    if (liquidMaterial != nullptr)
        liquidMaterial->SetFloat(DissolveAmountId(), dissolveCurve.Evaluate(t));
    // maxScale is growth added to the initial size: 1.5 with a curve value of 1 ends at 2.5 times.
    GetTransform().SetLocalScale(initialScale * (1.f + scaleCurve.Evaluate(t) * maxScale));
}

}  // namespace Marrowfen::Quillory
