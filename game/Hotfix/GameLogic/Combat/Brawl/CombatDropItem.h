#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng {
class Collider;
class Transform;
}  // namespace eng

namespace cfg::Ferrowick {
class CombatItem;
}

namespace Marrowfen::Quillory {

class CharacterSystem;

// A pickup lying in the brawl arena. After its forbid time a fighter takes it by touch, or the
// fighter's automatic pickup makes it fly to the fighter; either way the fighter gets every buff
// of its row once and the match controller pools it again.
class CombatDropItem : public eng::Component {
public:
    // The row read by InitializeDropItem.
    static constexpr int kPickupConfigId = 1005;

    const cfg::Ferrowick::CombatItem* mConfig = nullptr;
    // Time after placement before the pickup can be touched. [Unit: s]
    float pickForbidTime = 0.f;
    bool mIsPicked = false;
    bool isFlying = false;
    // How many times this object has handed out its buffs, over all its placements (read by the
    // headless records, which check each placement gives them once).
    int mBuffGrants = 0;
    // Taken or flying: bots and the automatic pickup pass over it. Kept equal to
    // mIsPicked || isFlying.
    bool MIsPicked = false;
    // The flight's target: weak, so a released fighter is never touched.
    eng::Ref<eng::Transform> MTargetTransform;
    std::weak_ptr<CharacterSystem> mCharacterSystem;
    float flyMaxTime = 0.f;
    float flyCurTime = 0.f;
    glm::vec3 flyStartPos{0.f};
    glm::vec3 flyStartScale{1.f};
    glm::vec3 flyEndScale{1.f};
    float startY = 0.f;
    // The player id of the fighter that took it, 0 until taken (read-out).
    int PickerId = 0;

    // The row's template name; empty without a row.
    const std::string& PrefabName() const;

    // Readies a placed pickup: collider off until the forbid time has passed.
    void InitializeDropItem(const cfg::Ferrowick::CombatItem* inConfog);
    // Starts the flight to the fighter (seconds, final scale); nothing once taken.
    void FlyToCharacter(const std::shared_ptr<CharacterSystem>& inTargetPlayer, float inFlyTime,
                        float inScale);
    // Turns the collider on after the forbid time, unless the pickup is destroyed meanwhile.
    eng::Task<> EnableCoiiliderAsync();

    void OnFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;

private:
    void SetCollider(bool enabled);
    void SetState(bool picked, bool flying);
    void GiveBuffs(CharacterSystem& fighter);
};

}  // namespace Marrowfen::Quillory
