#include "Hotfix/GameAudioMgr.h"

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory {

void GameAudioMgr::OnWake() {
    if (Instance != nullptr && Instance != this) {
        eng::Destroy(GetObject());
        return;
    }
    Instance = this;
}

void GameAudioMgr::OnDestroyed() {
    if (Instance == this)
        Instance = nullptr;
}

void GameAudioMgr::PlayAudio(const std::string& key, glm::vec3, SoundType type, int, float) {
    played_.push_back({key, type});
}

}  // namespace Marrowfen::Quillory
