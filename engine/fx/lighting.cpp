#include "engine/fx/lighting.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace eng {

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
