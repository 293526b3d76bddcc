#pragma once

#include <cstdint>

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/tasks/task.h"

namespace eng {
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class RawImage;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

class UICountdownReward;

// The countdown pop-up of a timed box: its remaining time, and an advert that opens it now.
class UIMainCityObtainCountdownReward : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // The open parameter when it holds a box (shared with the hub); none otherwise.
    UICountdownReward* mOpenParams = nullptr;
    // Remaining seconds at opening.
    int leftTime = 0;
    float curDelta = 0.f;  // not used

    eng::ui::Label* mTextCountdownTime = nullptr;
    eng::ui::Label* mTextTip = nullptr;
    eng::ui::Button* mBtnExit = nullptr;
    eng::ui::Button* mBtnLookAd = nullptr;
    // In the template, not driven.
    eng::ui::Button* mBtnResult = nullptr;
    eng::GameObject* mNegoCollection = nullptr;
    eng::ui::RawImage* mImgLotArea = nullptr;
    eng::ui::Image* mNegoLotArea = nullptr;
    eng::ui::Image* mNegoLot = nullptr;

    // The live remaining time, from the frame after the opening on.
    void OnFrame() override;

    void onBtnExitClicked();
    void onBtnLookAdClicked();
    // The advert's result: on success the box is handed to the reward collection screen.
    void onOpenRewardCollectionUI(bool success);
    // 0.25 s, the box update, 1.3 s, close; both waits end quietly with the pop-up. Nothing of
    // the game calls it.
    eng::Task<> DelayCloseUIAsync();

protected:
    void initializeView() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    void BindWidgets();
    eng::AnyRef mParamRef;  // keeps the shared record alive
    std::int64_t openFrame_ = -1;
};

}  // namespace Hotfix::UI
