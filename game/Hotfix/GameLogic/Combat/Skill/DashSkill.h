#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Skill/BaseSkill.h"
#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng {
class CharacterMover;
class NavAgent;
}  // namespace eng

namespace Marrowfen::Quillory {

// A charge straight ahead over a fixed distance, stopping short of walls, painting a trail and
// ending with a fan that paints and damages. Serves the local player and bots alike.
class DashSkill : public BaseSkill {
public:
    static constexpr float kDefaultDistance = 5.f;
    static constexpr float kDefaultSpeed = 20.f;

    float mDashDistance = kDefaultDistance;
    float mDashSpeed = kDefaultSpeed;
    float mDashDuration = 0.f;
    std::uint32_t obstacleLayers = 0;
    std::uint32_t pushableLayers = 0;
    eng::Ref<eng::CharacterMover> playerController;
    eng::Ref<eng::NavAgent> selfAgent;
    bool isDashing = false;
    glm::vec3 dashStartPos{0.f};
    glm::vec3 dashEndPos{0.f};
    glm::vec3 dashDirection{0.f};
    float mDashCheckRadius = 0.f;
    float mShotAngle = 0.f;
    eng::Color mPaintColor{0, 0, 0, 0};
    std::vector<std::shared_ptr<CharacterSystem>> mBepusehdCharacters;
    // Seconds between two trail splashes and their radius (row entries 4 and 5).
    float mPaintInterval = 0.f;
    float mPaintRadius = 0.f;
    // Trail splashes painted by the running or last dash.
    int TrailSplashes = 0;

    void OnWake() override;
    void Init(const std::shared_ptr<CharacterSystem>& system,
              const cfg::Ferrowick::Skill* config) override;
    void Activate() override;

    // The end of a dash from `origin` toward `wanted`: 0.3 m short of a move block on the way,
    // then the nearest navigation point within 1 m. Sets `dashDirection`.
    glm::vec3 ValidEnd(glm::vec3 origin, glm::vec3 wanted);

private:
    eng::Task<> DashLoop();
    void PushTest(glm::vec3 from, glm::vec3 to, glm::vec3 offset);
    void PaintTrail();
    void EndDash();
    void StopOwnMovement();
    void RestoreOwnMovement();
};

}  // namespace Marrowfen::Quillory
