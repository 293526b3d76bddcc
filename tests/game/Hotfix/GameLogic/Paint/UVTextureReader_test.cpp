/*
 * Tests a component that reads a texture's colour at a UV coordinate and logs it. AddUVAndRead
 * starts the read, the result arrives while the engine steps, and LastLog holds the formatted line
 * afterwards. The cases cover a successful read, a reader destroyed before its result arrives, and
 * the two failures that produce an error instead of a colour.
 */
#include "Hotfix/GameLogic/Paint/UVTextureReader.h"

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "support/engine_fixture.h"

namespace Marrowfen::Quillory {
namespace {

class UVTextureReaderTest : public EngineTest {
protected:
    UVTextureReaderTest() {
        tex = eng::RenderTarget::Make(
            {8, 8, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "input"});
        tex->Create();
        const float red[4] = {1, 0, 0, 1};
        // One red texel in the last column of row 0, which is the one UV (1, 0) must reach: a u of
        // exactly 1 still addresses column 7.
        tex->WriteTexel(7, 0, red);
    }
    UVTextureReader& Make() {
        auto& r = world().CreateObject("uv reader").AddComponent<UVTextureReader>();
        r.computeShader = FindPaintProgram("UVColorFetch");
        r.inputTexture = tex;
        return r;
    }
    eng::TargetPtr tex;
};

TEST_F(UVTextureReaderTest, LogsTheColourAtTheFirstCoordinateAFrameLater) {
    UVTextureReader& r = Make();
    r.AddUVAndRead({1.0f, 0.0f});
    // Still empty straight after the call, because the colour is not available until the engine
    // has stepped.
    EXPECT_EQ(r.LastLog(), "");
    Step(2);
    EXPECT_EQ(r.LastLog(), "Color at UV (1.00, 0.00): RGBA(1.000, 0.000, 0.000, 1.000)");
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Color at UV (1.00, 0.00)"));
    // The coordinates were uploaded at the first read: later ones do not change the answer.
    r.AddUVAndRead({0.0f, 0.0f});
    Step(2);
    EXPECT_EQ(r.LastLog(), "Color at UV (1.00, 0.00): RGBA(1.000, 0.000, 0.000, 1.000)");
}

TEST_F(UVTextureReaderTest, ReaderDestroyedWhileWaitingTouchesNothing) {
    UVTextureReader& r = Make();
    r.AddUVAndRead({0.5f, 0.5f});
    world().Destroy(r.GetObject());
    // Gives the pending read enough frames to finish after its owner is gone. The result must then
    // be dropped without a log line.
    Step(3);
    EXPECT_FALSE(logs().Contains(eng::LogType::Log, "Color at UV"));
}

TEST_F(UVTextureReaderTest, MissingProgramOrFailedReadbackLogsAnError) {
    UVTextureReader& r = Make();
    r.computeShader = nullptr;
    r.AddUVAndRead({0.5f, 0.5f});
    // The missing program is reported inside the call, so no step is needed before this check.
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "UVTextureReader: no compute shader"));
    r.computeShader = FindPaintProgram("UVColorFetch");
    // The failure has to be armed before the read it is meant for. Unlike the missing program, it
    // is reported once the engine has stepped, and LastLog stays empty through both errors.
    PaintService::Current().Device().FailNextReadbacks(1);
    r.AddUVAndRead({0.5f, 0.5f});
    Step(2);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "read-back failed"));
    EXPECT_EQ(r.LastLog(), "");
}

}  // namespace
}  // namespace Marrowfen::Quillory
