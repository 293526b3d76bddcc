/*
 * Holds the GLSL sources for the avatar's shadow and for its mask, and registers them with the
 * current engine's shader registry. The shadow pass reads the texture that the mask pass fills, so
 * both must agree on the red channel as the carrier of coverage.
 */
#include "Hotfix/UI/UIAvatarSilhouettePrograms.h"

#include "engine/core/engine.h"
#include "engine/present/display_shader.h"

namespace Marrowfen::Quillory {

// Scaling comes before turning, both about the pivot: with a scale of 1.5, a vertex 2 units from
// it ends 3 units away. The screen offset is multiplied by clip.w so that the later perspective
// division cancels it, giving the same shift at any depth; an offset of 0.1 in x is 5% of the
// viewport's width.
const char* const kSilhouetteShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec4 _SilhouettePivot;
uniform float _ShadowScale;
uniform float _PlaneOffset;
uniform vec4 _ShadowWallAngle;
uniform vec4 _ShadowScreenOffset;

mat3 RotationX(float a) { float c = cos(a), s = sin(a); return mat3(1, 0, 0, 0, c, s, 0, -s, c); }
mat3 RotationY(float a) { float c = cos(a), s = sin(a); return mat3(c, 0, -s, 0, 1, 0, s, 0, c); }
mat3 RotationZ(float a) { float c = cos(a), s = sin(a); return mat3(c, s, 0, -s, c, 0, 0, 0, 1); }

void main() {
    vec3 pivot = _SilhouettePivot.xyz;
    vec3 world = (uModel * vec4(aPosition, 1.0)).xyz;
    vec3 a = radians(_ShadowWallAngle.xyz);
    // Z first, then X, then Y: the engine's Euler order.
    mat3 turn = RotationY(a.y) * RotationX(a.x) * RotationZ(a.z);
    world = pivot + turn * ((world - pivot) * _ShadowScale);
    // The camera looks along its +Z: the third row of the view's rotation is its forward axis.
    vec3 forward = vec3(uView[0][2], uView[1][2], uView[2][2]);
    world += forward * _PlaneOffset;
    vec4 clip = uProjection * uView * vec4(world, 1.0);
    clip.xy += _ShadowScreenOffset.xy * clip.w;
    gl_Position = clip;
}
)";

// The mask is looked up by the fragment's position relative to the target, so the mask may have a
// lower resolution than the target. The max avoids dividing by zero.
const char* const kSilhouetteShadowFragment = R"(#version 330 core
uniform vec4 _ShadowColor;
uniform sampler2D _SilhouetteMask;
uniform vec2 uTargetSize;
uniform bool SILHOUETTE_NO_MASK;
out vec4 outColor;
void main() {
    if (!SILHOUETTE_NO_MASK) {
        vec2 screen = gl_FragCoord.xy / max(uTargetSize, vec2(1.0));
        if (texture(_SilhouetteMask, screen).r > 0.5)
            discard;
    }
    outColor = _ShadowColor;
}
)";

// Uses the plain model transform without the shadow's scale, turn or offsets, so the mask covers
// the place where the role itself appears.
const char* const kSilhouetteMaskVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
void main() {
    gl_Position = uProjection * uView * uModel * vec4(aPosition, 1.0);
}
)";

const char* const kSilhouetteMaskFragment = R"(#version 330 core
out vec4 outColor;
void main() {
    outColor = vec4(1.0);
}
)";

namespace {

// Answers null when no engine is running; both register functions then do nothing.
eng::DisplayShaderRegistry* Registry() {
    eng::Engine* engine = eng::Engine::Current();
    return engine != nullptr ? &engine->Extension<eng::DisplayShaderRegistry>() : nullptr;
}

}  // namespace

void RegisterSilhouetteShadowProgramOnly() {
    if (eng::DisplayShaderRegistry* registry = Registry())
        registry->Register({"Quillory/UIAvatarSilhouetteShadow", kSilhouetteShadowVertex,
                            kSilhouetteShadowFragment});
}

void RegisterSilhouettePrograms() {
    RegisterSilhouetteShadowProgramOnly();
    if (eng::DisplayShaderRegistry* registry = Registry())
        registry->Register(
            {"Quillory/UIAvatarSilhouetteMask", kSilhouetteMaskVertex, kSilhouetteMaskFragment});
}

}  // namespace Marrowfen::Quillory
