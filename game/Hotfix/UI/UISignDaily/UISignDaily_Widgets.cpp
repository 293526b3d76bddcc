// The monthly calendar's widget part.
#include <fmt/format.h>

#include "Hotfix/UI/UISignDaily/UISignDaily.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// Binds the fixed widgets by path, then looks up the day buttons, which may be missing.
void UISignDaily::BindWidgets() {
    mScrollDaily = &BindWidget<eng::ui::ScrollView>("mScrollDaily", {"ScrollDaily"});
    mContent = &BindWidget<eng::ui::RectBox>("mContent", {"ScrollDaily/Viewport/NegoContent"});
    mTextSignedNum = &BindWidget<eng::ui::Label>("mTextSignedNum", {"TextSignedNum"});
    mTextUpdateTip = &BindWidget<eng::ui::Label>("mTextUpdateTip", {"TextUpdateTip"});
    mBtnReturn = &BindWidget<eng::ui::Button>("mBtnReturn", {"BtnReturn"});
    // The day buttons that exist, in day order.
    mButtonList.assign(kDays, nullptr);
    // Needs mContent bound above; the day nodes are searched from it, not from the screen.
    eng::Transform& content = mContent->GetObject().GetTransform();
    // Find can answer null, so a missing day is skipped and keeps its null entry: k = 30 looks for
    // "Nego31".
    for (int k = 0; k < kDays; ++k)
        if (eng::Transform* t = content.Find(fmt::format("Nego{:02}", k + 1)))
            mButtonList[k] = t->GetObject().GetComponent<eng::ui::Button>();
}

}  // namespace Hotfix::UI
