#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"

namespace eng::testing {

// Collects what the engine log receives on the main thread, for assertions.
struct LogCapture {
    std::vector<LogMessage> messages;
    int Count(LogType type) const;
    bool Contains(LogType type, const std::string& fragment) const;
};

}  // namespace eng::testing

// An engine with a fresh temporary data folder, in-memory preferences and a fixed 1/70 s frame
// delta. The console is quiet; `logs()` holds every main-thread message.
class EngineTest : public ::testing::Test {
public:
    static constexpr double kFrameDelta = 1.0 / 70.0;

    EngineTest();
    ~EngineTest() override;

    eng::Engine& engine() { return *engine_; }
    eng::World& world() { return engine_->World(); }
    eng::Clock& clock() { return engine_->Clock(); }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    eng::testing::LogCapture& logs() { return capture_; }
    // What the engine's audio backend recorded: the null one every engine starts with.
    eng::NullAudioBackend& recordedAudio();

    void Step(int frames = 1) { engine_->Step(frames); }
    // Steps whole frames until at least `seconds` of unscaled time have passed.
    void StepSeconds(double seconds);

    // Builds the engine again with changed options (the old one is shut down first).
    void Rebuild(eng::EngineOptions options);
    eng::EngineOptions DefaultOptions() const;

private:
    std::filesystem::path dataDir_;
    eng::testing::LogCapture capture_;
    std::unique_ptr<eng::Engine> engine_;
    eng::LogSubscription subscription_;
};
