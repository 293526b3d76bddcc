/*
 * Checks the reader that tells whether a colour occurs in the 3 x 3 texels around a coordinate of
 * a render target. The answer comes through a callback: at once on the CPU path, after a frame on
 * the compute path, so Probe steps frames until it has one. The reader holds its target weakly,
 * and the fixture's tex keeps it alive. A failed readback moves a reader from compute to the CPU,
 * and later questions stay there.
 */
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"

#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

TEST(ProbeBlock, StaysInsideTheTextureAndRoundsHalvesToEven) {
    struct Case {
        float uv;
        int size;
        int first;
    };
    // The block is three texels wide, so on 2048 the last start is 2045, covering 2045 to 2047.
    // Coordinates outside 0 to 1 land on the same starts as the edges, and NAN gives 0.
    const Case cases[] = {{0.0f, 2048, 0},    {1.0f, 2048, 2045}, {0.5f, 2048, 1023},
                          {-0.3f, 2048, 0},   {1.7f, 2048, 2045}, {0.5f, 4, 1},
                          {0.0001f, 2048, 0}, {NAN, 2048, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ProbeBlockStart(c.uv, c.size), c.first) << c.uv << " on " << c.size;
}

class PixelReaderTest : public EngineTest {
protected:
    PixelReaderTest() {
        tex = eng::RenderTarget::Make(
            {16, 16, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "mask"});
        tex->Create();
    }
    CrossPlatformRTPixelReader& Make(bool compute) {
        eng::GameObject& o = world().CreateObject("reader");
        // Inactive while the program is assigned, so that whatever the component does on
        // activation already sees it.
        o.SetActive(false);
        auto& r = o.AddComponent<CrossPlatformRTPixelReader>();
        if (compute)
            r._diveColorCheckShader = FindPaintProgram("DiveColorCheck");
        o.SetActive(true);
        r.InitializeTextures(tex);
        return r;
    }
    void Set(int i, int j, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        // Texels are stored row by row: (15, 15) starts at byte (15 * 16 + 15) * 4 = 1020 of 1024.
        std::uint8_t* t = tex->Bytes() + (j * 16 + i) * 4;
        t[0] = r;
        t[1] = g;
        t[2] = b;
        t[3] = a;
    }
    // The answer, stepping frames until it arrives (at most 5).
    std::optional<bool> Probe(CrossPlatformRTPixelReader& r, glm::vec2 uv, eng::Color c) {
        // Stays empty if nothing arrives in five frames, which differs from an answer of false.
        std::optional<bool> got;
        r.IsColorIn9PixelsAsync(uv, c, [&got](bool v) { got = v; });
        for (int k = 0; k < 5 && !got; ++k)
            Step();
        return got;
    }
    eng::TargetPtr tex;
};

TEST_F(PixelReaderTest, MatchesByStrictRgbToleranceIgnoringAlpha) {
    struct Case {
        const char* what;
        eng::Color target;
        bool match;
    };
    Set(15, 15, 255, 0, 0, 0);  // alpha 0, still compared by colour only
    // Only one of the nine texels is painted red, so a single match is enough for true. A
    // difference must be below 0.3; exactly 0.3 fails.
    const Case cases[] = {{"equal colour, alpha 0", {1, 0, 0, 1}, true},
                          {"green exactly 0.3 off", {1, 0.3f, 0, 1}, false},
                          {"green 0.29 off", {1, 0.29f, 0, 1}, true}};
    for (bool compute : {false, true}) {
        auto& r = Make(compute);
        for (const Case& c : cases)
            EXPECT_EQ(Probe(r, {1, 1}, c.target), c.match) << c.what << " compute " << compute;
    }
}

TEST_F(PixelReaderTest, CpuAnswersBeforeReturningAndComputeAFrameLater) {
    Set(0, 0, 0, 0, 255, 255);
    auto& cpu = Make(false);
    std::optional<bool> got;
    cpu.IsColorIn9PixelsAsync({0, 0}, {0, 0, 1, 1}, [&](bool v) { got = v; });
    EXPECT_EQ(got, true);
    auto& gpu = Make(true);
    got.reset();
    gpu.IsColorIn9PixelsAsync({0, 0}, {0, 0, 1, 1}, [&](bool v) { got = v; });
    EXPECT_FALSE(got.has_value());
    Step();
    EXPECT_EQ(got, true);
}

TEST_F(PixelReaderTest, KeepsItsFirstTextureWhileItExists) {
    auto& r = Make(false);
    auto other = eng::RenderTarget::Make(
        {16, 16, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "other"});
    other->Create();
    r.InitializeTextures(other);
    EXPECT_EQ(r.targetTexture.lock(), tex);
    tex.reset();  // destroyed: the next bind takes the new one
    r.InitializeTextures(other);
    EXPECT_EQ(r.targetTexture.lock(), other);
}

TEST_F(PixelReaderTest, ReleasedStorageAnswersFalseWithAnError) {
    auto& r = Make(true);
    // The target object stays alive in tex and only its storage goes, so the weak reference still
    // locks and the reader has to test the storage itself.
    tex->Release();
    EXPECT_EQ(Probe(r, {0.5f, 0.5f}, {0, 0, 0, 1}), false);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "目标RT未初始化！"));
}

TEST_F(PixelReaderTest, OneReadbackErrorMovesToTheCpuForGood) {
    Set(8, 8, 0, 255, 0, 255);
    auto& r = Make(true);
    PaintService::Current().Device().FailNextReadbacks(1);
    // The failed probe is not lost: the same question is answered by the CPU, so the caller still
    // gets true.
    EXPECT_EQ(Probe(r, {0.5f, 0.5f}, {0, 1, 0, 1}), true);
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Warning,
                        "[CrossPlatformRTPixelReader] GPU 潜水检测 Readback 失败，回退 CPU"));
    EXPECT_FALSE(r.UsesComputePath());
    std::optional<bool> got;
    r.IsColorIn9PixelsAsync({0.5f, 0.5f}, {0, 1, 0, 1}, [&](bool v) { got = v; });
    EXPECT_EQ(got, true);  // answered at once: CPU
}

TEST_F(PixelReaderTest, ComputeAndCpuAgreeOnRandomCoordinates) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 3);
    const std::uint8_t palette[4][4] = {
        {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}, {120, 200, 40, 120}};
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* c = palette[pick(rng)];
            Set(i, j, c[0], c[1], c[2], c[3]);
        }
    auto& cpu = Make(false);
    auto& gpu = Make(true);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // -1 marks a question without an answer yet, a value no bool turns into, so a callback missing
    // on one side shows up in the comparison.
    std::vector<int> cpuAnswers(1000, -1), gpuAnswers(1000, -1);
    int matches = 0;
    for (int k = 0; k < 1000; ++k) {
        const glm::vec2 uv(u(rng), u(rng));
        // k is captured by value because the compute callbacks run in the Step after the loop,
        // when the loop variable is gone.
        cpu.IsColorIn9PixelsAsync(uv, {1, 0, 0, 1}, [&, k](bool v) { cpuAnswers[k] = v; });
        gpu.IsColorIn9PixelsAsync(uv, {1, 0, 0, 1}, [&, k](bool v) { gpuAnswers[k] = v; });
        matches += cpuAnswers[k] == 1;
    }
    Step();
    EXPECT_EQ(cpuAnswers, gpuAnswers);
    // Guards against two paths that agree only because they gave one constant answer.
    EXPECT_GT(matches, 0);
    EXPECT_LT(matches, 1000);
}

TEST_F(PixelReaderTest, ReaderDestroyedWhileWaitingNeverAnswers) {
    auto& r = Make(true);
    bool called = false;
    r.IsColorIn9PixelsAsync({0.5f, 0.5f}, {0, 0, 0, 1}, [&](bool) { called = true; });
    eng::Destroy(r.GetObject());
    Step(3);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace Marrowfen::Quillory
