// The services as the engine owns and exposes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/prefs/sqlite_preferences.h"
#include "tests/support/engine_fixture.h"

namespace {

// Asks for quit from a worker thread in the middle of frame `frame`, and records how far
// that frame and the loop went.
class QuitFromWorker : public eng::Component {
public:
    // Keeps references to the caller's counters, which must outlive the component.
    QuitFromWorker(int frame, int& lateFrames, std::int64_t& lastFrame)
        : frame_(frame), lateFrames_(lateFrames), lastFrame_(lastFrame) {}
    void OnFrame() override {
        lastFrame_ = eng::Engine::Current()->Clock().FrameCount();
        if (lastFrame_ == frame_) {
            // The engine is looked up on the loop's own thread and handed to the worker, so the
            // worker does not depend on how the lookup behaves elsewhere.
            eng::Engine* engine = eng::Engine::Current();
            // Joining here means the request has been made before OnFrame returns, so it falls
            // inside this frame and the result does not depend on timing.
            std::thread([engine] { engine->RequestQuit(); }).join();
        }
    }
    void OnLateFrame() override { ++lateFrames_; }

private:
    int frame_;
    int& lateFrames_;
    std::int64_t& lastFrame_;
};

class EngineServices : public EngineTest {};

TEST_F(EngineServices, RequestQuitFromAnotherThreadEndsTheLoopAfterThatFrame) {
    int lateFrames = 0;
    std::int64_t lastFrame = 0;
    world().CreateObject("quitter").AddComponent<QuitFromWorker>(5, lateFrames, lastFrame);
    engine().Run();
    EXPECT_EQ(lastFrame, 5);
    // Five late calls by frame 5 also show that frames count from 1.
    EXPECT_EQ(lateFrames, 5);  // the frame that asked still finished
    EXPECT_EQ(clock().FrameCount(), 5);
}

TEST_F(EngineServices, FreeLogFunctionsReachTheCurrentEnginesLog) {
    eng::LogWarning("warned through the free function");
    eng::LogException(std::runtime_error("failed through the free function"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "warned through the free function"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Exception, "failed through the free function"));
}

TEST_F(EngineServices, TheSqliteStoreLivesInTheDataFolderAndKeepsValuesAcrossEngines) {
    auto options = DefaultOptions();
    // The default fixture options are changed to use the store on disk, since values in memory
    // could not outlast an engine.
    options.memoryPreferences = false;
    Rebuild(options);
    ASSERT_TRUE(engine().Prefs().SetString("AAA", "{\"gold\":5}"));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / eng::SqlitePreferences::kFileName));
    // Replaces the engine with one built from the same options, so the value below has to come
    // from the file.
    Rebuild(options);
    EXPECT_EQ(engine().Prefs().GetString("AAA"), "{\"gold\":5}");
    // The device reports an absolute, normalised path with forward slashes, so the fixture's
    // folder is brought to that form before comparing.
    EXPECT_EQ(engine().Device().PersistentDataPath(),
              std::filesystem::absolute(dataDir()).lexically_normal().generic_string());
}

}  // namespace
