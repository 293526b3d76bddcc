#pragma once
// "PaintedFloor" (with the "Lit" vertex stage): _Color with grid lines every _GridSize metres in
// _GridColor (0: none), the paint of "_MaskTexture" over it, lit. Painted texels hold their
// colour premultiplied by their cover, so the floor is base x (1 - a) + rgb.

namespace eng::gl::shaders {

// Half the width of a grid line, in metres.
inline constexpr float kGridHalfWidth = 0.025f;

inline constexpr const char* kPaintedFloorFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec4 uGridColor;
uniform float uGridSize;
uniform float uGridHalfWidth;
uniform sampler2D uMask;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec4 outColor;
void main() {
    vec3 base = uColor.rgb;
    if (uGridSize > 0.0) {
        vec2 cell = abs(fract(vWorld.xz / uGridSize + 0.5) - 0.5) * uGridSize;
        if (min(cell.x, cell.y) < uGridHalfWidth)
            base = uGridColor.rgb;
    }
    vec4 paint = texture(uMask, vUv);
    vec3 albedo = base * (1.0 - paint.a) + paint.rgb;
    // Lit on the side in view, whichever way the mesh winds.
    vec3 n = normalize(vNormal);
    if (dot(n, uCameraPosition - vWorld) < 0.0)
        n = -n;
    float facing = max(dot(n, -uLightDirection), 0.0);
    outColor = vec4(albedo * min(uAmbient + uLightColor * facing, vec3(1.0)), 1.0);
}
)";

}  // namespace eng::gl::shaders
