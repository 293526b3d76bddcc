#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/paint/compute.h"
#include "engine/paint/render_target.h"

namespace Marrowfen::Quillory {

// Centre column (or row) of `uv` on a side of `size` texels: uv * (size - 1) rounded half to
// even, limited to the texture.
int ProbeCentre(float uv, int size);
// First column (or row) of the 3 x 3 block probed around `uv` on a side of `size` texels: the
// centre is uv * (size - 1) rounded half to even, the block shifted inward at the edges.
int ProbeBlockStart(float uv, int size);
// Whether a texel of the 3 x 3 block at (x0, y0) matches `target` in red, green and blue by a
// strict per-channel difference below `tolerance` (alpha not compared).
bool BlockHasColor(const eng::RenderTarget& texture, int x0, int y0, const eng::Color& target,
                   float tolerance);

// The "DiveColorCheck" program: kernel "CSMain" writes a non-zero word into "_ResultBuffer"
// when the 3 x 3 block around "_UV" of "_InputTex" holds "_TargetColor".
eng::ProgramPtr MakeDiveColorCheckProgram();

// Answers whether a colour lies among the 3 x 3 texels of the paint mask around a texture
// coordinate: on the compute path a frame or more later, on the CPU path before returning.
class CrossPlatformRTPixelReader : public eng::Component {
public:
    eng::TargetRef targetTexture;
    float matchTolerance = 0.3f;
    eng::ProgramPtr _diveColorCheckShader;
    // Scene data: the program's name, looked up when the component wakes.
    std::string _diveColorCheckShaderName;

    ~CrossPlatformRTPixelReader() override;

    void OnWake() override;
    void OnDestroyed() override;

    // Binds the probed texture once; later calls change nothing while it still exists.
    void InitializeTextures(const eng::TargetRef& inTex);
    // `onAnswer` gets the answer; never called when the reader is destroyed while waiting.
    void IsColorIn9PixelsAsync(glm::vec2 uv, const eng::Color& targetColor,
                               std::function<void(bool)> onAnswer);

    bool UsesComputePath() const { return _useComputePath; }

private:
    void PrepareComputePath();
    bool CpuProbe(const eng::RenderTarget& texture, glm::vec2 uv, const eng::Color& target);
    eng::Routine GpuProbe(glm::vec2 uv, eng::Color target, std::function<void(bool)> onAnswer);

    std::unique_ptr<eng::HostImage> _3x3Tex;
    bool _useComputePath = false;
    int _computeKernel = -1;
    eng::BufferPtr _resultBuffer;
    std::uint32_t _resultReset[1] = {0};
};

}  // namespace Marrowfen::Quillory
