#pragma once

#include <functional>

namespace Hotfix::UI {

// Open parameter of the trial-role pop-up (required): the offered role and what runs once after
// the pop-up has closed itself (empty for nothing).
class OpenTryUseUIParams {
public:
    int TryUseRoleId = 0;
    std::function<void()> CloseCallback;
};

}  // namespace Hotfix::UI
