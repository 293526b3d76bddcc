/*
 * Checks the counting of two colours in a paint mask, first as a rule for one texel, then through
 * the component that repeats the count at intervals. The component has a compute path and a CPU
 * path; InitResources picks one from the assigned program, and both must reach the same shares.
 * Tests fill the mask's bytes, initialise the component, step to the start of a measurement and
 * then step on until the result lands in color1Ratio and color2Ratio.
 */
#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"

#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

TEST(ColorCountingRule, AppliesTheToleranceAlphaAndBlackRules) {
    struct Case {
        const char* what;
        std::uint8_t texel[4];
        eng::Color c1, c2;
        bool skipBlack;
        int expected;
    };
    const eng::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, black{0, 0, 0, 1};
    // The tolerance is strict: a difference of exactly 0.293 does not match. The first two cases
    // use a black texel, so skipBlack has to be off or they would give 0 whatever the distance.
    // The alpha limit lies between 25/255 = 0.098 and 26/255 = 0.102.
    const Case cases[] = {
        {"red exactly 0.293 off", {0, 0, 0, 255}, {0.293f, 0, 0, 1}, blue, false, 0},
        {"red 0.2929 off", {0, 0, 0, 255}, {0.2929f, 0, 0, 1}, blue, false, 1},
        {"alpha 25 skipped", {255, 0, 0, 25}, red, blue, true, 0},
        {"alpha 26 counted", {255, 0, 0, 26}, red, blue, true, 1},
        {"alpha not compared", {255, 0, 0, 200}, {1, 0, 0, 0}, blue, true, 1},
        {"near both goes to colour 1",
         {128, 0, 128, 255},
         {0.6f, 0, 0.4f, 1},
         {0.4f, 0, 0.6f, 1},
         true,
         1},
        {"colour 2", {0, 0, 255, 255}, red, blue, true, 2},
        {"black skipped", {0, 0, 0, 255}, black, blue, true, 0},
        {"black counted without skipping", {0, 0, 0, 255}, black, blue, false, 1},
        {"neither", {0, 255, 0, 255}, red, blue, true, 0},
    };
    // In the case near both, 128/255 = 0.502 is about 0.1 from 0.6 and from 0.4, so both colours
    // match and colour 1 takes precedence.
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPaintTexel(c.texel, c.c1, c.c2, 0.293f, c.skipBlack), c.expected)
            << c.what;
}

// A 2048 mask measured by components on both paths.
class ColorStatisticsTest : public EngineTest {
protected:
    ColorStatisticsTest() {
        mask = eng::RenderTarget::Make(
            {2048, 2048, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "mask"});
        mask->Create();
    }
    ColorStatisticsRealTimeWebGL& Make(bool compute) {
        auto& s = world().CreateObject("stats").AddComponent<ColorStatisticsRealTimeWebGL>();
        // Left without a program, the component takes the CPU path. The program must be assigned
        // before InitResources, which is where the path is chosen.
        if (compute)
            s._colorCounterShader = FindPaintProgram("ColorCounter");
        return s;
    }
    void FillRows(int y0, int y1, const std::uint8_t rgba[4]) {
        for (int j = y0; j < y1; ++j)
            for (int i = 0; i < 2048; ++i)
                std::memcpy(mask->Bytes() + (static_cast<std::size_t>(j) * 2048 + i) * 4, rgba, 4);
    }
    // Steps until a measurement starts; answers the frames stepped.
    int StepUntilMeasuring(ColorStatisticsRealTimeWebGL& s) {
        int frames = 0;
        // The cap of 1000 frames ends the loop if no measurement starts.
        while (!s.IsCalculating() && frames < 1000) {
            Step();
            ++frames;
        }
        return frames;
    }
    const eng::Color red{1, 0, 0, 1};
    const eng::Color blue{0, 0, 1, 1};
    eng::TargetPtr mask;
};

TEST_F(ColorStatisticsTest, FirstMeasurementComesOneIntervalAfterInitialisation) {
    for (bool compute : {true, false}) {
        auto& s = Make(compute);
        s.InitResources(mask, red, blue);
        const int frames = StepUntilMeasuring(s);
        EXPECT_GE(frames, 139) << compute;
        EXPECT_LE(frames, 141) << compute;
    }
}

TEST_F(ColorStatisticsTest, SharesArriveOneFrameLaterOnComputeAndFourOnCpu) {
    const std::uint8_t r[4] = {255, 0, 0, 255}, b[4] = {0, 0, 255, 255};
    FillRows(0, 1024, r);
    FillRows(1024, 1536, b);
    struct Case {
        bool compute;
        int frames;
    };
    for (const Case c : {Case{true, 1}, Case{false, 4}}) {
        auto& s = Make(c.compute);
        s.InitResources(mask, red, blue);
        EXPECT_EQ(s.UsesComputePath(), c.compute);
        StepUntilMeasuring(s);
        // On compute the loop body does not run, on the CPU it checks three frames of unchanged
        // shares; the Step after it is the one that delivers.
        for (int k = 1; k < c.frames; ++k) {
            Step();
            EXPECT_EQ(s.color1Ratio, 0.0f) << c.compute << " frame " << k;
        }
        Step();
        // Reduced 16 to 1 on each side, the mask gives 128 x 128 = 16384 points. Half red makes
        // 8192 and a quarter blue 4096, each divided by the fixed 8718, so the two shares can add
        // up to more than 1.
        EXPECT_FLOAT_EQ(s.color1Ratio, 8192.0f / 8718.0f) << c.compute;
        EXPECT_FLOAT_EQ(s.color2Ratio, 4096.0f / 8718.0f) << c.compute;
        EXPECT_FALSE(s.IsCalculating());
    }
}

TEST_F(ColorStatisticsTest, BothPathsCountRandomMasksAlike) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3; ++round) {
        std::uniform_int_distribution<int> pick(0, 4);
        const std::uint8_t palette[5][4] = {
            {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}, {200, 40, 10, 128}, {0, 0, 0, 255}};
        // Blocks of 16 x 16 so the reduction keeps colours whole, with mixed edges too.
        for (int j = 0; j < 2048; j += 16)
            for (int i = 0; i < 2048; i += 16) {
                const std::uint8_t* c = palette[pick(rng)];
                // Rows start 0, 1 or 2 texels into the block, so the skipped texels keep what the
                // mask held before.
                for (int y = j; y < j + 16; ++y)
                    for (int x = i + (y % 3); x < i + 16; ++x)
                        std::memcpy(mask->Bytes() + (static_cast<std::size_t>(y) * 2048 + x) * 4, c,
                                    4);
            }
        auto& gpu = Make(true);
        auto& cpu = Make(false);
        gpu.InitResources(mask, red, blue);
        cpu.InitResources(mask, red, blue);
        StepUntilMeasuring(gpu);
        // Both were initialised in the same frame, so five frames cover the CPU path's four as
        // well as the compute path's one.
        Step(5);
        EXPECT_GT(gpu.color1Ratio, 0.0f);
        EXPECT_EQ(gpu.color1Ratio, cpu.color1Ratio) << round;
        EXPECT_EQ(gpu.color2Ratio, cpu.color2Ratio) << round;
        eng::Destroy(gpu.GetObject());
        eng::Destroy(cpu.GetObject());
        Step();
    }
}

TEST_F(ColorStatisticsTest, ReadbackErrorMovesToCpuUntilTheNextInitialisation) {
    const std::uint8_t r[4] = {255, 0, 0, 255};
    FillRows(0, 2048, r);
    auto& s = Make(true);
    s.InitResources(mask, red, blue);
    // Only the next readback fails. That measurement is lost and the shares stay 0; the one after
    // it runs on the CPU and needs its four frames.
    PaintService::Current().Device().FailNextReadbacks(1);
    StepUntilMeasuring(s);
    Step();
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "[ColorStatistics] GPU 占比统计 Readback 失败，回退 CPU"));
    EXPECT_FALSE(s.UsesComputePath());
    EXPECT_EQ(s.color1Ratio, 0.0f);
    StepUntilMeasuring(s);
    Step(4);
    EXPECT_FLOAT_EQ(s.color1Ratio, 16384.0f / 8718.0f);
    s.InitResources(mask, red, blue);
    EXPECT_TRUE(s.UsesComputePath());
    EXPECT_EQ(s.color1Ratio, 0.0f);  // a new surface's shares restart
}

TEST_F(ColorStatisticsTest, DestructionDuringMeasurementKeepsSharesAndLogsOnCpuOnly) {
    // Compute goes first because the log is not cleared between the rounds: the CPU round's cancel
    // message would otherwise be found by the compute check.
    for (bool compute : {true, false}) {
        auto& s = Make(compute);
        s.InitResources(mask, red, blue);
        s.color1Ratio = 0.25f;
        StepUntilMeasuring(s);
        const int infos = logs().Count(eng::LogType::Log);
        eng::Destroy(s.GetObject());
        Step(6);
        EXPECT_EQ(logs().Contains(eng::LogType::Log, "颜色统计任务被手动取消"), !compute);
        EXPECT_EQ(logs().Count(eng::LogType::Log) - infos, compute ? 0 : 1);
    }
}

TEST_F(ColorStatisticsTest, MissingTextureIsAnErrorAndChangesNothing) {
    auto& s = Make(true);
    s.InitResources(eng::TargetRef(), red, blue);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "目标RenderTexture不能为空！"));
    EXPECT_FALSE(s.IsInited());
}

TEST_F(ColorStatisticsTest, ProgramWithoutTheKernelFallsBackToCpuWithAnError) {
    auto& s = Make(false);
    // A program that carries the name but was given no kernel, set by hand before InitResources
    // chooses the path.
    s._colorCounterShader = std::make_shared<eng::ComputeProgram>("ColorCounter");
    s.InitResources(mask, red, blue);
    EXPECT_FALSE(s.UsesComputePath());
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "[ColorStatistics] ColorCounter.compute 未找到 CSMain kernel"));
}

}  // namespace
}  // namespace Marrowfen::Quillory
