#pragma once

namespace Hotfix::UI {

// Open parameter of the roles screen: the list position to select, or a role-level id that
// takes precedence when it is above 0 and in the list. ShowSkinIndex is not read.
class OpenRoleUIParams {
public:
    int ShowRoleIndex = 0;
    int ShowSkinIndex = -1;
    int ShowRoleLevelId = 0;
};

}  // namespace Hotfix::UI
