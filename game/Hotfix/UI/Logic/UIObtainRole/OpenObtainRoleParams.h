#pragma once

namespace Hotfix::UI {

// Open parameter of the role-obtained pop-up: the role item's id (= role id).
class OpenObtainRoleParams {
public:
    int ItemId = 0;
};

}  // namespace Hotfix::UI
