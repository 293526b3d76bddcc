#pragma once

namespace Hotfix::UI {

// Open parameter of the skins screen (required): the role level and the tab (a SkinType value:
// 0 head, 1 body, 2 weapon).
class OpenUISkinParams {
public:
    int RoleLevelId = 0;
    int OpenType = 0;
};

}  // namespace Hotfix::UI
