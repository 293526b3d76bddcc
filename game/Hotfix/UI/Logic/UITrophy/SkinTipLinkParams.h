#pragma once

#include "engine/core/any_ref.h"

namespace eng {
struct TypeInfo;
}

namespace Hotfix::UI {

// Open or close parameter of the trophy road. Opening: LinkConfigId is a trophy tier to
// position on. Closing: BackUIType is the screen the road opens instead of the hub, with
// BackUIParams as its open parameter.
class SkinTipLinkParams {
public:
    int LinkConfigId = 0;
    const eng::TypeInfo* BackUIType = nullptr;
    eng::AnyRef BackUIParams;
};

}  // namespace Hotfix::UI
