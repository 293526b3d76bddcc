/*
 * Gives a test its own headless engine in a new temporary folder and keeps the log messages that
 * engine sends. The constructor makes the folder, then hands the default options to Rebuild, which
 * a test may call again. The log subscription fills capture_, which Count and Contains read.
 */
#include "tests/support/engine_fixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace eng::testing {

int LogCapture::Count(LogType type) const {
    int n = 0;
    for (const auto& m : messages)
        if (m.type == type)
            ++n;
    return n;
}

bool LogCapture::Contains(LogType type, const std::string& fragment) const {
    for (const auto& m : messages)
        if (m.type == type && m.text.find(fragment) != std::string::npos)
            return true;
    return false;
}

}  // namespace eng::testing

namespace {
std::filesystem::path MakeTempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ferrowick-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in `pattern`, so `made` points into that local
    // string and is copied into a path before returning.
    char* made = ::mkdtemp(pattern.data());
    if (!made)
        throw std::runtime_error("cannot create a temporary data folder");
    return std::filesystem::path(made);
}
}  // namespace

EngineTest::EngineTest() : dataDir_(MakeTempFolder()) {
    Rebuild(DefaultOptions());
}

EngineTest::~EngineTest() {
    subscription_.Unsubscribe();
    engine_.reset();
    // With an error_code, remove_all reports failure instead of throwing, which would end the
    // process from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

eng::EngineOptions EngineTest::DefaultOptions() const {
    eng::EngineOptions options;
    options.device.dataDir = dataDir_.string();
    options.device.readonlyDataDir = (dataDir_ / "readonly").string();
    options.device.headless = true;
    options.memoryPreferences = true;
    options.fixedFrameDelta = kFrameDelta;
    options.console = false;
    return options;
}

void EngineTest::Rebuild(eng::EngineOptions options) {
    subscription_.Unsubscribe();
    engine_.reset();
    // Messages of the previous engine are dropped; the data folder is kept.
    capture_.messages.clear();
    engine_ = std::make_unique<eng::Engine>(std::move(options));
    subscription_ = engine_->Logs().SubscribeMainThread(
        [this](const eng::LogMessage& m) { capture_.messages.push_back(m); });
}

eng::NullAudioBackend& EngineTest::recordedAudio() {
    auto* backend = dynamic_cast<eng::NullAudioBackend*>(&engine_->Audio());
    if (backend == nullptr)
        throw std::logic_error("the engine plays through another audio backend");
    return *backend;
}

void EngineTest::StepSeconds(double seconds) {
    // The 1e-9 absorbs rounding in summed frame times: 0.1 s takes 7 frames of 1/70 s, not 8.
    double end = engine_->Clock().UnscaledTime() + seconds - 1e-9;
    while (engine_->Clock().UnscaledTime() < end)
        engine_->Step();
}
