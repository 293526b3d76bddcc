/*
 * Turns a baked shadow profile into three global values of the paint device: a texture, the ground
 * area it covers and a strength. A profile comes in through Apply, either directly or from the
 * scene's setup component by way of TryApplyFromScene. The active profile and the texture copy are
 * static, so the whole program shares one set.
 */
#include "Hotfix/GameLogic/Shadow/StaticSceneShadowRuntime.h"

#include <algorithm>
#include <cstring>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/fx/lighting.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

namespace {
const char* const kTex = "_QuilloryStaticShadowTex";
const char* const kBounds = "_QuilloryStaticShadowBounds";
const char* const kStrength = "_QuilloryStaticShadowStrength";

eng::TargetPtr ToTarget(const eng::HostImage& image) {
    eng::TargetDesc desc;
    desc.width = image.Width();
    desc.height = image.Height();
    desc.format = eng::TargetFormat::Rgba8;
    desc.name = "StaticSceneShadow";
    auto target = eng::RenderTarget::Make(desc);
    if (!target->Create())
        return nullptr;
    // The byte count is the target's, so the image must hold at least that much in the same
    // four-byte pixel layout.
    std::memcpy(target->Bytes(), image.Bytes(), target->ByteSize());
    return target;
}
}  // namespace

int StaticSceneShadowRuntime::StaticShadowTexId() {
    static const int id = eng::PropertyId(kTex);
    return id;
}
int StaticSceneShadowRuntime::StaticShadowBoundsId() {
    static const int id = eng::PropertyId(kBounds);
    return id;
}
int StaticSceneShadowRuntime::StaticShadowStrengthId() {
    static const int id = eng::PropertyId(kStrength);
    return id;
}

void StaticSceneShadowRuntime::TryApplyFromScene() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    // The component's OnWake fills Profile from its asset, so a setup that has not woken usually
    // has none yet and nothing is applied.
    auto* setup = engine->World().FindComponent<StaticSceneShadowSceneSetup>(true);
    if (setup != nullptr && setup->Profile)
        Apply(setup->Profile);
}

void StaticSceneShadowRuntime::Apply(std::shared_ptr<const StaticSceneShadowProfile> profile) {
    _activeProfile = profile;
    const eng::HostImage* image =
        profile ? profile->ShadowTexture.As<eng::HostImage>().get() : nullptr;
    // Without a usable texture or a strength above 0.001 the baked shadow is turned off through
    // its strength, but the profile's choice about realtime shadows still counts.
    if (!profile || image == nullptr || image->Empty() || profile->ShadowStrength <= 0.001f) {
        ClearGlobals();
        if (profile && profile->DisableRealtimeLightShadows)
            DisableAllLightShadows();
        return;
    }
    eng::PaintDevice& device = PaintService::Current().Device();
    _shadowTarget = ToTarget(*image);
    device.SetGlobalTexture(eng::PropertyName(StaticShadowTexId()), _shadowTarget);
    const glm::vec3 c = profile->WorldBounds.center;
    const glm::vec3 e = profile->WorldBounds.extents;
    const float sizeX = 2.f * e.x, sizeZ = 2.f * e.z;
    // Holds the lowest world X and Z, then one over each size. The default bounds (centre 0,
    // half-size 40) give (-40, -40, 0.0125, 0.0125), which takes world X 0 to (0 + 40) * 0.0125 =
    // 0.5. A side of 0.001 or less gets 0, which avoids dividing by zero.
    device.SetGlobalVector(eng::PropertyName(StaticShadowBoundsId()),
                           glm::vec4(c.x - e.x, c.z - e.z, sizeX > 0.001f ? 1.f / sizeX : 0.f,
                                     sizeZ > 0.001f ? 1.f / sizeZ : 0.f));
    device.SetGlobalFloat(eng::PropertyName(StaticShadowStrengthId()), profile->ShadowStrength);
    if (profile->DisableRealtimeLightShadows)
        DisableAllLightShadows();
    if (profile->AmbientIntensityMultiplier > 1.001f)
        eng::SetActiveSceneAmbientIntensity(eng::ActiveSceneAmbientIntensity() *
                                            profile->AmbientIntensityMultiplier);
}

// Only the strength is reset; the texture, the bounds and the active profile stay as they were.
void StaticSceneShadowRuntime::ClearGlobals() {
    PaintService::Current().Device().SetGlobalFloat(eng::PropertyName(StaticShadowStrengthId()),
                                                    0.f);
}

void StaticSceneShadowRuntime::DisableAllLightShadows() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    for (eng::Light* light : engine->World().FindComponents<eng::Light>(true))
        light->realtimeShadows = false;
    engine->Lighting().SetShadows(eng::ShadowQuality::Disable);
}

}  // namespace Marrowfen::Quillory
