/*
 * Runs a timed explosion through material floats and two particle systems. OnFirstFrame captures
 * the material and resting scale, ResetEffect restores the idle look, and TriggerExplosion resets
 * before raising isExploding. While that flag is up, OnFrame advances timer, writes the material
 * values derived from it, and finally switches the object off.
 */
#include "Hotfix/GameLogic/Effect/LiquidColumnController.h"

#include <algorithm>

#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

int LiquidColumnController::RadiusScale() {
    static const int id = eng::PropertyId("_RadiusScale");
    return id;
}
int LiquidColumnController::DissolveAmount() {
    static const int id = eng::PropertyId("_DissolveAmount");
    return id;
}
int LiquidColumnController::FlowSpeed() {
    static const int id = eng::PropertyId("_FlowSpeed");
    return id;
}
int LiquidColumnController::FlowIntensity() {
    static const int id = eng::PropertyId("_FlowIntensity");
    return id;
}

void LiquidColumnController::OnFirstFrame() {
    if (auto* renderer = GetObject().GetComponent<PaintMeshRenderer>())
        material = &renderer->OwnMaterial();
    originalScale = GetTransform().LocalScale();
    ResetEffect();
}

void LiquidColumnController::ResetEffect() {
    timer = 0.f;
    isExploding = false;
    GetTransform().SetLocalScale(originalScale);
    if (material != nullptr) {
        material->SetFloat(RadiusScale(), 1.f);
        material->SetFloat(DissolveAmount(), 0.f);
        material->SetFloat(FlowSpeed(), flowSpeed);
        material->SetFloat(FlowIntensity(), 0.1f);
    }
    if (auto* ps = explosionParticles.Get())
        ps->Stop();
    if (auto* ps = splashParticles.Get())
        ps->Stop();
}

void LiquidColumnController::TriggerExplosion() {
    // The reset has to come first: it clears isExploding and stops both particle systems, so
    // running it later would cancel the explosion being started.
    ResetEffect();
    isExploding = true;
    timer = 0.f;
    // A finished run leaves the object inactive, so a repeat must switch it on again.
    GetObject().SetActive(true);
    if (auto* ps = explosionParticles.Get()) {
        ps->GetTransform().SetPosition(GetTransform().Position());
        ps->Play();
    }
    if (auto* ps = splashParticles.Get())
        ps->Play();
}

void LiquidColumnController::OnFrame() {
    if (!isExploding)
        return;
    eng::Engine* engine = eng::Engine::Current();
    timer += engine ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
    if (material != nullptr) {
        // A duration of zero or less goes straight to the end state, and the check below then
        // finishes the run in the same frame.
        const float t =
            explosionDuration > 0.f ? std::clamp(timer / explosionDuration, 0.f, 1.f) : 1.f;
        // With maxRadiusScale 3 and a curve value of 0.5 the radius factor is 1 + 2 * 0.5 = 2.
        material->SetFloat(RadiusScale(), 1.f + (maxRadiusScale - 1.f) *
                                                    std::clamp(radiusCurve.Evaluate(t), 0.f, 1.f));
        material->SetFloat(DissolveAmount(), dissolveCurve.Evaluate(t));
        // Doubling t completes the flow ramp halfway through: with flowIntensity 0.2, t = 0.25
        // gives 0.15, and from t = 0.5 on it stays at 0.2.
        material->SetFloat(FlowIntensity(),
                           0.1f + (flowIntensity - 0.1f) * std::clamp(2.f * t, 0.f, 1.f));
    }
    if (timer >= explosionDuration) {
        isExploding = false;
        GetObject().SetActive(false);
    }
}

}  // namespace Marrowfen::Quillory
