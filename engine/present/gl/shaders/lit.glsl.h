/*
 * Holds the GLSL sources of one vertex stage and two fragment stages, one lit and one that outputs
 * only colour times texture. The vertex stage hands on world position, normal and UV, and the
 * fragment stages declare the same three inputs, so either links with it.
 */
#pragma once
// "Lit": _Color x _MainTex, lit by one directional light and the ambient; the "HIT_FLASH"
// keyword mixes toward white, strongest at the rim.

namespace eng::gl::shaders {

// The normal is left unnormalised here because interpolation changes its length anyway; the
// fragment stage normalises it.
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// uLightDirection points the way the light travels and must be unit length, as it isn't normalised
// here. Light is capped at 1: ambient 0.3 plus 0.9 gives 1, not 1.2. With uFlash and uFlashSmooth
// at 1, the flash is 0.5 face-on and 1 at the rim.
inline constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uFlash;
uniform float uFlashSmooth;
out vec4 outColor;
void main() {
    // Lit on the side in view, whichever way the mesh winds.
    vec3 n = normalize(vNormal);
    if (dot(n, uCameraPosition - vWorld) < 0.0)
        n = -n;
    vec4 albedo = uColor * texture(uMainTex, vUv);
    float facing = max(dot(n, -uLightDirection), 0.0);
    vec3 lit = albedo.rgb * min(uAmbient + uLightColor * facing, vec3(1.0));
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float rim = 1.0 - max(dot(n, toEye), 0.0);
    float flash = clamp(uFlash, 0.0, 1.0) * (1.0 - 0.5 * clamp(uFlashSmooth, 0.0, 1.0) * (1.0 - rim));
    outColor = vec4(mix(lit, vec3(1.0), flash), albedo.a);
}
)";

inline constexpr const char* kUnlitFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform sampler2D uMainTex;
out vec4 outColor;
void main() {
    outColor = uColor * texture(uMainTex, vUv);
}
)";

}  // namespace eng::gl::shaders
