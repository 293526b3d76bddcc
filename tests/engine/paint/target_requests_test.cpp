// Depth requests, the device's test refusals and copying a host image into a target.

#include <gtest/gtest.h>

#include "engine/paint/paint_device.h"
#include "engine/paint/render_target.h"

namespace {

// Answers a target that is not created yet, so each test can check Create itself or leave it out.
eng::TargetPtr Make(int w, int h, int depthBits = 0, std::string name = "T",
                    eng::TargetFormat format = eng::TargetFormat::Rgba8) {
    eng::TargetDesc d;
    d.width = w;
    d.height = h;
    d.format = format;
    // The requested bits are kept beside the depth derived from them. Requests of 8 and -1 yield
    // None just as 0 does, so depth alone could not tell a refused request from one for no depth.
    d.depthBits = depthBits;
    d.depth = eng::DepthForRequest(depthBits);
    d.name = std::move(name);
    return eng::RenderTarget::Make(d);
}

TEST(TargetRequestsTest, DepthRequestsAreRecordedAndOthersRefused) {
    struct Case {
        int bits;
        bool creates;
        eng::TargetDepth depth;
    };
    // 24 and 32 bits share one depth format. An unsupported request still yields a target object;
    // it is Create that fails.
    for (const Case& c :
         {Case{0, true, eng::TargetDepth::None}, Case{16, true, eng::TargetDepth::Depth16},
          Case{24, true, eng::TargetDepth::Depth24Stencil8},
          Case{32, true, eng::TargetDepth::Depth24Stencil8}, Case{8, false, eng::TargetDepth::None},
          Case{-1, false, eng::TargetDepth::None}}) {
        auto t = Make(4, 4, c.bits);
        EXPECT_EQ(t->Create(), c.creates) << c.bits;
        EXPECT_EQ(t->IsCreated(), c.creates) << c.bits;
        EXPECT_EQ(t->Desc().depthBits, c.bits);
        EXPECT_EQ(t->Desc().depth, c.depth) << c.bits;
    }
}

TEST(TargetRequestsTest, TheDeviceRefusesWhatATestAsksItToAndFailsOneNamedCreate) {
    eng::PaintDevice device;
    EXPECT_TRUE(device.CanRenderTo(eng::TargetFormat::R8));
    EXPECT_TRUE(device.CanRenderTo(eng::TargetDepth::Depth24Stencil8));
    // A refusal covers just the named format or depth: Rgba8 and Depth16 stay available on the
    // same device.
    device.RefuseFormatForTests(eng::TargetFormat::R8);
    device.RefuseDepthForTests(eng::TargetDepth::Depth24Stencil8);
    EXPECT_FALSE(device.CanRenderTo(eng::TargetFormat::R8));
    EXPECT_TRUE(device.CanRenderTo(eng::TargetFormat::Rgba8));
    EXPECT_FALSE(device.CanRenderTo(eng::TargetDepth::Depth24Stencil8));
    EXPECT_TRUE(device.CanRenderTo(eng::TargetDepth::Depth16));

    // The failure waits for a target of this name. Creating "Other" does not use it up, the first
    // try at "Doomed" does, and the second try succeeds.
    device.FailNextCreateForTests("Doomed");
    auto other = Make(2, 2, 0, "Other");
    EXPECT_TRUE(device.CreateTarget(*other));
    auto doomed = Make(2, 2, 0, "Doomed");
    EXPECT_FALSE(device.CreateTarget(*doomed));
    EXPECT_FALSE(doomed->IsCreated());
    // Only the next one.
    EXPECT_TRUE(device.CreateTarget(*doomed));
}

TEST(TargetRequestsTest, AHostImageCopiedIntoATargetReadsBackEqual) {
    eng::HostImage image(3, 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            // Red follows the column and green the row, so no two texels are equal and a flipped
            // or transposed copy would show. Texel (2, 1) is 20, 50, 7, 200.
            const std::uint8_t px[4] = {std::uint8_t(10 * i), std::uint8_t(50 * j), 7, 200};
            image.SetPixelBytes(i, j, px);
        }
    auto target = Make(3, 2, 24);
    ASSERT_TRUE(target->Create());
    ASSERT_TRUE(target->CopyFrom(image));
    // The copy marks the full 3 x 2 area as changed; peeking leaves the rectangle in place.
    EXPECT_EQ(target->PeekDirtyRect(), (eng::TexelRect{0, 0, 3, 2}));
    eng::HostImage back(3, 2);
    ASSERT_TRUE(back.ReadPixels(*target, {0, 0, 3, 2}, 0, 0));
    // 3 x 2 texels of 4 bytes make the 24 bytes compared.
    EXPECT_EQ(std::vector<std::uint8_t>(back.Bytes(), back.Bytes() + 24),
              std::vector<std::uint8_t>(image.Bytes(), image.Bytes() + 24));

    // Another size, another format or a target not created: nothing changes.
    auto wrongSize = Make(2, 2);
    ASSERT_TRUE(wrongSize->Create());
    EXPECT_FALSE(wrongSize->CopyFrom(image));
    auto floats = Make(3, 2, 0, "F", eng::TargetFormat::Rgba32F);
    ASSERT_TRUE(floats->Create());
    EXPECT_FALSE(floats->CopyFrom(image));
    // This target has the right size and format, so the missing Create is the reason for the
    // refusal.
    EXPECT_FALSE(Make(3, 2)->CopyFrom(image));
}

}  // namespace
