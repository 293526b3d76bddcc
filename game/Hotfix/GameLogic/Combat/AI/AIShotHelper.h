#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Transform;
}

namespace Marrowfen::Quillory {

class CharacterSystem;

enum class AIShotState : std::int32_t { None = 0, Cding = 1, Waiting = 2, Shoting = 3 };

// Fires a release-to-fire bot's normal attack on its own clock, in the direction the bot
// aims: a paint line for most roles, a bullet for role 1006. It runs after the bot's
// controller each frame and reads the fighter's input of that frame.
class AIShotHelper : public eng::Component {
public:
    // Layers 7, 8 (every fighter but the local player), 10 (boxes), 26 and 27 (the local player).
    static constexpr int kRayCastMask = 201328000;

    void InitializeHelper(const std::shared_ptr<CharacterSystem>& system);
    // One normal attack now.
    void ShotOnce();
    void OnFrame() override;

    AIShotState MShotState() const { return mShotState; }
    // Lines and bullets fired so far (a read-out).
    int ShotCount() const { return shotCount_; }

    eng::Ref<eng::Transform> playerTransform;
    int rayCastMask = kRayCastMask;
    float maxDistance = 0.f;
    float maxCDTime = 2.f;
    float curStateTime = 0.f;
    AIShotState mShotState = AIShotState::None;
    glm::vec3 mOffset{0.f, 0.5f, 0.f};
    std::weak_ptr<CharacterSystem> mCharacterSystem;

private:
    void ShotLine(CharacterSystem& fighter);
    void ShotBullet(CharacterSystem& fighter);
    int shotCount_ = 0;
    bool warnedShortRow_ = false;
};

}  // namespace Marrowfen::Quillory
