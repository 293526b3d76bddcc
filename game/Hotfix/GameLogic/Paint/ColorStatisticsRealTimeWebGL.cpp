/*
 * Estimates how much of a paint texture carries each of two colours, by shrinking it to 128 x 128
 * and counting matching texels. InitResources stores the source and picks the compute or the CPU
 * path; OnFrame then counts down and starts one measurement at a time, with _isCalculating as the
 * lock. Both paths turn counts into ratios through Share, and a readback error moves later
 * measurements to the CPU. ReleaseAll cancels and drops everything, after which InitResources must
 * run again.
 */
#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

// Bytes are compared on the 0 to 1 scale. With a tolerance of 0.293 and a channel of 1.0, byte 181
// (difference 0.290) is near and byte 180 (0.294) is not.
bool Near(const std::uint8_t rgba[4], const eng::Color& c, float tol) {
    return std::fabs(rgba[0] / 255.0f - c.r) < tol && std::fabs(rgba[1] / 255.0f - c.g) < tol &&
           std::fabs(rgba[2] / 255.0f - c.b) < tol;
}

struct CounterIds {
    int mainTex = eng::PropertyId("_MainTex");
    int width = eng::PropertyId("_Width");
    int height = eng::PropertyId("_Height");
    int threshold = eng::PropertyId("_ColorThreshold");
    int skipBlack = eng::PropertyId("_SkipBlackPixel");
    int campA = eng::PropertyId("_CampAColor");
    int campB = eng::PropertyId("_CampBColor");
    int buffer = eng::PropertyId("_CountBuffer");
};

// The names are resolved on first use. The kernel and GpuMeasure share these ids, so what one
// binds the other finds.
const CounterIds& Ids() {
    static const CounterIds ids;
    return ids;
}

eng::Color Rgb(const glm::vec4& v) {
    return {v.x, v.y, v.z, 0.0f};
}

// Ends a measurement as not running unless its host is already gone; a CPU measurement cut
// short by the host's destruction says so.
class RunGuard {
public:
    RunGuard(eng::Component& host, bool& running, eng::CancellationToken token, bool logCancel)
        : host_(host), running_(running), token_(std::move(token)), logCancel_(logCancel) {}
    ~RunGuard() {
        // A cancelled token means the host may be gone: test it before touching the host.
        if (token_.IsCancellationRequested() || host_.IsPendingDestroy() ||
            host_.GetObject().IsPendingDestroy()) {
            if (logCancel_)
                eng::LogInfo("颜色统计任务被手动取消");
            return;
        }
        // Runs on a normal end, an early co_return and an exception alike, so OnFrame can start
        // the next measurement.
        running_ = false;
    }

private:
    eng::Component& host_;
    // Refers to a member of the host, which is why it must not be written once the host may be
    // gone.
    bool& running_;
    eng::CancellationToken token_;
    bool logCancel_;
};

}  // namespace

int ClassifyPaintTexel(const std::uint8_t rgba[4], const eng::Color& c1, const eng::Color& c2,
                       float tolerance, bool skipBlack) {
    // Byte 25 (0.098) is skipped and byte 26 (0.102) is counted.
    if (rgba[3] / 255.0f < 0.1f)
        return 0;
    if (skipBlack && rgba[0] == 0 && rgba[1] == 0 && rgba[2] == 0)
        return 0;
    if (Near(rgba, c1, tolerance))
        return 1;
    if (Near(rgba, c2, tolerance))
        return 2;
    return 0;
}

namespace {

// The counting rule of ClassifyPaintTexel as tables over byte values: per channel which colour
// it is near (bit 0 colour 1, bit 1 colour 2), and whether an alpha is counted at all. Each
// entry comes from the same float test, so the class of a texel is the same.
struct TexelTables {
    std::uint8_t near[3][256];
    bool counted[256];

    TexelTables(const eng::Color& c1, const eng::Color& c2, float tol) {
        const float first[3] = {c1.r, c1.g, c1.b}, second[3] = {c2.r, c2.g, c2.b};
        for (int v = 0; v < 256; ++v) {
            const float x = static_cast<float>(v) / 255.0f;
            // Both bits can be set: with channels 0.2 and 0.4 and a tolerance of 0.293, byte 77
            // (0.302) gives 3.
            for (int ch = 0; ch < 3; ++ch)
                near[ch][v] = static_cast<std::uint8_t>((std::fabs(x - first[ch]) < tol ? 1 : 0) |
                                                        (std::fabs(x - second[ch]) < tol ? 2 : 0));
            // Negates the very test by which ClassifyPaintTexel skips a texel, so both agree at
            // the boundary.
            counted[v] = !(x < 0.1f);
        }
    }
};

}  // namespace

eng::ProgramPtr MakeColorCounterProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("ColorCounter");
    program->AddKernel("CSMain", [](const eng::KernelBindings& b, int groupsX, int groupsY, int) {
        const CounterIds& id = Ids();
        const eng::TargetPtr tex = b.Texture(id.mainTex);
        const eng::BufferPtr buf = b.Buffer(id.buffer);
        // An unsuitable binding turns the dispatch into a no-op that leaves the counts as they
        // were. The two words need 8 bytes.
        if (!tex || !tex->IsCreated() || tex->Format() != eng::TargetFormat::Rgba8 || !buf ||
            !buf->IsValid() || buf->ByteSize() < 2 * sizeof(std::uint32_t))
            return;
        // One group covers 16 x 16 texels; together the groups cover this corner.
        const int w = std::min({b.Int(id.width), tex->Width(), groupsX * 16});
        const int h = std::min({b.Int(id.height), tex->Height(), groupsY * 16});
        const TexelTables tables(Rgb(b.Vector(id.campA)), Rgb(b.Vector(id.campB)),
                                 b.Float(id.threshold));
        const bool skip = b.Int(id.skipBlack) == 1;
        std::uint32_t first = 0, second = 0;
        for (int y = 0; y < h; ++y) {
            // The row start uses the texture's full width, because w may be smaller than a stored
            // row.
            const std::uint8_t* t = tex->Bytes() + static_cast<std::size_t>(y) * tex->Width() * 4;
            for (int x = 0; x < w; ++x, t += 4) {
                const bool black = t[0] == 0 && t[1] == 0 && t[2] == 0;
                // A colour's bit survives only if all three channels are near it: 3 & 1 & 3 = 1
                // means colour 1 alone.
                const unsigned m =
                    tables.counted[t[3]] && !(skip && black)
                        ? tables.near[0][t[0]] & tables.near[1][t[1]] & tables.near[2][t[2]]
                        : 0u;
                first += m & 1u;
                // For m = 3 the ~m term gives 0, so a texel near both colours counts for colour 1
                // only, as in ClassifyPaintTexel. For m = 2 the result is 1.
                second += (m >> 1) & ~m & 1u;
            }
        }
        // Added once, like the atomic adds of a GPU kernel.
        auto* words = buf->As<std::uint32_t>();
        words[0] += first;
        words[1] += second;
    });
    return program;
}

ColorStatisticsRealTimeWebGL::~ColorStatisticsRealTimeWebGL() = default;

float ColorStatisticsRealTimeWebGL::Share(std::uint32_t count) const {
    // The divisor is _validCount, not the number of texels looked at: with 8718, a count of 4359
    // gives 0.5. The result is not clamped, and a divisor below 1 yields 0 instead of a division
    // by zero.
    return _validCount < 1 ? 0.0f : static_cast<float>(count) / static_cast<float>(_validCount);
}

void ColorStatisticsRealTimeWebGL::InitResources(const eng::TargetRef& originalRT,
                                                 const eng::Color& color1,
                                                 const eng::Color& color2) {
    const eng::TargetPtr rt = originalRT.lock();
    // An expired source leaves the earlier setup untouched, including _isInited.
    if (!rt) {
        eng::LogError("目标RenderTexture不能为空！");
        return;
    }
    _originalRT = originalRT;
    _color1 = color1;
    _color2 = color2;
    // The first measurement comes a full interval after this call.
    _timer = checkInterval;
    _isInited = true;
    // A new surface's shares start from nothing, not from the previous surface's.
    color1Ratio = 0.0f;
    color2Ratio = 0.0f;
    // Later calls reuse this target until ReleaseAll drops it, so it keeps the format of the first
    // source.
    if (!_downSampleRT) {
        _downSampleRT = eng::RenderTarget::Make({DOWNSCALESIZE, DOWNSCALESIZE, rt->Format(),
                                                 eng::TargetFilter::Bilinear, false,
                                                 "colorStatisticsDownSample"});
        _downSampleRT->Create();
    }
    // The path is chosen anew on each call, so a fallback to the CPU lasts only until the next
    // InitResources.
    _useComputePath = false;
    _computeKernel = -1;
    if (_colorCounterShader) {
        _computeKernel = _colorCounterShader->FindKernel("CSMain");
        if (_computeKernel < 0) {
            eng::LogError("[ColorStatistics] ColorCounter.compute 未找到 CSMain kernel");
        } else {
            if (!_countBuffer)
                _countBuffer = std::make_shared<eng::DeviceBuffer>(2, 4);
            _useComputePath = true;
        }
    }
    if (!_useComputePath && !_readTex)
        _readTex = std::make_unique<eng::HostImage>(DOWNSCALESIZE, DOWNSCALESIZE);
    // ReleaseAll drops the cancelled source, so a component set up again gets a fresh one; a
    // repeated call without a release keeps the one in use.
    if (!_cts)
        _cts = std::make_unique<eng::CancellationSource>();
}

void ColorStatisticsRealTimeWebGL::OnWake() {
    // The program has to be in place before InitResources, which takes the CPU path when it finds
    // none.
    ResolvePaintProgram(_colorCounterShaderName, _colorCounterShader,
                        "[ColorStatisticsRealTimeWebGL] _colorCounterShader");
}

void ColorStatisticsRealTimeWebGL::OnFrame() {
    if (!_isInited || _originalRT.expired())
        return;
    if (eng::Engine* e = eng::Engine::Current())
        _timer -= static_cast<float>(e->Clock().DeltaTime());
    // The timer keeps falling during a measurement, so one that outlasts the interval is followed
    // by the next as soon as it ends.
    if (_timer > 0.0f || _isCalculating)
        return;
    _timer = checkInterval;
    const eng::CancellationToken token = _cts->Token();
    StartRoutine(_useComputePath ? GpuMeasure(token) : CpuMeasure(token));
}

eng::Routine ColorStatisticsRealTimeWebGL::GpuMeasure(eng::CancellationToken token) {
    _isCalculating = true;
    RunGuard guard(*this, _isCalculating, token, false);
    co_await eng::routine::EndOfFrame();
    try {
        eng::PaintDevice& device = PaintService::Current().Device();
        // The texture is held weakly and may vanish during the wait. The throw lands in the catch
        // below, and the ratios keep their last values.
        const eng::TargetPtr source = _originalRT.lock();
        if (!source)
            throw std::runtime_error("measured texture is gone");
        device.Blit(*source, *_downSampleRT);
        // The kernel adds to the words instead of setting them, so without this reset earlier
        // counts would be included.
        _countBuffer->SetData(std::span<const std::uint32_t>(_countReset, 2));
        if (!_colorCounterShader)
            co_return;
        const CounterIds& id = Ids();
        eng::ComputeProgram& p = *_colorCounterShader;
        p.SetTexture(_computeKernel, id.mainTex, _downSampleRT);
        p.SetInt(_computeKernel, id.width, DOWNSCALESIZE);
        p.SetInt(_computeKernel, id.height, DOWNSCALESIZE);
        p.SetFloat(_computeKernel, id.threshold, _colorTolerance);
        p.SetInt(_computeKernel, id.skipBlack, skipBlackPixel ? 1 : 0);
        p.SetVector(_computeKernel, id.campA, glm::vec4(_color1.r, _color1.g, _color1.b, 0));
        p.SetVector(_computeKernel, id.campB, glm::vec4(_color2.r, _color2.g, _color2.b, 0));
        p.SetBuffer(_computeKernel, id.buffer, _countBuffer);
        // 8 groups of 16 texels make 128 per side, exactly the shrunken size. A change of
        // DOWNSCALESIZE needs new group counts.
        p.Dispatch(_computeKernel, 8, 8, 1);
        eng::ReadbackPtr request = device.RequestReadback(*_countBuffer);
        // The lambda holds its own reference to the request while it is polled over several
        // frames.
        eng::RoutineWait polled = eng::routine::Until([request] { return request->Done(); });
        co_await std::move(polled);
        if (request->HasError()) {
            eng::LogError("[ColorStatistics] GPU 占比统计 Readback 失败，回退 CPU");
            // This measurement ends without new ratios and the next one uses the CPU. The image is
            // made here because InitResources skips it on the compute path.
            _useComputePath = false;
            if (!_readTex)
                _readTex = std::make_unique<eng::HostImage>(DOWNSCALESIZE, DOWNSCALESIZE);
            co_return;
        }
        const auto words = request->As<std::uint32_t>();
        if (words.size() >= 2) {
            color1Ratio = Share(words[0]);
            color2Ratio = Share(words[1]);
        }
    } catch (const std::exception& e) {
        eng::LogError(std::string("[ColorStatistics] GPU 占比统计异常：") + e.what());
    }
}

eng::Routine ColorStatisticsRealTimeWebGL::CpuMeasure(eng::CancellationToken token) {
    _isCalculating = true;
    RunGuard guard(*this, _isCalculating, token, true);
    std::uint32_t count1 = 0, count2 = 0;
    co_await eng::routine::EndOfFrame();
    co_await eng::routine::NextFrame();
    try {
        const eng::TargetPtr source = _originalRT.lock();
        if (!source)
            throw std::runtime_error("measured texture is gone");
        PaintService::Current().Device().Blit(*source, *_downSampleRT);
        if (!_readTex)
            _readTex = std::make_unique<eng::HostImage>(DOWNSCALESIZE, DOWNSCALESIZE);
        _readTex->ReadPixels(*_downSampleRT, {0, 0, DOWNSCALESIZE, DOWNSCALESIZE}, 0, 0);
        _readTex->Apply();
        allPixels = _readTex->GetPixels();
    } catch (const std::exception& e) {
        eng::LogError(std::string("颜色统计异常：") + e.what());
        co_return;
    }
    // Four floats per texel: 128 x 128 x 4 = 65536 values give 16384 texels.
    const std::size_t texels = allPixels.size() / 4;
    if (texels == 0)
        co_return;
    // By default a block is 32 x 128 = 4096 texels and four blocks cover all 16384. If _blockCount
    // times _perBlockHeight falls below 128, the last rows go uncounted; above it, the min in the
    // loop stops at the end.
    const std::size_t perBlock = static_cast<std::size_t>(_perBlockHeight) * DOWNSCALESIZE;
    for (int b = 0; b < _blockCount; ++b) {
        // The first block runs in the frame of the read, and each later one waits a frame to
        // spread the work.
        if (b >= 1)
            co_await eng::routine::NextFrame();
        // The image is byte-exact, so the bytes of the read-back image are counted directly.
        const std::uint8_t* bytes = _readTex->Bytes();
        for (std::size_t k = b * perBlock; k < std::min((b + 1) * perBlock, texels); ++k) {
            // Applies the same rule as the kernel's tables, so both paths put a given texel in the
            // same class.
            const int m = ClassifyPaintTexel(bytes + k * 4, _color1, _color2, _colorTolerance,
                                             skipBlackPixel);
            count1 += m == 1;
            count2 += m == 2;
        }
    }
    // Written only after the last block, so readers never see shares from a partial count.
    color1Ratio = Share(count1);
    color2Ratio = Share(count2);
}

void ColorStatisticsRealTimeWebGL::ReleaseAll() {
    if (_cts) {
        // Cancelling comes before the routines stop, so a RunGuard destroyed after this finds the
        // cancelled token and leaves the host alone.
        _cts->Cancel();
        _cts->Dispose();
        _cts.reset();
    }
    StopAllRoutines();
    if (_countBuffer) {
        _countBuffer->Release();
        _countBuffer.reset();
    }
    _downSampleRT.reset();
    _readTex.reset();
    _isInited = false;
    // RunGuard does not clear the flag after a cancel. Left set, it would keep OnFrame from
    // measuring after a new InitResources.
    _isCalculating = false;
}

void ColorStatisticsRealTimeWebGL::OnDestroyed() {
    ReleaseAll();
}

void ColorStatisticsRealTimeWebGL::OnQuit() {
    // A later OnDestroyed may release again: the null tests and resets make a second pass
    // harmless.
    ReleaseAll();
}

}  // namespace Marrowfen::Quillory
