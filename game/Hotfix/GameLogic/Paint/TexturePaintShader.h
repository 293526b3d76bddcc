#pragma once

#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

// The paint kernel ("TexturePaint"): blends a circle or an oriented rectangle/fan of brush
// alpha into the mask, reading the previous paint from "_MainTex". Bearings follow combat's
// convention: angle 0 points to +z, 90 to +x. Height is ignored (a floor is one layer).
class TexturePaintShader : public eng::FragmentShader {
public:
    TexturePaintShader();
    bool WorldBox(const eng::Material& m, eng::WorldBoxXZ& box) const override;
    void Shade(const eng::Material& m, eng::RenderTarget& target,
               const std::vector<eng::PaintSpan>& spans) const override;
};

}  // namespace Marrowfen::Quillory
