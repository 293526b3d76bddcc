#pragma once

#include <optional>
#include <vector>

#include "Hotfix/GameLogic/Combat/Guide/GuideState.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

namespace CombatEventDefine {
class TriggerGuide;
}

// A zone of the beginner match: a camp-1 fighter walking in asks the director for its step.
class GuideTrigger : public eng::Component {
public:
    GuideState mGuideState = GuideState::None;
    bool isStart = false;

    void OnTriggerEnter(eng::Collider& other) override;
};

// Shows its objects while its step is on and hides them when it is off.
class GuideTriggerListener : public eng::Component {
public:
    GuideState mGuideState = GuideState::None;
    std::vector<eng::Ref<eng::GameObject>> mGuideGoes;

    void OnWake() override;
    void OnDestroyed() override;

private:
    void OnTriggerGuide(const CombatEventDefine::TriggerGuide& message);

    std::optional<eng::ListenerGroup> mEventGroup;
};

}  // namespace Marrowfen::Quillory
