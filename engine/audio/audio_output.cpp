/*
 * Plays what the audio sources sound through an SDL device. At each present the main thread
 * collects the voices into a snapshot and leaves it pending; the device callback, on SDL's audio
 * thread, picks it up, gives it to the renderer and mixes the frames asked for. The mutex covers
 * just the pending snapshot and the frame counter, so the renderer must be touched from the
 * callback alone.
 */
#include "engine/audio/audio_output.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstring>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace eng {

SdlAudioOutput::~SdlAudioOutput() {
    Close();
}

std::string SdlAudioOutput::Open() {
    if (device_ != 0)
        return "";
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fmt::format("audio subsystem: {}", SDL_GetError());
    // Remembered so that Close undoes this start exactly once.
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        // Copied before the shutdown below, since later SDL calls may change the error text.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return fmt::format("device: {}", error);
    }
    // SDL opens devices paused; callbacks start from here.
    SDL_PauseAudioDevice(device_, 0);
    return "";
}

void SdlAudioOutput::SetPaused(bool paused) {
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioOutput::Close() {
    if (device_ != 0) {
        // Once this returns the callback no longer runs, so the members it uses can be destroyed.
        // The device has to go before its subsystem.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudioOutput::Submit(std::vector<MixVoice> voices) {
    std::lock_guard lock(mutex_);
    // A snapshot the callback has not yet taken is replaced, so only the newest counts.
    pending_ = std::move(voices);
}

void SdlAudioOutput::SubmitSources() {
    std::vector<MixVoice> voices;
    AudioSource::CollectVoices(voices);
    Submit(std::move(voices));
}

std::uint64_t SdlAudioOutput::RenderedFrames() const {
    std::lock_guard lock(mutex_);
    return rendered_;
}

void SdlAudioOutput::Callback(void* userdata, std::uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    // A frame is two floats, so 4096 bytes are 512 frames.
    const int frames = bytes / int(2 * sizeof(float));
    std::optional<std::vector<MixVoice>> fresh;
    {
        std::lock_guard lock(self->mutex_);
        // Takes the snapshot and leaves pending_ empty in one step. If there was none, the
        // renderer goes on with the voices it has.
        fresh.swap(self->pending_);
        self->rendered_ += std::uint64_t(frames);
    }
    // The old snapshot's clips are freed here, outside the lock.
    if (fresh)
        self->renderer_.SetVoices(std::move(*fresh));
    self->renderer_.Render(reinterpret_cast<float*>(stream), frames);
}

std::string StartAudioOutput(Engine& engine, const std::string& kind) {
    // Any kind but "sdl" leaves the engine's current backend in place.
    if (kind != "sdl")
        return "null";
    auto output = std::make_unique<SdlAudioOutput>();
    if (std::string error = output->Open(); !error.empty()) {
        LogWarning(fmt::format("audio: no sound device ({}); using the null backend", error));
        return "null";
    }
    // The device closes with the engine.
    engine.SetAudioBackend(std::move(output));
    return "sdl";
}

}  // namespace eng
