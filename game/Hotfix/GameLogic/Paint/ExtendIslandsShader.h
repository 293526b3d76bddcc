#pragma once

#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

// The island extension ("ExtendIslands"), run as a blit of the mask ("_MainTex") into the
// displayed texture. Only texels within N = ceil("_OffsetUV") texels of one the mask changed
// (each row's changed columns, grown by N across N rows) are visited, as no other can change:
// a painted texel (alpha > 0) is copied; a clear one takes the colour of the highest-alpha
// texel within N (Chebyshev distance; the first in row-then-column order wins ties), else stays
// clear. It takes the mask's dirty state. "_UVIslands" is bound but not needed: nothing draws
// islands.
class ExtendIslandsShader : public eng::FragmentShader {
public:
    ExtendIslandsShader();
    std::uint64_t Shade(const eng::Material& m, eng::RenderTarget& target,
                        const std::vector<eng::PaintSpan>& spans) const override;
};

}  // namespace Marrowfen::Quillory
