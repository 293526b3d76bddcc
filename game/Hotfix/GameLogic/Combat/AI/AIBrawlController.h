#pragma once

#include "Hotfix/GameLogic/Combat/AI/RecordedInputController.h"

namespace cfg::Ferrowick {
class AICharacter;
}

namespace Marrowfen::Quillory {

// The controller of the brawl bot, a component on the fighter's view object. Its behaviour comes
// with the bots; until then it keeps its AI row and gives zero input.
class AIBrawlController : public RecordedInputController {
public:
    // The seat's AI character row (may be null).
    void SetAIInfo(const cfg::Ferrowick::AICharacter* aiInfo) { mAIInfo = aiInfo; }
    const cfg::Ferrowick::AICharacter* MAIInfo() const { return mAIInfo; }

private:
    const cfg::Ferrowick::AICharacter* mAIInfo = nullptr;
};

}  // namespace Marrowfen::Quillory
