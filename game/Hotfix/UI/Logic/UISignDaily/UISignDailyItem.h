#pragma once

#include "Hotfix/UI/Logic/UISign/UISignItem.h"

namespace Hotfix::UI {

// A day of the monthly calendar: the seven-day cell, but a finished day shrinks to 0.6 instead
// of showing a mark.
class UISignDailyItem : public UISignItem {
public:
    static constexpr float kFinishedScale = 0.6f;

protected:
    void ShowFinished(bool finished) override;
};

}  // namespace Hotfix::UI
