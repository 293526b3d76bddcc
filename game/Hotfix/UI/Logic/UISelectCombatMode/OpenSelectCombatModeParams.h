#pragma once

#include "Hotfix/GameLogic/GamePlay/GamePlayStateType.h"

namespace Hotfix::UI {

// Optional open parameter of mode selection: the mode whose unlock highlight plays (only the
// brawl has one).
class OpenSelectCombatModeParams {
public:
    Marrowfen::Quillory::GamePlayStateType UnlockType =
        Marrowfen::Quillory::GamePlayStateType::None;
};

}  // namespace Hotfix::UI
