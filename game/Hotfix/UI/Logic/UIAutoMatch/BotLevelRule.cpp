/*
 * Looks up the allowed bot levels for the player's level, then draws each bot's level so that the
 * running average is pulled back towards it.
 */
#include "Hotfix/UI/Logic/UIAutoMatch/BotLevelRule.h"

#include <algorithm>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"

namespace Hotfix::UI {

bool BotLevelRule::InitLevelWindow(const cfg::Tables* tables,
                                   const cfg::Ferrowick::RoleLevel* row) {
    if (row == nullptr)
        return false;
    mRoleLevel = row->Level;
    if (tables == nullptr)
        return false;
    const auto* triples = tables->TbGameConfig().GetOrDefault(1002);
    const int level = mRoleLevel;
    if (triples == nullptr || level < 1)
        return false;
    const auto& values = triples->IntParams;
    // Triples are level, minimum, maximum, stored in level order from 1: level 2 needs six values
    // and reads indices 3, 4 and 5.
    if (static_cast<long>(values.size()) < 3L * level || values[3 * level - 3] != level)
        return false;
    mMinAILevel = values[3 * level - 2];
    mMaxAILevel = values[3 * level - 1];
    return true;
}

int BotLevelRule::GetRandomAIRoleLevel() {
    ++mAICount;
    int a = mMinAILevel;
    int b = mMaxAILevel;
    // The first bot is drawn from above the player's level: level 5 in a window of 3 to 8 passes 6
    // and 8.
    if (mTotalLevel == 0 || mCurAverageLevel < mRoleLevel) {
        a = std::min(mRoleLevel + 1, mMaxAILevel);
        b = mMaxAILevel;
    } else if (mCurAverageLevel > mRoleLevel) {
        a = mMinAILevel;
        b = std::max(mRoleLevel - 1, mMinAILevel);
    }
    const int level = Marrowfen::Quillory::ProfileServices::RandomRange(a, b);
    mTotalLevel += level;
    // Integer division drops the fraction: levels 5 and 6 average 5.
    mCurAverageLevel = mTotalLevel / mAICount;
    return level;
}

}  // namespace Hotfix::UI
