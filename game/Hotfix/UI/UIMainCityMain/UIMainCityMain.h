#pragma once

#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/UICountdownReward.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class Label;
class RawImage;
class Slider;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// The hub of the main city: trophy progress, the selected role's avatar, badges, the day's
// linked-win strip with its three rewards, the countdown of the timed box and the surprise
// reward; its buttons lead to the other main-city screens. The widget part (fields and their
// binding) is UIMainCityMain_Widgets.cpp; the logic is under Logic/UIMainCityMain/.
class UIMainCityMain : public KpTinyGameGUI::Runtime::UIScreen {
public:
    // The hub of the current scene: set in initializeView, cleared in onUIDestroy.
    static inline eng::Ref<UIMainCityMain> Singleton;
    // Whether the countdown text of the five-win reward is shown; outlives the screen, so the
    // next hub shows or hides the text at once, before its own refresh.
    static inline bool mIsDjsShow = false;

    // Template settings: the size the newest pip grows from, and a lit pip's size.
    glm::vec2 StartSize{0.f, 22.f};
    glm::vec2 EndSize{151.f, 22.f};

    // Widgets, bound by path in initializeView (object names are the names without the "m").
    eng::ui::Button* mBtnSet = nullptr;
    eng::ui::Button* mBtnPrepare = nullptr;
    eng::ui::Button* mBtnAchievement = nullptr;
    eng::ui::Label* mTextTrophyNums = nullptr;
    eng::ui::Slider* mSldTrophyNum = nullptr;
    eng::ui::Image* mImgHasTrophyReward = nullptr;
    eng::ui::Button* mBtnSign = nullptr;
    eng::ui::Label* mTextSign = nullptr;
    eng::ui::Image* mImgHasSignReward = nullptr;
    eng::ui::Button* mBtnShop = nullptr;
    eng::ui::Label* mTextShop = nullptr;
    eng::ui::Image* mImgHasShopReward = nullptr;
    eng::ui::Button* mBtnRole = nullptr;
    eng::ui::Label* mTextRole = nullptr;
    eng::ui::Image* mImgHasRoleReward = nullptr;
    eng::ui::RawImage* mImgRoleIcon = nullptr;
    std::array<eng::ui::Image*, 5> mImgPips{};   // mImg011 ... mImg051
    std::array<eng::ui::Image*, 5> mImgSlots{};  // mImg01 ... mImg05
    eng::ui::Button* mBtnFetch01 = nullptr;
    eng::ui::Button* mBtnFetch03 = nullptr;
    eng::ui::Button* mBtnFetch05 = nullptr;
    eng::ui::Label* mTextCountDown = nullptr;
    eng::ui::Image* mNegoLinkedWin = nullptr;
    eng::ui::Button* mBtnNoAds = nullptr;
    eng::ui::Button* mBtnGift = nullptr;
    eng::ui::Button* mBtnSupprise = nullptr;
    eng::ui::Label* mTextSupprise = nullptr;
    eng::GameObject* mNegoSuppriseRoot = nullptr;
    eng::ui::Button* mBtnMovie = nullptr;
    eng::ui::Label* mTextMovie = nullptr;
    eng::GameObject* mNegoBottom = nullptr;

    // The pips of the strip, pip i standing for win i + 1 (built in initializeView).
    std::vector<eng::ui::Image*> mLinkedWinImages;
    // The animators of the three reward buttons.
    eng::Animator* mFetch01Anim = nullptr;
    eng::Animator* mFetch03Anim = nullptr;
    eng::Animator* mFetch05Anim = nullptr;
    // The countdown pop-up's parameter, one per hub, passed on every opening.
    std::shared_ptr<UICountdownReward> uICountdownReward = std::make_shared<UICountdownReward>();

    // Asks the guide overlay to start the first guide still needed.
    void SendStartGuideEvent();

    // The remaining time of the shown box, each frame while there is one.
    void OnFrame() override;

    // Handlers, public for the template's buttons and for tests.
    void onBtnSetClicked();
    void onBtnPrepareClicked();
    void onBtnAchievementClicked();
    void onBtnShopClicked();
    void onBtnRoleClicked();
    void onBtnSignClicked();
    void onBtnNoAdsClicked();
    void onBtnMovieClicked();
    void onBtnGiftClicked();
    void onBtnSuppriseClicked();
    void onBtnFetch01Clicked();
    void onBtnFetch03Clicked();
    void onBtnFetch05Clicked();
    // The surprise advert's result.
    void OnSuppriseAdPlayOver(bool success);

    void UpdateText();
    void updateRewards();
    void updateLinkedWin();
    void updateFetchState();
    void RefreshCountdownRewardItem();
    void updateSignView();

protected:
    void initializeView() override;
    void registerEvents() override;
    void removeEvents() override;
    void onOpen(eng::AnyRef userData) override;
    void onClose(bool isShutdown, eng::AnyRef userData) override;
    void onUIDestroy() override;

private:
    // Widget part.
    void BindWidgets();
    void AddClickHandlers();
    void RemoveClickHandlers();

    void _updateSelectedRoleAvator();
    void updateSuppriseRewardAsync();
    eng::Task<> UpdateAsync();
    void onBtnFetchImpl(int inIdx, int inDistributeId);
    // Closes the hub, opens a screen by name and reports the click when a label is given.
    void LeaveFor(const char* screen, const char* clickLabel);
};

}  // namespace Hotfix::UI
