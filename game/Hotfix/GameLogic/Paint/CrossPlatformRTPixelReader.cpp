/*
 * Answers colour queries against a 3 x 3 texel block by one of two routes that share the block
 * placement and the texel comparison, so both judge the same texels. Waking resolves the compute
 * program and readies its kernel and one-word result buffer; a texture must be bound before the
 * first query. Each query then goes either to a coroutine that clears the buffer, dispatches and
 * waits for the readback, or to a direct copy into a small host image. A failed readback switches
 * the component to the host route for the queries that follow.
 */
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"

#include <algorithm>
#include <cmath>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

// The kernel reads its inputs under the same ids that GpuProbe binds them with, so a name changed
// here changes on both sides together.
struct ProbeIds {
    int input = eng::PropertyId("_InputTex");
    int width = eng::PropertyId("_TexWidth");
    int height = eng::PropertyId("_TexHeight");
    int color = eng::PropertyId("_TargetColor");
    int tolerance = eng::PropertyId("_Tolerance");
    int uv = eng::PropertyId("_UV");
    int result = eng::PropertyId("_ResultBuffer");
};

// The function-local static resolves the ids on the first call and reuses them afterwards.
const ProbeIds& Ids() {
    static const ProbeIds ids;
    return ids;
}

// Bytes are scaled to 0..1 before comparing: 128 becomes about 0.502, which matches 0.25 at
// tolerance 0.3 (difference 0.252) but not at 0.25. As the test is strict, a tolerance of 0
// matches nothing.
bool Matches(const std::uint8_t* t, const eng::Color& c, float tol) {
    return std::fabs(t[0] / 255.0f - c.r) < tol && std::fabs(t[1] / 255.0f - c.g) < tol &&
           std::fabs(t[2] / 255.0f - c.b) < tol;
}

}  // namespace

// With size 4, uv 0.5 scales to 1.5 and gives 2; with size 6 it scales to 2.5 and also gives 2. An
// empty side gives 0, so callers must still check the size before reading.
int ProbeCentre(float uv, int size) {
    if (size <= 0)
        return 0;
    // A non-finite coordinate probes the first texel rather than an undefined one.
    const float scaled = std::isfinite(uv) ? std::clamp(uv, -1.0f, 2.0f) * (size - 1) : 0.0f;
    // The coordinate was limited to -1..2 beforehand, which keeps the cast within int range for
    // huge inputs; this clamp then brings the result onto the texture.
    return std::clamp(static_cast<int>(std::nearbyint(scaled)), 0, size - 1);
}

// On a side of 8, uv 1 has centre 7 and start 6, pulled back to 5 so that the block covers 5 to 7.
// A side shorter than 3 starts at 0.
int ProbeBlockStart(float uv, int size) {
    return std::clamp(ProbeCentre(uv, size) - 1, 0, std::max(0, size - 3));
}

bool BlockHasColor(const eng::RenderTarget& texture, int x0, int y0, const eng::Color& target,
                   float tolerance) {
    const int w = texture.Width(), h = texture.Height();
    // The upper limits matter for textures narrower or lower than 3 texels, where the block would
    // run past the last column or row. The start must already be non-negative.
    for (int y = y0; y < std::min(h, y0 + 3); ++y)
        for (int x = x0; x < std::min(w, x0 + 3); ++x)
            if (Matches(texture.Bytes() + (static_cast<std::size_t>(y) * w + x) * 4, target,
                        tolerance))
                return true;
    return false;
}

eng::ProgramPtr MakeDiveColorCheckProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("DiveColorCheck");
    program->AddKernel("CSMain", [](const eng::KernelBindings& b, int, int, int) {
        const ProbeIds& id = Ids();
        const eng::TargetPtr tex = b.Texture(id.input);
        const eng::BufferPtr buf = b.Buffer(id.result);
        // Leaving early writes nothing, so the word keeps the zero GpuProbe put there and the
        // query reads as no match.
        if (!tex || !tex->IsCreated() || tex->Format() != eng::TargetFormat::Rgba8 || !buf ||
            !buf->IsValid() || buf->ByteSize() < sizeof(std::uint32_t))
            return;
        const glm::vec4 uv = b.Vector(id.uv);
        const glm::vec4 c = b.Vector(id.color);
        // The smaller of the bound and the real size is taken, so a bound size that is too large
        // cannot place the block outside the texture.
        const int x0 = ProbeBlockStart(uv.x, std::min(b.Int(id.width), tex->Width()));
        const int y0 = ProbeBlockStart(uv.y, std::min(b.Int(id.height), tex->Height()));
        // The kernel sets the word but does not clear it on a miss; a stale 1 would survive unless
        // the caller resets the buffer before each dispatch.
        if (BlockHasColor(*tex, x0, y0, {c.x, c.y, c.z, 0.0f}, b.Float(id.tolerance)))
            buf->As<std::uint32_t>()[0] = 1;
    });
    return program;
}

CrossPlatformRTPixelReader::~CrossPlatformRTPixelReader() = default;

void CrossPlatformRTPixelReader::OnWake() {
    ResolvePaintProgram(_diveColorCheckShaderName, _diveColorCheckShader,
                        "[CrossPlatformRTPixelReader] _diveColorCheckShader");
    PrepareComputePath();
}

// Switches the compute path on when program, kernel and buffer are all there; leaving early keeps
// the flag as it was. It may be called again, since an existing buffer is reused.
void CrossPlatformRTPixelReader::PrepareComputePath() {
    if (!_diveColorCheckShader)
        return;
    _computeKernel = _diveColorCheckShader->FindKernel("CSMain");
    if (_computeKernel < 0) {
        eng::LogError("[CrossPlatformRTPixelReader] DiveColorCheck.compute 未找到 CSMain kernel");
        return;
    }
    if (!_resultBuffer)
        _resultBuffer = std::make_shared<eng::DeviceBuffer>(1, 4);
    _useComputePath = true;
}

void CrossPlatformRTPixelReader::OnDestroyed() {
    if (_resultBuffer) {
        _resultBuffer->Release();
        _resultBuffer.reset();
    }
    _3x3Tex.reset();
}

// The host image is made here just for the CPU path; with compute in use it waits until CpuProbe
// first needs it.
void CrossPlatformRTPixelReader::InitializeTextures(const eng::TargetRef& inTex) {
    if (!targetTexture.expired())
        return;
    targetTexture = inTex;
    if (!_useComputePath && !_3x3Tex)
        _3x3Tex = std::make_unique<eng::HostImage>(3, 3);
}

bool CrossPlatformRTPixelReader::CpuProbe(const eng::RenderTarget& texture, glm::vec2 uv,
                                          const eng::Color& target) {
    if (!_3x3Tex)
        _3x3Tex = std::make_unique<eng::HostImage>(3, 3);
    const int x0 = ProbeBlockStart(uv.x, texture.Width());
    const int y0 = ProbeBlockStart(uv.y, texture.Height());
    _3x3Tex->ReadPixels(texture, {x0, y0, x0 + 3, y0 + 3}, 0, 0);
    _3x3Tex->Apply();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (Matches(_3x3Tex->Bytes() + (j * 3 + i) * 4, target, matchTolerance))
                return true;
    return false;
}

void CrossPlatformRTPixelReader::IsColorIn9PixelsAsync(glm::vec2 uv, const eng::Color& targetColor,
                                                       std::function<void(bool)> onAnswer) {
    // This refers to the parameter itself, so it must not be used once onAnswer has been moved
    // into the coroutine below.
    auto answer = [&onAnswer](bool v) {
        if (onAnswer)
            onAnswer(v);
    };
    const eng::TargetPtr texture = targetTexture.lock();
    if (!texture || !texture->IsCreated()) {
        eng::LogError("目标RT未初始化！");
        answer(false);
        return;
    }
    if (!_useComputePath) {
        answer(CpuProbe(*texture, uv, targetColor));
        return;
    }
    // OnDestroyed drops the buffer but leaves the compute flag set, so the buffer is made again
    // here; if that fails, this query is answered on the CPU.
    if (!_resultBuffer) {
        PrepareComputePath();
        if (!_resultBuffer) {
            answer(CpuProbe(*texture, uv, targetColor));
            return;
        }
    }
    StartRoutine(GpuProbe(uv, targetColor, std::move(onAnswer)));
}

// The parameters are taken by value because the coroutine outlives the call that started it; the
// answer lambda refers to the copy held in the coroutine frame.
eng::Routine CrossPlatformRTPixelReader::GpuProbe(glm::vec2 uv, eng::Color target,
                                                  std::function<void(bool)> onAnswer) {
    auto answer = [&onAnswer](bool v) {
        if (onAnswer)
            onAnswer(v);
    };
    _resultBuffer->SetData(std::span<const std::uint32_t>(_resultReset, 1));
    if (!_diveColorCheckShader) {
        answer(false);
        co_return;
    }
    const eng::TargetPtr texture = targetTexture.lock();
    const ProbeIds& id = Ids();
    eng::ComputeProgram& p = *_diveColorCheckShader;
    p.SetTexture(_computeKernel, id.input, texture);
    p.SetInt(_computeKernel, id.width, texture->Width());
    p.SetInt(_computeKernel, id.height, texture->Height());
    p.SetVector(_computeKernel, id.color, glm::vec4(target.r, target.g, target.b, 0.0f));
    p.SetFloat(_computeKernel, id.tolerance, matchTolerance);
    p.SetVector(_computeKernel, id.uv, glm::vec4(uv.x, uv.y, 0.0f, 0.0f));
    p.SetBuffer(_computeKernel, id.result, _resultBuffer);
    p.Dispatch(_computeKernel, 1, 1, 1);
    eng::ReadbackPtr request = PaintService::Current().Device().RequestReadback(*_resultBuffer);
    // The predicate holds its own copy of the request pointer, which keeps the request alive while
    // it is polled.
    eng::RoutineWait polled = eng::routine::Until([request] { return request->Done(); });
    co_await std::move(polled);
    if (!request->HasError()) {
        const auto words = request->As<std::uint32_t>();
        answer(!words.empty() && words[0] != 0);
        co_return;
    }
    eng::LogWarning("[CrossPlatformRTPixelReader] GPU 潜水检测 Readback 失败，回退 CPU");
    // The flag stays off, so later queries skip the dispatch and are answered before their call
    // returns.
    _useComputePath = false;
    // The target is looked up anew, as it may have been rebound or lost its storage during the
    // wait.
    const eng::TargetPtr now = targetTexture.lock();
    if (!now || !now->IsCreated()) {
        eng::LogError("目标RT未初始化！");
        answer(false);
        co_return;
    }
    answer(CpuProbe(*now, uv, target));
}

}  // namespace Marrowfen::Quillory
