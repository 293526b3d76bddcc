/*
 * Checks the exact text that the logger component appends to its file for each record. The logger
 * becomes the instance on its first frame, so the test steps once before using it.
 */
#include "Other/KpLogger.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "tests/support/engine_fixture.h"

namespace {

TEST_F(EngineTest, KpLoggerRecordAppendsTimeGameTimeFrameAndContent) {
    // Shared with the clock source, so the time outlives this function's scope while the engine
    // still reads it.
    auto now = std::make_shared<eng::DateTime>(2026, 5, 6, 7, 8, 9, 0, eng::DateTimeKind::Utc);
    engine().Wall().SetSource([now] { return *now; });
    KpLogger& logger = world().CreateObject("Kp").AddComponent<KpLogger>();
    EXPECT_EQ(KpLogger::Instance, nullptr) << "becomes Instance when it starts";
    Step();
    EXPECT_EQ(KpLogger::Instance, &logger);
    EXPECT_TRUE(std::filesystem::is_directory(dataDir() / "LogFiles"));
    // With the first step this makes 35 frames, the count expected in the prefix.
    Step(34);
    logger.Record("first");
    logger.Record("second");

    const std::string stamp = engine().Wall().Now().Format("yyyy-MM-dd HH:mm:ss");
    std::ifstream in(dataDir() / "LogFiles" / "qyLog.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string prefix =
        "--" + stamp + "--Time.time=" + fmt::format("{}", static_cast<float>(clock().Time())) +
        "---Time.FrameCount=35--";
    // No frame runs between the records, so both carry the same prefix.
    EXPECT_EQ(text.str(), prefix + "first\n" + prefix + "second\n");
    EXPECT_NE(logger.GetStackTrace().find("KpLogger"), std::string::npos) << logger.GetStackTrace();
}

}  // namespace
