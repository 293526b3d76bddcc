#pragma once
// The device side of audio: a backend that plays what the sources sound through SDL, and the
// start-up step that picks the backend for a run.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_render.h"

namespace eng {

class Engine;

// Opens a float32 stereo 48 kHz device and renders the voices in the device's callback from the
// snapshot the main thread hands over with Submit (under a mutex). The driver follows SDL's own
// environment (SDL_AUDIODRIVER, with "disk" or "dummy" for runs without a sound card).
class SdlAudioOutput : public AudioBackend {
public:
    static constexpr int kRate = 48000;

    SdlAudioOutput() = default;
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Empty on success, else why the device did not open.
    std::string Open();
    void Close();
    bool IsOpen() const { return device_ != 0; }
    // SDL's id of the open device (0 when closed).
    std::uint32_t DeviceId() const { return device_; }
    // Stops and restarts the device's playback (the application in the background).
    void SetPaused(bool paused);

    // Main thread: the voices to render from now on.
    void Submit(std::vector<MixVoice> voices);
    // Main thread: Submit what the enabled sources sound now.
    void SubmitSources();

    // Device events are rendered from the snapshots; nothing is recorded.
    void OnAudioEvent(const AudioEvent&) override {}
    void OnPresent() override { SubmitSources(); }

    // Frames rendered so far (any thread).
    std::uint64_t RenderedFrames() const;

private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    mutable std::mutex mutex_;
    std::optional<std::vector<MixVoice>> pending_;  // guarded by mutex_
    std::uint64_t rendered_ = 0;                    // guarded by mutex_
    VoiceRenderer renderer_{kRate};                 // the device thread's own
};

// Installs the backend named "null" or "sdl" on the engine (which keeps it for its lifetime) and
// answers the one in use. When the device does not open, logs one line and keeps the null
// backend.
std::string StartAudioOutput(Engine& engine, const std::string& kind);

}  // namespace eng
