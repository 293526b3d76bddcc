#pragma once

#include "Hotfix/GameLogic/Paint/PaintBrushMap.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

// The paint kernel ("TexturePaint"): blends a circle or an oriented rectangle/fan of brush
// alpha into the mask, reading the previous paint from "_MainTex". Bearings follow combat's
// convention: angle 0 points to +z, 90 to +x. Height is ignored (a floor is one layer).
class TexturePaintShader : public eng::FragmentShader {
public:
    TexturePaintShader();
    bool WorldBox(const eng::Material& m, eng::WorldBoxXZ& box) const override;
    std::uint64_t Shade(const eng::Material& m, eng::RenderTarget& target,
                        const std::vector<eng::PaintSpan>& spans) const override;

private:
    // Worked out once per brush and kept with the kernel (main thread only, as every draw).
    mutable PaintBrushMaps maps_;
};

}  // namespace Marrowfen::Quillory
