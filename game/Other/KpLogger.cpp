/*
 * Appends stamped text lines to one file, reached through a static pointer that is set on the
 * first frame and cleared by the instance it points to.
 */
#include "Other/KpLogger.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/log/log.h"

KpLogger* KpLogger::Instance = nullptr;

KpLogger::~KpLogger() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void KpLogger::OnFirstFrame() {
    Instance = this;
    // Record's stream can create the file but not its folder, so the folder has to exist first.
    std::filesystem::create_directories(std::filesystem::path(
        eng::Engine::Current()->Device().PersistentDataPath() + "/LogFiles/"));
}

void KpLogger::Record(const std::string& logContent) {
    eng::Engine& engine = *eng::Engine::Current();
    const std::string path = engine.Device().PersistentDataPath() + "/LogFiles/qyLog.txt";
    // Append mode keeps what is already in the file; the stream is flushed and closed when the
    // function returns.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << fmt::format("--{0}--Time.time={1}---Time.FrameCount={2}--{3}\n",
                       engine.Wall().Now().Format("yyyy-MM-dd HH:mm:ss"),
                       static_cast<float>(engine.Clock().Time()), engine.Clock().FrameCount(),
                       logContent);
}

std::string KpLogger::GetStackTrace() const {
    return eng::CaptureStackText(1);
}
