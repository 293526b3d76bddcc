#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/paint/compute.h"

namespace Marrowfen::Quillory {

// The poison circle's picture, program "PoisonCircle", kernel "CSMain", groups of 8 x 8 texels.
//
// The RGBA8 target "Result" of W x H texels covers a square of side 2R (R = "_OuterRadius")
// centred on the circle. Texel (i, j) lies at
//   x = ((i + 0.5) / W - 0.5) * 2R,  z = ((j + 0.5) / H - 0.5) * 2R
// from the centre; r = sqrt(x² + z²), d = r - "_InnerRadius", and the edge band is
//   h = max("_EdgeSoftness", 1) * 2R / W.
// Inside the band's inner side (d < -h) and beyond the outer radius (r > R) the texel is
// (0, 0, 0, 0). Elsewhere, with e = max(0, 1 - |d| / h) and p = smoothstep(-h, h, d):
//   rgb = lerp("_MainColor", "_EdgeColor", e),  a = max(main.a * p, edge.a * e),
// each channel stored with eng::ToByte. W and H come from the target.
//
// It writes every texel from these numbers alone, so it is registered as a pure writer: its
// dispatches wait until the texture is read. When only "_InnerRadius" changed since its last
// execution on the same texture, it visits only the groups whose distances meet
// [min(old, new) - h, max(old, new) + h]; any other change runs it in full.
eng::ProgramPtr MakePoisonCircleProgram();

struct PoisonPicture {
    float inner = 0.f;
    float outer = 0.f;
    float softness = 0.f;
    glm::vec4 main{0.f};
    glm::vec4 edge{0.f};
};

// The texel (i, j) of a W x H target by the rule above (tests pin the kernel against it).
void PoisonTexel(const PoisonPicture& picture, int width, int height, int i, int j,
                 std::uint8_t out[4]);

}  // namespace Marrowfen::Quillory
