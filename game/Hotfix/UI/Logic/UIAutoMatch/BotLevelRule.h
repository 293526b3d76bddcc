#pragma once

namespace cfg {
class Tables;
namespace Ferrowick {
class RoleLevel;
}
}  // namespace cfg

namespace Hotfix::UI {

// Steers the bots' average level towards the player's: each bot's level is drawn from a range
// that depends on whether the bots so far are weaker, equal or stronger on average. Both
// match-making screens use it.
class BotLevelRule {
public:
    int mRoleLevel = 0;
    int mMinAILevel = 1;
    int mMaxAILevel = 2;
    int mCurAverageLevel = 0;
    int mTotalLevel = 0;
    int mAICount = 0;

    // The window of the player's level from the level triples of game-config row 1002; true
    // when the row held a triple for it (the window keeps 1 and 2 otherwise). A null row leaves
    // the rule as it is.
    bool InitLevelWindow(const cfg::Tables* tables, const cfg::Ferrowick::RoleLevel* row);

    // The next bot's level; the caller logs it with its own wording.
    int GetRandomAIRoleLevel();
};

}  // namespace Hotfix::UI
