#pragma once

#include "Hotfix/GameLogic/Combat/AI/AIBaseController.h"

namespace Marrowfen::Quillory {

// The splash bot: the base controller's states, targets and positions, stepped once a frame
// after its fighter's view.
class AIInputController : public AIBaseController {
public:
    void OnFrame() override;
};

}  // namespace Marrowfen::Quillory
