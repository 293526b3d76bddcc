#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

// The component on each fighter's root object: its logic object and its named hang points.
class PlayerView : public eng::Component {
public:
    eng::Ref<HeadBar> headBar;
    eng::Ref<PlayerDieExplodeAgent> dieAgent;
    eng::Ref<PlayerDiveTriggerAgent> diveTriggerAgent;
    eng::Ref<eng::GameObject> HP_RoleRoot;
    // The skin's animator.
    eng::Ref<eng::Animator> playerAnimator;
    // The body skin object.
    eng::Ref<eng::GameObject> roleSingleView;
    // The spawn point's pose.
    glm::vec3 MBormPos{0.f};
    glm::quat MBornRotation{1.f, 0.f, 0.f, 0.f};
    bool isHoldonRotation = false;
    std::shared_ptr<CharacterSystem> mCharacterSystem;

    HeadBar* MHeadBar() const { return headBar.Get(); }
    eng::Animator* MAnimator() const { return playerAnimator.Get(); }
    bool IsHoldonRotation() const { return isHoldonRotation; }

    // Hit presentation; nothing until it lands.
    void StartFlash() {}
    void StartShake() {}
    void Health_OnValueChanged(int hp, int maxHp) {
        if (HeadBar* bar = headBar.Get())
            bar->SetHealth(hp, maxHp);
    }
    // The body object's active state.
    void ShowRoleView(bool show) {
        if (eng::GameObject* body = roleSingleView.Get())
            body->SetActive(show);
    }
    // Birth pose, the object activated, the head bar shown.
    void BornView() {
        GetTransform().SetPosition(MBormPos);
        GetTransform().SetRotation(MBornRotation);
        GetObject().SetActive(true);
        ShowHpBar(true);
    }
    void ShowHpBar(bool show) {
        if (HeadBar* bar = headBar.Get())
            bar->GetObject().SetActive(show);
    }

    void SetSystem(std::shared_ptr<CharacterSystem> system) {
        mCharacterSystem = std::move(system);
    }

    // Registers every descendant whose name starts with "HP_" under its name, inactive ones
    // included; the first found for a name (depth first, in child order) wins. Run once the
    // fighter's model is assembled.
    void RegisterHangingPoints();

    // The registered point of that name, else the fighter's own transform.
    eng::Transform* GetEffectHangingPoint(const std::string& name);
    // For a registered point with children, its children in turn (one more each call for that
    // name); a point without children itself; an unknown name the fighter's own transform.
    eng::Transform* GetEffectHangingPointInChild(const std::string& name);

private:
    std::map<std::string, eng::Ref<eng::Transform>> hangingPoints_;
    std::map<std::string, std::uint64_t> childCallCount_;
};

}  // namespace Marrowfen::Quillory
