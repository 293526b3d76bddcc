#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/paint/compute.h"
#include "engine/paint/paint_device.h"
#include "engine/paint/render_target.h"
#include "engine/tasks/cancellation.h"

namespace Marrowfen::Quillory {

// The counting rule of the share measurement: 0 skipped or no match, 1 or 2 the colour matched.
// Alpha below 0.1 is skipped, exact black too when `skipBlack`; colour 1 is tried first with a
// strict per-channel difference below `tolerance`; alpha is not compared.
int ClassifyPaintTexel(const std::uint8_t rgba[4], const eng::Color& c1, const eng::Color& c2,
                       float tolerance, bool skipBlack);

// The "ColorCounter" program: kernel "CSMain", 16 x 16 texels per group, counts into the two
// words of "_CountBuffer".
eng::ProgramPtr MakeColorCounterProgram();

// Measures every `checkInterval` seconds which share of the paint mask each side's colour
// covers, on the compute path (result a frame later) or the CPU path (over four frames).
class ColorStatisticsRealTimeWebGL : public eng::Component {
public:
    static constexpr int DOWNSCALESIZE = 128;

    float checkInterval = 2.0f;
    bool skipBlackPixel = true;
    eng::ProgramPtr _colorCounterShader;
    // Scene data: the program's name, looked up when the component wakes.
    std::string _colorCounterShaderName;
    float color1Ratio = 0.0f;
    float color2Ratio = 0.0f;
    float _colorTolerance = 0.293f;
    int _blockCount = 4;
    int _perBlockHeight = 32;
    int _validCount = 8718;

    ~ColorStatisticsRealTimeWebGL() override;

    void InitResources(const eng::TargetRef& originalRT, const eng::Color& color1,
                       const eng::Color& color2);
    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void OnQuit() override;

    bool IsInited() const { return _isInited; }
    bool IsCalculating() const { return _isCalculating; }
    bool UsesComputePath() const { return _useComputePath; }

private:
    eng::Routine GpuMeasure(eng::CancellationToken token);
    eng::Routine CpuMeasure(eng::CancellationToken token);
    void ReleaseAll();
    float Share(std::uint32_t count) const;

    eng::TargetRef _originalRT;
    eng::Color _color1{0, 0, 0, 0};
    eng::Color _color2{0, 0, 0, 0};
    eng::TargetPtr _downSampleRT;
    std::unique_ptr<eng::HostImage> _readTex;
    float _timer = 0.0f;
    bool _isInited = false;
    bool _isCalculating = false;
    std::unique_ptr<eng::CancellationSource> _cts;
    bool _useComputePath = false;
    int _computeKernel = -1;
    eng::BufferPtr _countBuffer;
    std::uint32_t _countReset[2] = {0, 0};
    std::vector<float> allPixels;
};

}  // namespace Marrowfen::Quillory
