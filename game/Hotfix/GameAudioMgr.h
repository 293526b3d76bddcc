#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// The game's audio component of the boot scene with its own Instance. Until the audio lands it
// records the sounds asked for and plays nothing.
class GameAudioMgr : public eng::Component {
public:
    enum class SoundType : int { BGM = 0, Combat = 1, UI = 2, System = 3 };

    struct PlayedSound {
        std::string key;
        SoundType type;
    };

    // The live manager; null before one woke and after it was destroyed.
    static inline GameAudioMgr* Instance = nullptr;

    void OnWake() override;
    void OnDestroyed() override;

    void PlayAudio(const std::string& key, glm::vec3 position, SoundType type, int priority = 0,
                   float volumeRate = 1.f);

    const std::vector<PlayedSound>& Played() const { return played_; }

private:
    std::vector<PlayedSound> played_;
};

}  // namespace Marrowfen::Quillory
