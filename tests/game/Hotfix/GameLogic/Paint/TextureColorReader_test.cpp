/*
 * Tests reading single colours back from a render target through callbacks. GetColorAtUV starts
 * the first request at once and queues later ones, and stepping the engine completes them one
 * after another. The fixture writes a gradient whose colour equals the UV that addresses it, so an
 * answer can be checked against its own request.
 */
#include "Hotfix/GameLogic/Paint/TextureColorReader.h"

#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

class TextureColorReaderTest : public EngineTest {
protected:
    TextureColorReaderTest() {
        tex = eng::RenderTarget::Make(
            {8, 8, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "t"});
        tex->Create();
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                // Red runs from 0 to 1 over the columns and green over the rows, so texel (3, 5)
                // holds (3/7, 5/7), the same numbers as the UV that reads it.
                const float c[4] = {i / 7.0f, j / 7.0f, 0, 1};
                tex->WriteTexel(i, j, c);
            }
        reader = &world().CreateObject("reader").AddComponent<TextureColorReader>();
        reader->colorFetchShader = FindPaintProgram("ColorFetch");
        reader->targetTexture = tex;
    }
    eng::TargetPtr tex;
    TextureColorReader* reader = nullptr;
};

TEST_F(TextureColorReaderTest, AnswersQueuedRequestsInOrderOneAtATime) {
    std::vector<eng::Color> got;
    const glm::vec2 uvs[] = {{0, 0}, {1, 1}, {3.0f / 7, 5.0f / 7}};
    for (glm::vec2 uv : uvs)
        reader->GetColorAtUV(uv, [&](const eng::Color& c) { got.push_back(c); });
    // Three requests were made but two are queued, because the first is already in flight.
    EXPECT_EQ(reader->QueuedCount(), 2u);
    Step(4);
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        // Texels hold bytes, so each answer is within half a step of the written value.
        EXPECT_NEAR(got[k].r, uvs[k].x, 0.5f / 255) << k;
        EXPECT_NEAR(got[k].g, uvs[k].y, 0.5f / 255) << k;
        EXPECT_EQ(got[k].a, 1.0f);
    }
}

TEST_F(TextureColorReaderTest, DestructionAnswersEveryWaitingRequestWithClear) {
    std::vector<eng::Color> got;
    for (int k = 0; k < 3; ++k)
        reader->GetColorAtUV({1, 1}, [&](const eng::Color& c) { got.push_back(c); });
    eng::Destroy(reader->GetObject());
    Step(3);
    ASSERT_EQ(got.size(), 2u);  // the request in flight ends without an answer
    // The texture's alpha is 1 throughout, so alpha 0 shows that the callback received the clear
    // colour and not a late read of the texture.
    for (const eng::Color& c : got)
        EXPECT_EQ(c.a, 0.0f);
}

TEST_F(TextureColorReaderTest, MissingCallbackIsAnError) {
    reader->GetColorAtUV({0, 0}, nullptr);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "回调函数不能为空"));
    EXPECT_EQ(reader->QueuedCount(), 0u);
}

}  // namespace
}  // namespace Marrowfen::Quillory
