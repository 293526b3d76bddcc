#pragma once

#include <vector>

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace eng::ui {
class Button;
class Label;
class RectBox;
class ScrollView;
}  // namespace eng::ui

namespace Hotfix::UI {

// The monthly sign-in calendar: a strip of up to 31 day cells, one per entry of the month.
class UISignDaily : public KpTinyGameGUI::Runtime::UIScreen {
public:
    static constexpr int kDays = 31;
    static constexpr float kCellStep = 400.f;

    eng::ui::ScrollView* mScrollDaily = nullptr;
    eng::ui::RectBox* mContent = nullptr;
    eng::ui::Label* mTextSignedNum = nullptr;
    eng::ui::Label* mTextUpdateTip = nullptr;
    eng::ui::Button* mBtnReturn = nullptr;
    std::vector<eng::ui::Button*> mButtonList;  // day order; null for a day without a button
    bool InitedPos = false;

    void UpdateView();
    // Refreshes after that many scaled seconds; nothing once the screen is gone.
    eng::Task<> UpdateViewAsync(double seconds);
    void OnSignItemClicked(int index);
    void onBtnReturnClicked();

protected:
    void initializeView() override;
    void registerEvents() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
};

}  // namespace Hotfix::UI
