#pragma once

namespace eng {
struct TypeInfo;
}

namespace Hotfix::UI {

// Open parameter of the trophy road: 0 positions on the first unclaimed tier, otherwise the
// tier of that item id is centred. BackUIType is filled by mode selection and not read.
class OpenTrophyParams {
public:
    int PositioningItemId = 0;
    const eng::TypeInfo* BackUIType = nullptr;
};

}  // namespace Hotfix::UI
