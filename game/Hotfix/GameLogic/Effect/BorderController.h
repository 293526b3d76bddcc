#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"

namespace Marrowfen::Quillory {

// Settings of the combat screens' coloured screen frame. The frame itself is an image the
// screens fade; the operations here are placeholders the screens call.
class BorderController : public eng::Component {
public:
    std::string borderShader;
    float borderSize = 50.f;
    float solidSize = 25.f;
    eng::Ref<eng::ui::RawImage> rawImage;
    float maxAlpha = 0.f;
    float minAlpha = 0.f;
    float holdTime = 0.f;
    float fadeoutTime = 0.f;

    void Setup() {}
    void ShowBorder(const eng::Color& /*inColor*/) {}
    void SetupRenderTexture() {}
    void SetupComputeShader() {}
    void UpdateShaderParameters() {}
};

}  // namespace Marrowfen::Quillory
