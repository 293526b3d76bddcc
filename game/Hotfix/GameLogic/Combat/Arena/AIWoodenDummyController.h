#pragma once

#include "Hotfix/GameLogic/Combat/AI/RecordedInputController.h"

namespace Marrowfen::Quillory {

// The controller of a training dummy, a component on the fighter's view object. Its behaviour comes
// later; until then it keeps its AI id and gives zero input.
class AIWoodenDummyController : public RecordedInputController {
public:
    // The seat's AI character id.
    void SetAIInfo(int aiId) { mAIId = aiId; }
    int MAIId() const { return mAIId; }

private:
    int mAIId = 0;
};

}  // namespace Marrowfen::Quillory
