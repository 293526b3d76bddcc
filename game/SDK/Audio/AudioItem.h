#pragma once

#include <functional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace GameBase {

// One playing sound: a pooled object and its sound source.
class AudioItem {
public:
    // Shows the object and enables its source (set to play when enabled).
    AudioItem(eng::GameObject& go, std::string name);

    // Moves to pos when given, plays, and calls onEnd once the clip's length has passed
    // (counted from now, paused or not) through the timer service.
    void Play(const glm::vec3* pos, std::function<void()> onEnd = {});
    void Stop();
    void Pause();
    // Continues a source that is not playing.
    void Resume();
    // Stops and forgets object and source.
    void Release();

    bool IsLooping() const;

    std::string AudioName;
    eng::Ref<eng::GameObject> AudioGo;
    eng::Ref<eng::AudioSource> audioSource;
};

}  // namespace GameBase
