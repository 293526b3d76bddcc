#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircleKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine/paint/material.h"
#include "engine/paint/render_target.h"

namespace {

using namespace Marrowfen::Quillory;

struct Kernel {
    eng::ProgramPtr program = MakePoisonCircleProgram();
    int k = program->FindKernel("CSMain");
    eng::TargetPtr target;

    explicit Kernel(int size) {
        target = eng::RenderTarget::Make(
            {size, size, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, true, "poison"});
        target->Create();
        program->SetTexture(k, eng::PropertyId("Result"), target);
    }
    void Set(const PoisonPicture& p) {
        program->SetFloat(k, eng::PropertyId("_InnerRadius"), p.inner);
        program->SetFloat(k, eng::PropertyId("_OuterRadius"), p.outer);
        program->SetFloat(k, eng::PropertyId("_EdgeSoftness"), p.softness);
        program->SetVector(k, eng::PropertyId("_MainColor"), p.main);
        program->SetVector(k, eng::PropertyId("_EdgeColor"), p.edge);
    }
    void Dispatch() {
        const int groups = (target->Width() + 7) / 8;
        ASSERT_TRUE(program->Dispatch(k, groups, groups, 1));
    }
    std::vector<std::uint8_t> Texels() const {
        const std::uint8_t* b = std::as_const(*target).Bytes();
        return {b, b + target->ByteSize()};
    }
};

const PoisonPicture kScene{30.f, 40.f, 5.f, {0.08f, 0.08f, 0.1f, 0.6f}, {1.f, 1.f, 1.f, 0.85f}};

std::vector<int> Texel(Kernel& kernel, int i, int j) {
    float c[4];
    kernel.target->ReadTexel(i, j, c);
    return {eng::ToByte(c[0]), eng::ToByte(c[1]), eng::ToByte(c[2]), eng::ToByte(c[3])};
}

TEST(PoisonKernel, TheTexelsFollowTheRuleInsideInTheBandOutsideAndBeyondTheOuterRadius) {
    // 256 texels over 80 m: 0.3125 m each, a band of 5 × 0.3125 m on either side of 30 m.
    Kernel kernel(256);
    kernel.Set(kScene);
    kernel.Dispatch();
    const std::vector<int> none{0, 0, 0, 0};
    // The centre and 20 m out: safe.
    EXPECT_EQ(Texel(kernel, 128, 128), none);
    EXPECT_EQ(Texel(kernel, 128 + 64, 128), none);
    // On the radius (texel 224 lies at 30.16 m, e = 0.9): mostly the edge colour.
    const std::vector<int> onEdge = Texel(kernel, 224, 128);
    EXPECT_NEAR(onEdge[0], 231, 1);
    EXPECT_GE(onEdge[3], 190);
    // 35 m out, past the band: the main colour at its own strength.
    EXPECT_EQ(Texel(kernel, 240, 128), (std::vector<int>{20, 20, 26, 153}));
    // The corner lies beyond the outer radius: nothing drawn.
    EXPECT_EQ(Texel(kernel, 255, 255), none);
    // Every texel is the stated rule.
    for (int j = 0; j < 256; j += 3)
        for (int i = 0; i < 256; i += 5) {
            std::uint8_t want[4];
            PoisonTexel(kScene, 256, 256, i, j, want);
            ASSERT_EQ(Texel(kernel, i, j), (std::vector<int>{want[0], want[1], want[2], want[3]}))
                << i << "," << j;
        }
}

TEST(PoisonKernel, IncrementalRunsOverShrinkingRadiiEqualAFullRunAndMarkEveryChange) {
    Kernel incremental(200);  // not a multiple of the group size
    Kernel full(200);
    std::mt19937 rng(25);
    std::uniform_real_distribution<float> step(0.f, 0.6f);
    PoisonPicture p = kScene;
    p.inner = 38.f;
    incremental.Set(p);
    incremental.Dispatch();
    std::vector<std::uint8_t> before = incremental.Texels();
    incremental.target->TakeDirtyRect();
    eng::TexelRect last;
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE(n);
        p.inner = std::max(p.inner - step(rng), 2.f);
        incremental.Set(p);
        // Two dispatches before a read: the last one counts.
        incremental.Dispatch();
        incremental.Dispatch();
        // A fresh picture each time on the other target: a full run.
        full.target->Create();
        full.Set(p);
        full.Dispatch();
        const std::vector<std::uint8_t> now = incremental.Texels();
        ASSERT_EQ(now, full.Texels());
        const auto dirty = incremental.target->TakeDirtyRect();
        for (int t = 0; t < 200 * 200; ++t) {
            if (std::memcmp(&now[t * 4], &before[t * 4], 4) == 0)
                continue;
            const int i = t % 200, j = t / 200;
            ASSERT_TRUE(dirty && i >= dirty->x0 && i < dirty->x1 && j >= dirty->y0 && j < dirty->y1)
                << "changed texel " << i << "," << j << " outside the dirty rectangle";
        }
        before = now;
        last = dirty.value_or(eng::TexelRect{});
    }
    EXPECT_LT(last.x1 - last.x0, 100) << "the last steps touched only the ring";
}

TEST(PoisonKernel, AnyOtherChangeRunsInFull) {
    Kernel kernel(64);
    kernel.Set(kScene);
    kernel.Dispatch();
    kernel.Texels();
    PoisonPicture p = kScene;
    p.edge = {0.f, 1.f, 0.f, 1.f};
    kernel.Set(p);
    kernel.Dispatch();
    Kernel fresh(64);
    fresh.Set(p);
    fresh.Dispatch();
    EXPECT_EQ(kernel.Texels(), fresh.Texels());
}

}  // namespace
