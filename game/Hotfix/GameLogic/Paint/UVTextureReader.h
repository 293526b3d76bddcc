#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/paint/compute.h"
#include "engine/paint/render_target.h"

namespace Marrowfen::Quillory {

// The "UVColorFetch" program: kernel "CSMain" writes the texel of "_InputTexture" at the first
// coordinate of "_UVBuffer" (two floats each, the probe's rounding) as four floats into
// "_OutputBuffer".
eng::ProgramPtr MakeUVColorFetchProgram();

// A debugging aid: reads the colour at texture coordinates and logs it. Nothing in the game
// uses it.
class UVTextureReader : public eng::Component {
public:
    eng::ProgramPtr computeShader;
    eng::TargetRef inputTexture;
    std::vector<glm::vec2> uvCoordinates;

    ~UVTextureReader() override;

    void AddUVAndRead(glm::vec2 newUV);
    void OnDestroyed() override;

    // The text of the last read's log line ("" before the first answer).
    const std::string& LastLog() const { return lastLog_; }

private:
    void Read();

    eng::BufferPtr uvBuffer_;
    eng::BufferPtr outputBuffer_;
    int kernel_ = -1;
    std::string lastLog_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Color at UV (u, v): RGBA(r, g, b, a)".
std::string FormatUvColorLine(glm::vec2 uv, const eng::Color& c);

}  // namespace Marrowfen::Quillory
