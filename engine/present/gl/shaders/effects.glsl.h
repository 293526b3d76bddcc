#pragma once
// "Particle", "Trail" and "Line": camera-facing geometry made on the CPU each frame, its
// texture (a soft dot for particles without one, white for ribbons and lines) times the
// vertex colour, straight alpha or added.

namespace eng::gl::shaders {

inline constexpr const char* kEffectsVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kEffectsFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
out vec4 outColor;
void main() {
    outColor = vColor * texture(uMainTex, vUv);
}
)";

}  // namespace eng::gl::shaders
