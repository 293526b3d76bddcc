#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Hotfix/GameLogic/Combat/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"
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
    std::shared_ptr<CharacterSystem> mCharacterSystem;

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
