/*
 * Drives the texture side of painting: a stamp is drawn into the mask of the surface with its
 * paint id, and support and extend textures are derived from it. The fixture builds a manager and
 * floors in code, a step lets them register, and the tests then stamp and compare texels, pool
 * counts and log entries. A stamp is drawn at once or, given enough gradient time and frame rate,
 * grows over several frames while it holds pooled materials. Later tests cover the measured colour
 * shares and the colour query under a position, both of which read the mask.
 */
#include "Hotfix/GameLogic/Paint/PaintManager.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

// Edge length of the square paint textures in texels. Texel offsets and areas below are derived
// from it.
constexpr int kSize = StaticValue::Texture_Size;
constexpr float kFloor = 10.0f;  // a 10 x 10 m floor over the whole UV square

// The brush has the same alpha everywhere, so a stamp's outline comes from the shader and not from
// the image. With alpha 0 a stamp leaves no paint, which the brush index test relies on.
eng::TargetPtr Brush(float alpha) {
    auto t = eng::RenderTarget::Make(
        {8, 8, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "brush"});
    t->Create();
    const float c[4] = {1, 1, 1, alpha};
    t->Fill(c);
    return t;
}

// A manager with the game's shaders and a full-alpha brush per shape, plus floors made on
// demand; texel (i, j) of a floor has its centre at x = -5 + (i + 0.5) * 10 / 2048, z alike.
class PaintManagerTest : public EngineTest {
protected:
    // Returns an active manager that draws stamps at once. Pass stats to attach a statistics
    // component and get a pointer to it; without shaders the material pools stay empty.
    PaintManager& MakeManager(bool withShaders = true,
                              ColorStatisticsRealTimeWebGL** stats = nullptr) {
        eng::GameObject& o = world().CreateObject("PaintManager");
        // Kept inactive while it is being set up. The pools are filled at start and depend on the
        // shaders, so activation has to be the last step.
        o.SetActive(false);
        PaintManager& pm = o.AddComponent<PaintManager>();
        if (stats != nullptr) {
            *stats = &o.AddComponent<ColorStatisticsRealTimeWebGL>();
            (*stats)->_colorCounterShader = FindPaintProgram("ColorCounter");
            pm.mColorStatistics = eng::Ref<ColorStatisticsRealTimeWebGL>(*stats);
        }
        if (withShaders) {
            pm.texturePaint = FindPaintShader("TexturePaint");
            pm.extendIslands = FindPaintShader("ExtendIslands");
        }
        // One entry per shape: 0 circle, 1 rectangle, 2 fan. All share one brush, so differences
        // between shapes cannot come from the image.
        pm.PaintShaderConfigs.resize(3);
        for (auto& c : pm.PaintShaderConfigs)
            c.BrushTexs = {brush};
        pm.paintGradientTime = 0.0f;
        o.SetActive(true);
        return pm;
    }
    // The id is assigned after the component is added, so the surface cannot be looked up by it
    // straight away. Callers run Step once before they stamp.
    Paintable& MakeFloor(int id) {
        eng::GameObject& o = world().CreateObject("PaintFloor");
        auto& r = o.AddComponent<PaintMeshRenderer>();
        r.mesh = mesh;
        o.SetLayer(StaticValue::LAYER_PAINTABLE);
        o.AddComponent<eng::MeshCollider>().SetMesh(mesh);
        Paintable& p = o.AddComponent<Paintable>();
        p.PaintId = id;
        return p;
    }
    // Aimed at paint id 1; tests with a second floor change the id themselves.
    static PaintParams Circle(glm::vec3 pos, float r, eng::Color c = {1, 0, 0, 1}) {
        PaintParams p;
        p.PaintId = 1;
        p.Position = pos;
        p.ShapeIndex = 0;
        p.Radius = r;
        p.PaintColor = c;
        return p;
    }
    // Rows are stored one after another with 4 bytes per texel: index 0 is red, 2 is blue and 3 is
    // alpha.
    static const std::uint8_t* Texel(const eng::TargetPtr& t, int i, int j) {
        return t->Bytes() + (static_cast<std::size_t>(j) * kSize + i) * 4;
    }
    // x = -5 gives texel 0 and x = 0 gives 1024. x = 5 would give 2048, one past the last texel,
    // so stay below it.
    static int TexelOf(float x) { return static_cast<int>(std::floor((x + 5) / kFloor * kSize)); }
    // A texel counts as painted as soon as its alpha is above zero, so soft edges are included.
    static int Painted(const eng::TargetPtr& t) {
        int n = 0;
        for (std::size_t k = 0; k < t->ByteSize(); k += 4)
            n += t->Bytes()[k + 3] > 0;
        return n;
    }
    // Byte equality without a tolerance, so both textures must come from the same drawing
    // arithmetic.
    static bool SameTexels(const eng::TargetPtr& a, const eng::TargetPtr& b) {
        return a->ByteSize() == b->ByteSize() &&
               std::memcmp(a->Bytes(), b->Bytes(), a->ByteSize()) == 0;
    }

    // Answers of CheckInColor at `pos`: none, or the one given.
    std::optional<bool> Check(PaintManager& pm, glm::vec3 pos, eng::Color c) {
        // The callback writes to this local, so it has to run before CheckInColor returns. If it
        // is not called at all the result stays empty, which differs from an answer of false.
        std::optional<bool> got;
        pm.CheckInColor(pos, c, [&got](bool v) { got = v; });
        return got;
    }

    eng::TargetPtr brush = Brush(1.0f);
    std::shared_ptr<eng::Mesh> mesh =
        std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("floor", kFloor, kFloor, 10, 10));
};

TEST(PaintManagerSubSteps, FollowTheFrameRateOfTheLastSecond) {
    struct Case {
        int frames;
        int steps;
    };
    // 48 is the last rate with 3 steps, 49 the first with 4 and 57 the first with 5. No measured
    // rate gives the minimum of 3, and 90 shows that the number stops at 5.
    const Case cases[] = {{45, 3}, {48, 3}, {49, 4}, {56, 4}, {57, 5}, {60, 5}, {90, 5}, {0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(PaintManager::GradientSubSteps(c.frames), c.steps) << c.frames;
}

TEST_F(PaintManagerTest, FrameMeasureCountsTheFramesOfEachFullSecond) {
    PaintManager& pm = MakeManager();
    for (int n : {44, 45, 60}) {
        // Clears what the previous round left behind, so each round measures one second of its
        // own.
        pm.NowFrameCount = 0;
        pm.frameCount = 0;
        pm.deltaTime = 0;
        // These frames add no time, so the second is not complete and nothing may be published
        // yet.
        for (int k = 0; k < n - 1; ++k)
            pm.MeasureFrame(0.0f);
        EXPECT_EQ(pm.NowFrameCount, 0);
        // The frame that completes the second is counted too: 43 frames before it plus this one
        // give 44.
        pm.MeasureFrame(1.0f);
        EXPECT_EQ(pm.NowFrameCount, n);
    }
}

TEST_F(PaintManagerTest, GradientModeNeedsBothTheTimeAndTheFrameRate) {
    PaintManager& pm = MakeManager();
    struct Case {
        float time;
        int frames;
        bool gradient;
    };
    // The time must exceed 0.001 and the rate must reach 45. Before the first full second the rate
    // is 0, so early stamps are drawn at once.
    const Case cases[] = {{0.3f, 0, false},
                          {0.3f, 44, false},
                          {0.3f, 45, true},
                          {0.001f, 60, false},
                          {0.0011f, 60, true}};
    for (const Case& c : cases) {
        pm.paintGradientTime = c.time;
        pm.NowFrameCount = c.frames;
        EXPECT_EQ(pm.ShouldUseGradientPaint(), c.gradient) << c.time << " " << c.frames;
    }
}

TEST_F(PaintManagerTest, StampOnUnknownIdLogsAndChangesNothing) {
    PaintManager& pm = MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    PaintParams p = Circle({0, 0, 0}, 1.0f);
    p.PaintId = 7;
    pm.UniversalPaint(p);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "----Paint Error with paintId:7"));
    EXPECT_EQ(Painted(floor.GetMask()), 0);
    // Six idle materials is the starting stock, so a rejected stamp must not have kept one.
    EXPECT_EQ(pm.PaintPoolCount(), 6u);
    EXPECT_EQ(pm.ExtendPoolCount(), 6u);
}

TEST_F(PaintManagerTest, SingleStampKeepsSupportEqualToMaskAndExtendsByTheRule) {
    PaintManager& pm = MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    ASSERT_EQ(pm.FindPaintable(1), &floor);
    pm.UniversalPaint(Circle({0.3f, 0, -0.2f}, 1.0f));
    PaintParams rect = Circle({-2, 0, 1}, 0);
    // A rectangle is sized by Length and Width, and its Radius of 0 is not used.
    rect.ShapeIndex = 1;
    rect.Length = 2;
    rect.Width = 0.5f;
    rect.RotationAngle = 30;
    pm.UniversalPaint(rect);
    EXPECT_GT(Painted(floor.GetMask()), 0);
    // Support repeats the mask after a finished stamp, also where two stamps lie on one surface.
    EXPECT_TRUE(SameTexels(floor.GetMask(), floor.GetSupport()));
    EXPECT_EQ(pm.ActiveStampCount(), 0u);
    EXPECT_EQ(pm.PaintPoolCount(), 6u);
    // Reference extension with N = 1 over the whole texture.
    const auto& mask = floor.GetMask();
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            // Recomputes the extension: a painted texel is copied, an unpainted one takes the
            // neighbour with the highest alpha in its 3 x 3 block, and one without painted
            // neighbours stays zero.
            std::uint8_t want[4] = {0, 0, 0, 0};
            const std::uint8_t* m = Texel(mask, i, j);
            if (m[3] > 0) {
                std::memcpy(want, m, 4);
            } else {
                int best = 0;
                // The block is cut off at the texture border, so corner texels look at just 4
                // texels.
                for (int y = std::max(0, j - 1); y <= std::min(kSize - 1, j + 1); ++y)
                    for (int x = std::max(0, i - 1); x <= std::min(kSize - 1, i + 1); ++x)
                        if (Texel(mask, x, y)[3] > best) {
                            // The strict comparison above keeps the first of equally strong
                            // neighbours in row order. The shader must break ties the same way for
                            // the bytes to match.
                            best = Texel(mask, x, y)[3];
                            std::memcpy(want, Texel(mask, x, y), 4);
                        }
            }
            ASSERT_EQ(std::memcmp(Texel(floor.GetExtend(), i, j), want, 4), 0) << i << "," << j;
        }
}

TEST_F(PaintManagerTest, GradientStampGrowsOverFramesAndEndsLikeASingleStamp) {
    PaintManager& pm = MakeManager();
    Paintable& grown = MakeFloor(1);
    Paintable& once = MakeFloor(2);
    Step();
    const glm::vec3 at(0.4f, 0, 0.1f);
    const float r = 2.0f;
    PaintParams single = Circle(at, r);
    single.PaintId = 2;
    // Drawn before gradient mode is turned on, so this floor holds the finished result to compare
    // with.
    pm.UniversalPaint(single);

    pm.paintGradientTime = 0.3f;
    // 60 frames per second give 5 sub-steps, the number the loop below runs through.
    pm.NowFrameCount = 60;
    pm.deltaTime = 0;
    pm.frameCount = 0;
    // The first sub-step is drawn inside this call, so four more frames complete the stamp.
    pm.UniversalPaint(Circle(at, r));
    const float texelArea = (kFloor / kSize) * (kFloor / kSize);
    for (int step = 1; step <= 5; ++step) {
        // The radius grows evenly. Step 1 has 0.4 m, about 21083 texels, and step 5 has 2 m, about
        // 527000; the 2 % margin covers the edge texels.
        const float rk = r * step / 5.0f;
        const float expected = 3.14159265f * rk * rk / texelArea;
        EXPECT_NEAR(Painted(grown.GetMask()), expected, expected * 0.02f) << step;
        if (step < 5) {
            EXPECT_EQ(pm.ActiveStampCount(), 1u);
            Step();
        }
    }
    EXPECT_EQ(pm.ActiveStampCount(), 0u);
    // The last sub-step covers the earlier ones completely, so growing a stamp leaves no trace in
    // the result.
    EXPECT_TRUE(SameTexels(grown.GetMask(), once.GetMask()));
    EXPECT_TRUE(SameTexels(grown.GetExtend(), once.GetExtend()));
    EXPECT_EQ(pm.PaintPoolCount(), 6u);
}

TEST_F(PaintManagerTest, LaterSubStepPaintsOverAStampDrawnBetweenSubSteps) {
    PaintManager& pm = MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    pm.paintGradientTime = 0.3f;
    pm.NowFrameCount = 60;
    // The first red sub-step has a radius of 0.2, so the blue circle of 0.1 lands wholly inside
    // it.
    pm.UniversalPaint(Circle({0, 0, 0}, 1.0f, {1, 0, 0, 1}));
    pm.NowFrameCount = 0;  // the next stamp is drawn at once
    pm.UniversalPaint(Circle({0, 0, 0}, 0.1f, {0, 0, 1, 1}));
    const int c = TexelOf(0.0f);
    EXPECT_EQ(Texel(floor.GetMask(), c, c)[2], 255);
    // The second red sub-step, radius 0.4, is drawn now and takes the blue texels back. A growing
    // stamp thus overrides a later stamp wherever its next sub-step reaches.
    Step();
    EXPECT_EQ(Texel(floor.GetMask(), c, c)[0], 255);
    EXPECT_EQ(Texel(floor.GetMask(), c, c)[2], 0);
}

TEST_F(PaintManagerTest, BrushIndexWrapsAroundTheShapesBrushList) {
    PaintManager& pm = MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    std::vector<eng::TargetPtr> brushes;
    // Brush 1 alone is opaque, so paint appears exactly when the index wraps to 1.
    for (int k = 0; k < 16; ++k)
        brushes.push_back(Brush(k == 1 ? 1.0f : 0.0f));
    pm.PaintShaderConfigs[0].BrushTexs = brushes;
    struct Case {
        int brush;
        bool paints;
    };
    // 16 wraps to 0 and paints nothing; 17 and 33 wrap to 1. -15 must become 1 as well, though the
    // C++ remainder of -15 by 16 is -15, so negative results have to be lifted by the list size.
    const Case cases[] = {{16, false}, {17, true}, {1, true}, {33, true}, {-15, true}};
    for (const Case& c : cases) {
        // Uses the case's position in the array to place stamps 0.6 m apart. With a radius of 0.2
        // they do not overlap.
        const glm::vec3 at(-4 + 0.6f * static_cast<float>(&c - cases), 0, 0);
        PaintParams p = Circle(at, 0.2f);
        p.BrushIndex = c.brush;
        pm.UniversalPaint(p);
        EXPECT_EQ(Texel(floor.GetMask(), TexelOf(at.x), TexelOf(at.z))[3] > 0, c.paints) << c.brush;
    }
}

TEST_F(PaintManagerTest, RectangleAndFanWithTheSameBrushDrawIdentically) {
    PaintManager& pm = MakeManager();
    Paintable& a = MakeFloor(1);
    Paintable& b = MakeFloor(2);
    Step();
    // The number serves both as shape and as paint id, so the rectangle goes to floor 1 and the
    // fan to floor 2.
    for (int shape : {1, 2}) {
        PaintParams p = Circle({0.5f, 0, -1}, 0);
        p.PaintId = shape;
        p.ShapeIndex = shape;
        p.Length = 3;
        p.Width = 1.5f;
        p.Ratio = 0.8f;
        p.RotationAngle = 37;
        pm.UniversalPaint(p);
    }
    EXPECT_GT(Painted(a.GetMask()), 0);
    // The manager does not narrow a fan: its wedge comes from the brush image. The cell grid has
    // no brush image and narrows the fan by calculation.
    EXPECT_TRUE(SameTexels(a.GetMask(), b.GetMask()));
}

TEST_F(PaintManagerTest, RectangleAtAngle90ReachesTowardPlusX) {
    PaintManager& pm = MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    PaintParams p = Circle({0, 0, 0}, 0);
    p.ShapeIndex = 1;
    p.Length = 2;
    p.Width = 0.5f;
    p.RotationAngle = 90;
    pm.UniversalPaint(p);
    // Probes 1.5 m from the position, inside the length of 2. The cell grid paints the same angle
    // toward minus x.
    EXPECT_GT(Texel(floor.GetMask(), TexelOf(1.5f), TexelOf(0))[3], 0);
    EXPECT_EQ(Texel(floor.GetMask(), TexelOf(-1.5f), TexelOf(0))[3], 0);
    EXPECT_EQ(Texel(floor.GetMask(), TexelOf(0), TexelOf(1.5f))[3], 0);
}

TEST_F(PaintManagerTest, DuplicateIdKeepsTheFirstSurfaceButMovesTheSprayTexture) {
    PaintManager& pm = MakeManager();
    Paintable& first = MakeFloor(1);
    Step();
    // A value that registration is expected to reset, so the check for 0 below shows that the
    // second surface had this effect in spite of its rejected id.
    pm.redRatio = 0.4f;
    Paintable& second = MakeFloor(1);
    Step();
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "--RegisterPaintable---has same uid:1--"));
    EXPECT_EQ(pm.FindPaintable(1), &first);
    // Lookup by id and the spray texture now point to different surfaces: the first keeps the id,
    // the second supplies the texture.
    EXPECT_EQ(pm.sprayTexture.lock(), second.GetMask());
    EXPECT_EQ(pm.redRatio, 0.0f);
}

TEST_F(PaintManagerTest, BadStampsAreDroppedWithOneErrorAndReturnTheirMaterials) {
    PaintManager& pm = MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    // Empties the fan's list alone, so circles still find a brush and the cases fail for their own
    // reasons.
    pm.PaintShaderConfigs[2].BrushTexs.clear();
    struct Case {
        const char* what;
        PaintParams p;
    };
    PaintParams emptyList = Circle({0, 0, 0}, 1);
    emptyList.ShapeIndex = 2;
    emptyList.Length = emptyList.Width = 1;
    PaintParams outOfRange = Circle({0, 0, 0}, 1);
    outOfRange.ShapeIndex = 3;
    PaintParams nan = Circle({0, 0, 0}, std::nanf(""));
    PaintParams inf = Circle({0, 0, 0}, 1);
    // Infinity would turn the drawn position into unusable numbers, so such a stamp has to be
    // refused before drawing, just like a NaN radius.
    inf.Position.x = INFINITY;
    const Case cases[] = {{"empty brush list", emptyList},
                          {"shape out of range", outOfRange},
                          {"NaN radius", nan},
                          {"infinite position", inf}};
    for (const Case& c : cases) {
        const int before = logs().Count(eng::LogType::Error);
        pm.UniversalPaint(c.p);
        // One error per dropped stamp, no more, so that repeated stamps do not flood the log.
        EXPECT_EQ(logs().Count(eng::LogType::Error), before + 1) << c.what;
        EXPECT_EQ(pm.PaintPoolCount(), 6u) << c.what;
        EXPECT_EQ(pm.ActiveStampCount(), 0u) << c.what;
    }
    EXPECT_EQ(Painted(floor.GetMask()), 0);
}

TEST_F(PaintManagerTest, PoolsStartWithSixAndKeepAtMostTwentyIdle) {
    PaintManager& pm = MakeManager();
    MakeFloor(1);
    Step();
    EXPECT_EQ(pm.PaintPoolCount(), 6u);
    EXPECT_EQ(pm.ExtendPoolCount(), 6u);
    pm.paintGradientTime = 0.3f;
    pm.NowFrameCount = 60;
    // Gradient stamps hold their materials until the last sub-step, so all 21 are in use together:
    // 6 from the pool and 15 made on demand.
    for (int k = 0; k < 21; ++k)
        pm.UniversalPaint(Circle({-4 + 0.4f * k, 0, 0}, 0.1f));
    EXPECT_EQ(pm.ActiveStampCount(), 21u);
    EXPECT_EQ(pm.PaintPoolCount(), 0u);
    // Four more sub-steps are due after the first; the fifth step is a spare.
    Step(5);
    EXPECT_EQ(pm.ActiveStampCount(), 0u);
    // 21 materials come back, but the pool keeps 20 and drops the last.
    EXPECT_EQ(pm.PaintPoolCount(), 20u);
    EXPECT_EQ(pm.ExtendPoolCount(), 20u);
}

TEST_F(PaintManagerTest, ManagerDestroyedDuringGradientStampStopsIt) {
    PaintManager& pm = MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    pm.paintGradientTime = 0.3f;
    pm.NowFrameCount = 60;
    pm.UniversalPaint(Circle({0, 0, 0}, 2.0f));
    const int afterFirst = Painted(floor.GetMask());
    EXPECT_GT(afterFirst, 0);
    eng::Destroy(pm.GetObject());
    // More frames than the four sub-steps still due, so a stamp that had outlived its manager
    // would have grown the painted area by now.
    Step(6);
    EXPECT_FALSE(PaintManager::isInstanceAlive());
    EXPECT_EQ(Painted(floor.GetMask()), afterFirst);
}

TEST_F(PaintManagerTest, ManagerWithoutShadersDropsStampsAndReleasesCleanly) {
    PaintManager& pm = MakeManager(false);
    Paintable& floor = MakeFloor(1);
    Step();
    // Materials are made from the shaders, so without them there is nothing to put into the pools.
    EXPECT_EQ(pm.PaintPoolCount(), 0u);
    pm.UniversalPaint(Circle({0, 0, 0}, 1.0f));
    EXPECT_TRUE(logs().Contains(
        eng::LogType::Error, "[PaintManager] texturePaint/extendIslands missing, stamp dropped"));
    EXPECT_EQ(Painted(floor.GetMask()), 0);
    // Called ahead of destruction, so the manager is torn down after it has already let go of its
    // surfaces.
    pm.Release();
    EXPECT_EQ(pm.FindPaintable(1), nullptr);
    eng::Destroy(pm.GetObject());
    Step();
}

// Pins these switches and the two dive queries to false on this build. Cell grid painting stays
// off in the manager, although the grid class has tests of its own.
TEST_F(PaintManagerTest, FixedBrowserAnswersAreFalse) {
    PaintManager& pm = MakeManager();
    EXPECT_FALSE(PaintManager::ShouldUsePaintCampWebGL());
    EXPECT_FALSE(PaintManager::WebGLDeferExtendBlitEnabled());
    EXPECT_FALSE(PaintManager::WebGLPeriodicRatioRecalcEnabled());
    EXPECT_FALSE(pm.CheckDiveOnTeamPaintSync({0, 0, 0}, 1));
    int calls = 0;
    pm.CheckDiveOnTeamPaint({0, 0, 0}, 1, [&](bool v) {
        EXPECT_FALSE(v);
        ++calls;
    });
    // The callback runs exactly once and before the call returns, so callers get their answer even
    // though it is fixed.
    EXPECT_EQ(calls, 1);
}

TEST_F(PaintManagerTest, DisabledSurfaceReleasesStorageAndDestroyedOneDropsItsTextures) {
    MakeManager();
    Paintable& floor = MakeFloor(1);
    Step();
    // A weak reference, so the test itself does not keep the texture alive.
    eng::TargetRef mask = floor.GetMask();
    floor.SetEnabled(false);
    ASSERT_TRUE(mask.lock());
    // Disabling frees the storage but keeps the target object; the object disappears with the
    // surface that owns it.
    EXPECT_FALSE(mask.lock()->IsCreated());
    eng::Destroy(floor.GetObject());
    Step();
    EXPECT_TRUE(mask.expired());
}

TEST_F(PaintManagerTest, SharesAreMeasuredOnlyInTheSplashMatchAndClampedToOne) {
    for (bool combat : {false, true}) {
        // The mode alone, without the modes' enter and leave steps.
        auto& logic = GameLogicSingleton::Instance();
        logic.InitializeGameLogic();
        // With the table emptied, changing the state sets the mode without running any mode's own
        // steps.
        logic.MGamePlayMgr()->DicState->clear();
        logic.MGamePlayMgr()->ChangeGamePlayState(combat ? GamePlayStateType::Combat
                                                         : GamePlayStateType::MainCity);
        ColorStatisticsRealTimeWebGL* stats = nullptr;
        PaintManager& pm = MakeManager(true, &stats);
        Paintable& floor = MakeFloor(1);
        Step();
        const float red[4] = {1, 0, 0, 1};
        floor.GetMask()->Fill(red);  // all 16384 measured texels: 16384 / 8718 = 1.879
        // Checked after a step, because the statistics are set up when the surface registers and
        // the mode must already be chosen by then.
        EXPECT_EQ(stats->IsInited(), combat);
        Step(150);
        // The manager limits the share to 1, while the statistics component keeps the raw 1.879
        // checked below. In the city mode nothing is measured and the share stays 0.
        EXPECT_EQ(pm.redRatio, combat ? 1.0f : 0.0f) << combat;
        EXPECT_EQ(pm.blueRatio, 0.0f);
        if (combat) {
            EXPECT_NEAR(stats->color1Ratio, 1.879f, 1e-3f);
        }
        // Clears manager and floor before the second round, which would otherwise start with a
        // second manager and a duplicate paint id.
        pm.Release();
        eng::Destroy(pm.GetObject());
        eng::Destroy(floor.GetObject());
        Step();
    }
}

TEST_F(PaintManagerTest, CheckInColorAnswersOnlyOverPaintableGround) {
    PaintManager& pm = MakeManager();
    MakeFloor(1);
    Step();
    pm.UniversalPaint(Circle({1, 0, 1}, 0.5f, {1, 0, 0, 1}));
    struct Case {
        const char* what;
        glm::vec3 pos;
        std::optional<bool> answer;
    };
    // The ground is searched from 2 above the position down to 1 below it. At y = 1.1 the floor is
    // just too far below and at y = -2.1 too far above, so no answer comes; bare floor within
    // range answers false.
    const Case cases[] = {{"own paint", {1, 0.5f, 1}, true},
                          {"unpainted", {-3, 0, -3}, false},
                          {"just below the floor", {1, -0.9f, 1}, true},
                          {"beside the floor", {20, 0, 20}, std::nullopt},
                          {"floor more than 1 below", {1, 1.1f, 1}, std::nullopt},
                          {"floor 1.9 above", {1, -1.9f, 1}, true},
                          {"floor more than 2 above", {1, -2.1f, 1}, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(Check(pm, c.pos, {1, 0, 0, 1}), c.answer) << c.what;
    // Asking for blue over red paint gives a definite false: there is ground, but the colour
    // differs.
    EXPECT_EQ(Check(pm, {1, 0, 1}, {0, 0, 1, 1}), false);
}

TEST_F(PaintManagerTest, AutoColorReaderIsMadeOnceAndProbesTheCurrentMatch) {
    PaintManager& first = MakeManager();
    Paintable& floor1 = MakeFloor(1);
    Step();
    first.UniversalPaint(Circle({0, 0, 0}, 0.5f, {1, 0, 0, 1}));
    EXPECT_EQ(Check(first, {0, 0, 0}, {1, 0, 0, 1}), true);
    // Ends the first match completely, so the reader made for it has to work with a new manager
    // and a new floor.
    first.Release();
    eng::Destroy(first.GetObject());
    eng::Destroy(floor1.GetObject());
    Step();

    PaintManager& second = MakeManager();
    MakeFloor(1);
    Step();
    second.UniversalPaint(Circle({0, 0, 0}, 0.5f, {0, 0, 1, 1}));
    // A reader still looking at the first floor's mask would find red here, so these two answers
    // show that it follows the current surface.
    EXPECT_EQ(Check(second, {0, 0, 0}, {0, 0, 1, 1}), true);
    EXPECT_EQ(Check(second, {0, 0, 0}, {1, 0, 0, 1}), false);
    int warnings = 0;
    // Counts the warning logged when a reader is created automatically, over both matches.
    for (const auto& m : logs().messages)
        warnings += m.type == eng::LogType::Warning &&
                    m.text.find("自动创建 CrossPlatformRTPixelReader") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // The second manager reuses the reader that outlived the first one, so the world holds a
    // single instance.
    EXPECT_EQ(world().FindComponents<CrossPlatformRTPixelReader>().size(), 1u);
}

}  // namespace
}  // namespace Marrowfen::Quillory
