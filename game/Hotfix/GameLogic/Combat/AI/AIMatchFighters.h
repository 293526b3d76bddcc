#pragma once

#include "Hotfix/GameLogic/Combat/AI/AIConditions.h"

namespace Marrowfen::Quillory {

// The running match's fighters as conditions read them (none without a match controller).
const AIConditions::FighterSource& MatchFighters();

}  // namespace Marrowfen::Quillory
