#include "engine/fx/lighting.h"

#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace eng {

namespace {
std::mutex g_lock;
ShadowQuality g_shadowQuality = ShadowQuality::All;
}  // namespace

ShadowQuality GetShadowQuality() {
    std::lock_guard lock(g_lock);
    return g_shadowQuality;
}

void SetShadowQuality(ShadowQuality quality) {
    std::lock_guard lock(g_lock);
    g_shadowQuality = quality;
}

float ActiveSceneAmbientIntensity() {
    Engine* e = Engine::Current();
    return e ? e->World().ActiveScene().ambientIntensity : 1.f;
}

void SetActiveSceneAmbientIntensity(float intensity) {
    if (Engine* e = Engine::Current())
        e->World().ActiveScene().ambientIntensity = intensity;
}

void SkinnedMesh::BakeMesh(Mesh& out) const {
    out = mesh ? *mesh : Mesh();
}

}  // namespace eng
