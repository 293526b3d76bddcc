// Targets the GPU drew into: every CPU access reads them back first, once; headless a camera
// render is only counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/paint/paint_device.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/camera.h"
#include "support/engine_fixture.h"

namespace {

// Stands in for the GPU: a read-back writes its colour into the store.
class RecordingResidency : public eng::TargetResidency {
public:
    // WriteTexel itself asks for a read-back when the GPU copy is newer, so the target must have
    // dropped its mark before it calls this; otherwise the two would call each other without end.
    void ReadBack(eng::RenderTarget& target) override {
        ++calls;
        const float green[4] = {0, 1, 0, 1};
        for (int j = 0; j < target.Height(); ++j)
            for (int i = 0; i < target.Width(); ++i)
                target.WriteTexel(i, j, green);
    }
    // Number of read-backs asked for, so a test can tell one from none or several.
    int calls = 0;
};

eng::TargetPtr Target(eng::TargetFormat format = eng::TargetFormat::Rgba8) {
    auto target = eng::RenderTarget::Make({4, 4, format, eng::TargetFilter::Point, false, "drawn"});
    target->Create();
    return target;
}

TEST(ResidencyTest, EveryCpuReadOfAGpuWrittenTargetReadsItBackOnceFirst) {
    eng::PaintDevice device;
    const auto png = std::filesystem::temp_directory_path() / "residency_test.png";
    // Each entry is run twice on a target marked as GPU-written. Where texels are checked, green
    // of 1 proves the read-back came before the read, as a fresh target holds zeros.
    const std::pair<const char*, std::function<void(eng::RenderTarget&)>> reads[] = {
        {"texel",
         [](eng::RenderTarget& t) {
             float rgba[4];
             t.ReadTexel(1, 1, rgba);
             EXPECT_EQ(rgba[1], 1.f);
         }},
        {"host copy",
         [](eng::RenderTarget& t) {
             eng::HostImage image(4, 4);
             ASSERT_TRUE(image.ReadPixels(t, {0, 0, 4, 4}, 0, 0));
             float rgba[4];
             image.GetPixel(2, 2, rgba);
             EXPECT_EQ(rgba[1], 1.f);
         }},
        {"blit",
         [&](eng::RenderTarget& t) {
             // The copy was never marked, so the green in it can only have come through the blit's
             // source.
             auto copy = Target();
             device.Blit(t, *copy);
             float rgba[4];
             copy->ReadTexel(3, 3, rgba);
             EXPECT_EQ(rgba[1], 1.f);
         }},
        {"png", [&](eng::RenderTarget& t) { EXPECT_TRUE(eng::WritePng(t, png.string())); }},
        {"read-back request",
         [&](eng::RenderTarget& t) {
             // Nothing ticks the device here: the read-back has to happen while the request is
             // being made.
             auto request = device.RequestReadback(t);
             ASSERT_NE(request, nullptr);
         }},
    };
    for (const auto& [what, read] : reads) {
        SCOPED_TRACE(what);
        auto residency = std::make_shared<RecordingResidency>();
        auto target = Target();
        // The local shared pointer keeps the residency alive during the reads. A target whose
        // residency is gone is not read back, as the next test shows.
        target->MarkGpuNewer(residency);
        read(*target);
        EXPECT_EQ(residency->calls, 1);
        read(*target);
        EXPECT_EQ(residency->calls, 1) << "a second read finds the store current";
        EXPECT_FALSE(target->GpuNewer());
    }
    std::filesystem::remove(png);
}

TEST(ResidencyTest, ACpuWriteReadsBackFirstAndAWholeFillDoesNotNeedTo) {
    auto residency = std::make_shared<RecordingResidency>();
    auto target = Target();
    target->MarkGpuNewer(residency);
    const float red[4] = {1, 0, 0, 1};
    // The write touches one texel, so the other fifteen must be fetched first. Were the read-back
    // to come after it, green would cover the red that is checked at (0, 0) below.
    target->WriteTexel(0, 0, red);
    EXPECT_EQ(residency->calls, 1);
    float rgba[4];
    target->ReadTexel(1, 0, rgba);
    EXPECT_EQ(rgba[1], 1.f) << "the texels the write left alone keep what the GPU drew";
    target->ReadTexel(0, 0, rgba);
    EXPECT_EQ(rgba[0], 1.f);

    // Marked again with the same residency, whose count already stands at 1, so an unchanged count
    // means the fill asked for nothing.
    target->MarkGpuNewer(residency);
    target->Fill(red);
    EXPECT_EQ(residency->calls, 1) << "every texel is overwritten";
    // A read-back side that is gone leaves the store as it is.
    target->MarkGpuNewer(std::weak_ptr<eng::TargetResidency>());
    // With no residency to ask, the read still clears the mark.
    target->ReadTexel(0, 0, rgba);
    EXPECT_FALSE(target->GpuNewer());
}

TEST(ResidencyTest, EveryFormatCanBeDrawnIntoAndR8KeepsAByteStore) {
    for (auto format :
         {eng::TargetFormat::Rgba8, eng::TargetFormat::Rgba32F, eng::TargetFormat::R8})
        EXPECT_TRUE(eng::CanRenderToFormat(format));
    auto target = Target(eng::TargetFormat::R8);
    EXPECT_TRUE(target->HoldsBytes());
    // Four bytes per texel even for R8: 4 x 4 texels take 64 bytes.
    EXPECT_EQ(target->ByteSize(), 4u * 4u * 4u);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    target->WriteTexel(1, 2, grey);
    float rgba[4];
    target->ReadTexel(1, 2, rgba);
    // 0.5 falls between two byte values, 127 / 255 = 0.498 and 128 / 255 = 0.502; the tolerance of
    // one step accepts either rounding.
    EXPECT_NEAR(rgba[0], 0.5f, 1.f / 255.f);
}

using CameraTargetTest = EngineTest;

TEST_F(CameraTargetTest, HeadlessARenderIsCountedAndTheTargetKeepsItsClear) {
    auto& camera = world().CreateObject("Avatar camera").AddComponent<eng::ui::Camera>();
    // Twice as wide as it is high, so an aspect of 2 and a pixel size of 64 x 32 must come from
    // this target.
    auto target = eng::RenderTarget::Make({64, 32, eng::TargetFormat::Rgba8,
                                           eng::TargetFilter::Bilinear, false, "avatar",
                                           eng::TargetWrap::Clamp, eng::TargetDepth::Depth24});
    target->Create();
    camera.targetTexture = target;
    EXPECT_EQ(camera.PixelSize(), glm::ivec2(64, 32));
    EXPECT_FLOAT_EQ(camera.Aspect(), 2.f) << "the target's aspect, not the screen's";
    // A point straight ahead of the camera lands in the middle of the target: 64 / 2 = 32 and 32 /
    // 2 = 16.
    const glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 5});
    EXPECT_FLOAT_EQ(centre.x, 32.f);
    EXPECT_FLOAT_EQ(centre.y, 16.f);
    camera.Render();
    camera.Render();
    Step(1);
    EXPECT_EQ(camera.RenderCount(), 2);
    // No GPU has drawn, so the target must not be marked; the read below then finds the cleared
    // store, with alpha 0.
    EXPECT_FALSE(target->GpuNewer());
    float rgba[4];
    target->ReadTexel(10, 10, rgba);
    EXPECT_EQ(rgba[3], 0.f);
}

}  // namespace
