/*
 * Tests the scratch card by stamping holes into a small coating texture and watching counts,
 * completion and fade. ResetScratchCard comes first: it makes the working copy and decides whether
 * the card can complete at all. Stamps arrive through the pointer handlers or directly through
 * ScratchAt, and the release of a press checks whether enough of the effective region is cleared.
 * Completion starts a fade, at whose end the callback runs.
 */
#include "Hotfix/UI/ScratchCard.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/texture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::ScratchCard;
using profile_test::Cfg;

// A 100 x 50 readable coating on a 100 x 50 rectangle of a canvas at scale 1; game config
// 1001 sets the brush to 2 canvas units, so a stamp has radii 1 (five pixels).
class ScratchCardTest : public profile_test::ProfileTest {
public:
    // The tables are filled before the manager is made, so that the brush size is there for the
    // card to read.
    ScratchCardTest() {
        tables.Put("ferrowick_tbgameconfig",
                   std::vector<profile_test::F::GameConfig>{Cfg(1001, {}, 2),
                                                            Cfg(2003, {1001001, 1, 500, 2, 10})});
        Mgr();
        BuildScene();
    }

    // Kept apart from the constructor because a test that rebuilds the world needs the scene built
    // again.
    void BuildScene() {
        eng::ui::SetScreenSize({100, 50});
        eng::ui::RegisterUiTypes(engine().Types());
        eng::GameObject& canvas = world().CreateObject("Canvas");
        canvas.AddComponent<eng::ui::Canvas>();
        eng::ui::BoxOf(canvas).SetSizeDelta({100, 50});
        eng::GameObject& area = world().CreateObject("ImgLotArea", &canvas.GetTransform());
        image = &area.AddComponent<eng::ui::RawImage>();
        image->Box().SetSizeDelta({100, 50});
        coating = std::make_shared<eng::ui::CpuTexture>("coating", 100, 50);
        // Four bytes for each pixel, all 200. The alpha is not zero, so a cleared pixel differs
        // from an untouched one.
        coating->SetPixels(std::vector<std::uint8_t>(100 * 50 * 4, 200));
        image->SetTexture(coating);
        card = &area.AddComponent<ScratchCard>();
        card->scratchArea = image;
    }

    // The screen point over a point of the rectangle's local space.
    glm::vec2 Screen(glm::vec2 local) const {
        return glm::vec2(image->GetTransform().TransformPoint({local.x, local.y, 0.f}));
    }

    void Press(glm::vec2 screen) {
        eng::ui::PointerEventData e;
        e.position = screen;
        card->OnPointerDown(e);
    }
    void MoveTo(glm::vec2 screen) {
        eng::ui::PointerEventData e;
        e.position = screen;
        card->OnPointerMove(e);
    }
    void Release() {
        eng::ui::PointerEventData e;
        card->OnPointerUp(e);
    }

    // Stamps five-pixel crosses inside the effective region until `share` of it is cleared.
    void ClearEffectiveShare(float share) {
        // Crosses of five pixels on a grid of 3 never overlap, so each new one adds exactly five.
        // The loop stops before a stamp that would pass the share, which leaves the result at or
        // just below it. ScratchAt runs no completion check, so the caller must press and release
        // to get one.
        for (int y = 6; y < 45; y += 3)
            for (int x = 11; x < 90; x += 3) {
                if (card->EffectiveRevealedPixels() + 5 >
                    share * static_cast<float>(card->EffectiveTotalPixels()))
                    return;
                card->ScratchAt(x, y);
            }
    }

    float Alpha() const { return image->GetColor().a; }

    eng::ui::RawImage* image = nullptr;
    std::shared_ptr<eng::ui::CpuTexture> coating;
    ScratchCard* card = nullptr;
};

TEST_F(ScratchCardTest, ResetMakesAPointFilteredWorkingCopyShownOnTheImage) {
    card->ResetScratchCard();
    auto working = card->ScratchTexture();
    ASSERT_NE(working, nullptr);
    EXPECT_NE(working, coating);
    EXPECT_EQ(image->GetTexture(), working);
    EXPECT_TRUE(working->PointFilter());
    EXPECT_EQ(working->Pixels(), coating->Pixels());
    EXPECT_EQ(working->ApplyCount(), 1);
    EXPECT_EQ(card->brushSize, 2);
    EXPECT_FLOAT_EQ(card->MoveThreshold(), 0.6f);
    EXPECT_TRUE(card->CanComplete());
    EXPECT_GT(card->EffectiveTotalPixels(), 0);
}

TEST_F(ScratchCardTest, BelowTheThresholdStaysOpenAndAtItCompletesWithTheFade) {
    int completed = 0;
    card->ResetScratchCard();
    card->SetCompleteCallback([&] { ++completed; });
    ClearEffectiveShare(0.29f);
    // A point far off the card hits no pixel, so this press and release runs the completion check
    // without stamping anything.
    Press({-1000, -1000});
    Release();
    EXPECT_FALSE(card->IsCompleted());
    ClearEffectiveShare(0.30f);
    // The share is now less than one stamp short of 0.30. Stamping along row 44 with a check after
    // each stamp lets the card complete as soon as the threshold is met.
    for (int x = 11; !card->IsCompleted() && x < 90; ++x) {
        card->ScratchAt(x, 44);
        Press({-1000, -1000});
        Release();
    }
    ASSERT_TRUE(card->IsCompleted());
    EXPECT_GE(static_cast<float>(card->EffectiveRevealedPixels()),
              0.3f * static_cast<float>(card->EffectiveTotalPixels()));
    // Longer than the half-second fade, so the callback has run and the image no longer takes
    // hits.
    StepSeconds(0.6);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    EXPECT_FALSE(image->HitTarget());
    // Completed: a press scratches nothing more.
    const int applied = card->ScratchTexture()->ApplyCount();
    Press(Screen({0, 0}));
    EXPECT_EQ(card->ScratchTexture()->ApplyCount(), applied);
}

TEST_F(ScratchCardTest, FadeRunsOnUnscaledTimeWithSmoothstep) {
    auto options = DefaultOptions();
    // A sixteenth has an exact binary form, so the fade's times add up without rounding error.
    options.fixedFrameDelta = 1.0 / 16.0;
    Rebuild(options);
    // The rebuild replaces the world, so the old image and card must not be used any more.
    BuildScene();
    Step();
    // At time scale 0 a fade on scaled time would never move.
    clock().SetTimeScale(0.0);
    int completed = 0;
    card->ResetScratchCard();
    card->SetCompleteCallback([&] { ++completed; });
    // With a threshold of 0, a release completes the card though nothing has been scratched.
    card->revealThreshold = 0.f;
    image->SetColor({0.2f, 0.4f, 0.6f, 1.f});
    Press({-1000, -1000});
    Release();
    ASSERT_TRUE(card->IsCompleted());
    Step();
    // Two steps of 1/16 s: t = 0.25, smoothstep 0.15625.
    EXPECT_FLOAT_EQ(Alpha(), 0.84375f);
    EXPECT_FLOAT_EQ(image->GetColor().g, 0.4f);
    // This makes seven sixteenths of a second, one short of the full fade, so the callback must
    // still wait.
    Step(5);
    EXPECT_EQ(completed, 0);
    Step(3);
    EXPECT_EQ(completed, 1);
    EXPECT_FLOAT_EQ(Alpha(), 0.f);
    Step(5);
    EXPECT_EQ(completed, 1);
}

TEST_F(ScratchCardTest, AResetDuringTheFadeStillRunsTheCallback) {
    int completed = 0;
    card->ResetScratchCard();
    card->SetCompleteCallback([&] { ++completed; });
    card->revealThreshold = 0.f;
    Press({-1000, -1000});
    Release();
    Step(2);
    // The reset cuts the fade short, yet the owner still gets its callback by the next step. The
    // card itself is open again, opaque and able to take hits.
    card->ResetScratchCard();
    Step();
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(card->IsCompleted());
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    EXPECT_TRUE(image->HitTarget());
}

TEST_F(ScratchCardTest, ACardDestroyedDuringTheFadeRunsNothingAndLetsItsTextureGo) {
    int completed = 0;
    card->ResetScratchCard();
    card->SetCompleteCallback([&] { ++completed; });
    card->revealThreshold = 0.f;
    // A weak pointer, so that the test itself does not keep the texture alive.
    std::weak_ptr<eng::ui::CpuTexture> working = card->ScratchTexture();
    Press({-1000, -1000});
    Release();
    Step(2);
    world().Destroy(image->GetObject());
    Step(40);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(working.expired());
}

TEST_F(ScratchCardTest, StampsClearEachPixelOnceAndCountOnlyEffectiveOnes) {
    card->ResetScratchCard();
    auto working = card->ScratchTexture();
    int rx = 0;
    int ry = 0;
    // One pixel covers one canvas unit here, so a brush 2 wide has a radius of 1 on both axes.
    card->GetTextureBrushRadii(rx, ry);
    EXPECT_EQ(rx, 1);
    EXPECT_EQ(ry, 1);

    // Inside the effective region: five pixels, five effective, one upload.
    EXPECT_TRUE(card->ScratchAt(50, 25));
    EXPECT_EQ(card->RevealedPixelCount(), 5);
    EXPECT_EQ(card->EffectiveRevealedPixels(), 5);
    // One upload came from the reset and one from this stamp; the five pixels share a single
    // upload.
    EXPECT_EQ(working->ApplyCount(), 2);
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{50, 25}, {49, 25}, {51, 25}, {50, 24}, {50, 26}})
        EXPECT_EQ(working->GetPixel(x, y), (eng::Color{1.f, 1.f, 1.f, 0.f})) << x << "," << y;
    // The diagonal neighbour has squared distance 1 + 1 = 2, beyond the radius of 1, so the stamp
    // is a cross and not a square.
    EXPECT_NE(working->GetPixel(49, 24), (eng::Color{1.f, 1.f, 1.f, 0.f}));

    // Again: nothing changes, nothing is counted, nothing uploaded.
    EXPECT_FALSE(card->ScratchAt(50, 25));
    EXPECT_EQ(card->RevealedPixelCount(), 5);
    EXPECT_EQ(working->ApplyCount(), 2);

    // A corner outside the effective region: cleared (three pixels in the texture), not counted.
    EXPECT_FALSE(card->IsEffectivePixel(0, 0));
    // Only (0, 0), (1, 0) and (0, 1) lie inside the texture, which brings the total to 8. The
    // result is true because pixels changed, even though none of them counts towards completion.
    EXPECT_TRUE(card->ScratchAt(0, 0));
    EXPECT_EQ(card->RevealedPixelCount(), 8);
    EXPECT_EQ(card->EffectiveRevealedPixels(), 5);
    EXPECT_EQ(working->GetPixel(0, 0).a, 0.f);
    EXPECT_EQ(working->ApplyCount(), 3);
}

TEST_F(ScratchCardTest, PointerStampsWhereItPressesAndThrottlesMoves) {
    card->ResetScratchCard();
    auto working = card->ScratchTexture();
    Press(Screen({0, 0}));
    EXPECT_TRUE(card->IsPressed());
    EXPECT_EQ(card->RevealedPixelCount(), 5);
    // Shorter than the move threshold (0.6 units): no stamp.
    MoveTo(Screen({0.5f, 0}));
    EXPECT_EQ(card->RevealedPixelCount(), 5);
    MoveTo(Screen({3, 0}));
    EXPECT_GT(card->RevealedPixelCount(), 5);
    Release();
    EXPECT_FALSE(card->IsPressed());
    // Not pressed: moves do nothing.
    const int revealed = card->RevealedPixelCount();
    MoveTo(Screen({-20, 0}));
    EXPECT_EQ(card->RevealedPixelCount(), revealed);
}

// One row of the table below; x and y matter only when maps is true.
struct PixelCase {
    glm::vec2 pivot;
    glm::vec2 local;
    bool maps;
    int x, y;
};

TEST_F(ScratchCardTest, ScreenToPixelTable) {
    const PixelCase cases[] = {
        {{0.5f, 0.5f}, {0, 0}, true, 50, 25},
        {{0.5f, 0.5f}, {-37.5f, 0}, true, 12, 25},  // 12.5 halves to even
        {{0.5f, 0.5f}, {-36.5f, 0}, true, 14, 25},  // 13.5 halves to even
        {{0.5f, 0.5f}, {50, 25}, true, 99, 49},     // the edge: the border pixel
        {{0.5f, 0.5f}, {-50, -25}, true, 0, 0},
        {{0.5f, 0.5f}, {51, 0}, false, 0, 0},  // outside
        {{0.f, 0.f}, {10, 10}, true, 10, 10},
        {{1.f, 1.f}, {-10, -10}, true, 90, 40},
    };
    for (const PixelCase& c : cases) {
        // The pivot moves the origin of local space, so the same local point means another pixel:
        // -10 from pivot 1 is 100 - 10 = 90 across and 50 - 10 = 40 up. With the centre pivot,
        // -37.5 becomes 12.5, which rounds to 12. The far edge would be pixel 100 and is held at
        // 99.
        image->Box().SetPivot(c.pivot);
        card->ResetScratchCard();
        int x = -1;
        int y = -1;
        EXPECT_EQ(card->ScreenToPixel(Screen(c.local), x, y), c.maps)
            << c.pivot.x << " " << c.local.x << "," << c.local.y;
        if (c.maps) {
            EXPECT_EQ(x, c.x) << c.local.x;
            EXPECT_EQ(y, c.y) << c.local.y;
        }
    }
}

TEST_F(ScratchCardTest, AnUnreadableCoatingLogsAndNeverCompletes) {
    auto target =
        std::make_shared<eng::ui::Texture>("rt", 100, 50, eng::ui::Texture::Kind::RenderTarget);
    // Two sources without readable pixels: a render target and no texture at all.
    for (std::shared_ptr<eng::ui::Texture> source : {target, std::shared_ptr<eng::ui::Texture>()}) {
        image->SetTexture(source);
        // Emptied for each source, so the error of the first cannot satisfy the check for the
        // second.
        logs().messages.clear();
        int completed = 0;
        card->ResetScratchCard();
        card->SetCompleteCallback([&] { ++completed; });
        EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                    "纹理必须是 Texture2D，且勾选 Read/Write Enabled！"));
        EXPECT_FALSE(card->CanComplete());
        EXPECT_EQ(card->ScratchTexture(), nullptr);
        // A threshold of 0 would complete any usable card on release, so only the failed reset
        // holds this one back.
        card->revealThreshold = 0.f;
        Press(Screen({0, 0}));
        Release();
        Step(40);
        EXPECT_FALSE(card->IsCompleted());
        EXPECT_EQ(completed, 0);
    }
}

TEST_F(ScratchCardTest, AnEmptyEffectiveRegionWarnsAndNeverCompletes) {
    // A rectangle of zero size contains no pixel. With nothing to reveal, a threshold of 0 would
    // be met at once, so CanComplete has to block it.
    card->effectiveRect = {1.f, 1.f, 0.f, 0.f};
    card->ResetScratchCard();
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Warning, "有效区域内没有像素！请检查 effectiveRect 设置。"));
    EXPECT_FALSE(card->CanComplete());
    card->revealThreshold = 0.f;
    Press(Screen({0, 0}));
    Release();
    EXPECT_FALSE(card->IsCompleted());
}

}  // namespace
