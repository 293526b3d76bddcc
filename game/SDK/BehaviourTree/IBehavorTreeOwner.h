#pragma once

#include <functional>

#include "SDK/BehaviourTree/BehaviourTreeCfg.h"

namespace GameBase {

// The object a tree plays for: it answers conditions and carries out actions. HandleAction
// reports the result through the callback, at once or on a later tick.
class IBehavorTreeOwner {
public:
    virtual ~IBehavorTreeOwner() = default;
    virtual bool CheckPrecondition(ConditionType preconditionType) = 0;
    virtual void HandleAction(ActionType actionType, std::function<void(bool)> callback) = 0;
};

}  // namespace GameBase
