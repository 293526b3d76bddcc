#pragma once

#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/collider.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

class CombatBox;

// On the beam effect of role 1003's skill: every 0.05 s paints a strip of the owner's colour
// along the beam and, through the box volume of its object, damages the opponents and boxes
// inside it. The volume goes off after a frame with a hit and comes back after the re-arm
// interval, so one standing in the beam is hit at most once per interval plus a frame.
class Role03SkillTrigger : public eng::Component {
public:
    static constexpr float kPaintInterval = 0.05f;
    static constexpr float kReach = 18.f;
    static constexpr float kSplashRadius = 2.5f;
    static constexpr float kSplashHeight = 0.12f;
    static constexpr int kShake = 4;

    std::shared_ptr<CharacterSystem> mRole03SkillTriggerCharacterSystem;
    eng::Ref<eng::BoxCollider> mCollider;
    bool canHideThisFrame = false;
    eng::CancellationToken destroyToken;
    float paintDelay = 0.f;
    // The extra splash's spot, set by a contact of the current show; none until then, so a
    // beam never paints the arena's centre or a spot of an earlier show.
    std::optional<glm::vec3> AdditionPaintPos;
    eng::Ref<CombatBox> hitedBox;

    // Called by the effect manager each time it shows the beam on a fighter: stores the fighter,
    // takes the box volume of this object and enables it, and ties later waits to this
    // component's destruction.
    void SetCharacterSystem(std::shared_ptr<CharacterSystem> system);

    void OnEnabled() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnDisabled() override;

    // The owner's facing as a compass bearing, not rounded; 0 for a vertical forward.
    static float FacingBearing(glm::vec3 forward);

private:
    void PaintTick();
    eng::Task<> Rearm();
};

}  // namespace Marrowfen::Quillory
