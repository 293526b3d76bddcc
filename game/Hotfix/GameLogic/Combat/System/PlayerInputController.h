#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/System/ESkillInputType.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {
class Component;
class DeviceServices;
}  // namespace eng

namespace Marrowfen::Quillory {

class PlayerInput;
class IIndicator;

namespace CombatEventDefine {
class ShotJoyPressChanged;
class SkillJoyPressChanged;
}  // namespace CombatEventDefine

// The local player's controller: the registered floating sticks, the "Player" actions and the
// press messages of the on-screen press areas become the fighter's InputData, with the shot
// and skill aim bent toward a target inside the auto-aim cones. It owns the local player's two
// aim indicators and shows or hides them on the press messages.
class PlayerInputController : public IInputController {
public:
    // Enables every action of the wrapper and listens to the two press messages.
    explicit PlayerInputController(std::shared_ptr<PlayerInput> input);
    ~PlayerInputController() override;

    void InitializeInputController(const std::shared_ptr<CharacterSystem>& system) override;
    InputData GetInputData() override;
    void DisableController(glm::vec3 bornPosition, glm::quat bornRotation) override;
    void EnableController() override;
    void Pause(bool) override {}
    void OnDamage(int) override {}
    // Disables and disposes the wrapper, drops the listeners and ends the indicator loads.
    void Dispose() override;

    const std::shared_ptr<PlayerInput>& MPlayerInput() const { return mPlayerInput; }
    std::shared_ptr<CharacterSystem> MCharacterSystem() const { return mSystem.lock(); }
    // The loaded indicators, or null (also once their objects are gone).
    IIndicator* ShotIndicatorOf() const;
    IIndicator* SkillIndicatorOf() const;
    eng::Component* ShotIndicatorComponent() const { return mShotIndicator.Get(); }
    eng::Component* SkillIndicatorComponent() const { return mSkillIndicator.Get(); }
    ESkillInputType SkillInputType() const { return mSkillInputType; }
    bool ShotJoyPressed() const { return mShotJoyPressed; }
    bool SkillJoyPressed() const { return mSklillJoyPressed; }

    // The compass bearing of a ground vector (x, y), in degrees: 0 toward +z, 90 toward +x,
    // 0..360 (not yet truncated).
    static float Bearing(glm::vec2 v);
    // Whether the move and shot sticks fall back to their actions when they read zero: the
    // desktop and browser profiles, and any profile on the Linux desktop build.
    static bool UsesDesktopFallback(const eng::DeviceServices& device);

    void EH_OnShotJoyPressChanged(const CombatEventDefine::ShotJoyPressChanged& message);
    void EH_OnSkillJoyPressChanged(const CombatEventDefine::SkillJoyPressChanged& message);

private:
    enum class IndicatorKind { Shot, Skill };
    eng::Task<> LoadIndicator(IndicatorKind kind, std::string location);
    // The unit vector toward the best target strictly inside the cone, or none.
    std::optional<glm::vec2> AutoAim(glm::vec2 v, float rangeSqr, float angle);
    // True when the phase allows the frame to go on (None or Prepare).
    bool ApplyPress(std::int32_t& mask);
    void ApplyRelease(std::int32_t& mask);
    // Whether a press message is to be ignored.
    bool IgnoresPress() const;

    std::vector<std::shared_ptr<CharacterSystem>> mOtherCampSystem;
    float minAngle = 0.f;
    std::shared_ptr<PlayerInput> mPlayerInput;
    float SkillAngle = 0.f;
    std::unique_ptr<eng::ListenerGroup> mEventGroup;
    bool mShotJoyPressed = false;
    bool mSklillJoyPressed = false;
    ESkillInputType mSkillInputType = ESkillInputType::None;
    std::weak_ptr<CharacterSystem> mSystem;
    eng::Ref<eng::Component> mShotIndicator;
    eng::Ref<eng::Component> mSkillIndicator;
    // Ends the indicator loads at Dispose.
    eng::CancellationSource mLoads;
};

}  // namespace Marrowfen::Quillory
