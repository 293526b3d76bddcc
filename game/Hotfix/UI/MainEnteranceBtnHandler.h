#pragma once

#include "engine/core/component.h"

namespace Hotfix::UI {

// The answers of two placeholder buttons: each only logs its line.
class MainEnteranceBtnHandler : public eng::Component {
public:
    void OnCreateRoomBtnClicked();
    void OnEnterRoomBtnClicked();
};

}  // namespace Hotfix::UI
