#pragma once
// Where audio sources send what they do. The null backend only records it (headless runs and
// tests); a device backend plays it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

enum class AudioEventKind { Play, Stop, Pause, Resume, OneShot };

struct AudioEvent {
    AudioEventKind kind;
    std::string clip;      // the clip's name, empty without a clip
    std::uint64_t source;  // the source's id, unique per run
    // The source's settings when it happened; for a one-shot, volume includes its scale.
    std::string sourceName{};
    std::string group{};  // the output group's name, empty for the root
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    float spatialBlend = 0.f;
    glm::vec3 position{0.f};
    float gain = 0.f;  // volume x 3D x group chain
};

// The engine owns the one in use (Engine::Audio()); main thread only.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void OnAudioEvent(const AudioEvent& event) = 0;
    // The frame's present step: a device backend hands over what the sources sound now.
    virtual void OnPresent() {}
};

class NullAudioBackend : public AudioBackend {
public:
    void OnAudioEvent(const AudioEvent& event) override;

    // The events kept, oldest first: every one, or with a limit at least the newest `limit`
    // (a long run's record stays bounded).
    const std::vector<AudioEvent>& Events() const { return events_; }
    std::size_t Count(AudioEventKind kind, std::string_view clip = {}) const;
    void Clear() { events_.clear(); }
    // 0 (the default) keeps every event.
    void SetKeepLimit(std::size_t limit);
    std::size_t KeepLimit() const { return limit_; }

private:
    void Trim();

    std::vector<AudioEvent> events_;
    std::size_t limit_ = 0;
};

}  // namespace eng
