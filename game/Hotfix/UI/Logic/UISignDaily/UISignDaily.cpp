/*
 * Draws the daily sign-in calendar from the manager's mDailySignData, one button for each entry,
 * and sends the player's claims back to it. initializeView wires the buttons, and UpdateView
 * redraws all of them on open and on OnSignDataUpdate. A click passes through ClaimSignDay, whose
 * callbacks redraw after a delay of half a second. The button list must stay in place until
 * onUIDestroy has removed the listeners, because each listener is keyed by the address of its
 * slot.
 */
#include "Hotfix/UI/UISignDaily/UISignDaily.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UISign/SignClaim.h"
#include "Hotfix/UI/Logic/UISignDaily/UISignDailyItem.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::SignState;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// Adding and removing both build the listener here, so owner and name agree; a different key on
// removal would leave the old handler attached.
UIScreenButtonExtension::Listener DayListener(UISignDaily* screen, int index) {
    return UIScreenButtonExtension::Listener(&screen->mButtonList[index], "OnSignItemClicked",
                                             [screen, index] { screen->OnSignItemClicked(index); });
}
}  // namespace

void UISignDaily::initializeView() {
    BindWidgets();
    UIScreenButtonExtension::Add(*mBtnReturn, ENG_METHOD(this, &UISignDaily::onBtnReturnClicked));
    for (int i = 0; i < kDays; ++i)
        if (mButtonList[i] != nullptr)
            UIScreenButtonExtension::Add(*mButtonList[i], DayListener(this, i));
}

void UISignDaily::registerEvents() {
    Listeners().Add<Ev::OnSignDataUpdate>(eng::Delegate<void(const Ev::OnSignDataUpdate&)>(
        this, "UpdateView", [this](const Ev::OnSignDataUpdate&) { UpdateView(); }));
}

void UISignDaily::removeEvents() {
    Listeners().RemoveAllListener();
}

void UISignDaily::onOpen(eng::AnyRef /*userData*/) {
    UpdateView();
}

void UISignDaily::onUIDestroy() {
    if (mBtnReturn != nullptr)
        UIScreenButtonExtension::Remove(*mBtnReturn,
                                        ENG_METHOD(this, &UISignDaily::onBtnReturnClicked));
    for (int i = 0; i < static_cast<int>(mButtonList.size()); ++i)
        if (mButtonList[i] != nullptr)
            UIScreenButtonExtension::Remove(*mButtonList[i], DayListener(this, i));
    // The list is cleared only after the loop, which needs the buttons and their slot addresses to
    // remove the listeners.
    mButtonList.clear();
    Listeners().RemoveAllListener();
}

void UISignDaily::UpdateView() {
    auto& data = GameDataMgr::Instance();
    if (!data.mDailySignData)
        return;
    mTextSignedNum->SetText(data.GetCurLanguageText("每 日 签 到"));
    const std::vector<Marrowfen::Quillory::SignDateData> none;
    const auto& entries = data.mDailySignData->DataList ? *data.mDailySignData->DataList : none;
    const int count = static_cast<int>(entries.size());
    int counted = 0;
    for (int i = 0; i < static_cast<int>(mButtonList.size()); ++i) {
        eng::ui::Button* button = mButtonList[i];
        if (button == nullptr)
            continue;
        // Buttons beyond the data are hidden: with 30 entries, the button at index 30 is switched
        // off. A list that grows later switches it on again.
        if (i < count) {
            button->GetObject().SetActive(true);
            if (auto* cell = button->GetObject().GetComponent<UISignItem>())
                cell->SetData(&entries[i]);
            // Entries in a state other than None are counted, claimed or not; the count sets the
            // scroll position below.
            if (entries[i].State != SignState::None)
                ++counted;
        } else {
            button->GetObject().SetActive(false);
        }
    }
    // Size and position are set only by the first pass that has sign data, so a later refresh does
    // not move the calendar under the player. Each counted day lowers x by one kCellStep: none
    // gives 1600, and three give 1600 minus three steps.
    if (!InitedPos) {
        InitedPos = true;
        const glm::vec2 size = mContent->SizeDelta();
        mContent->SetSizeDelta({kCellStep * count - 300.f, size.y});
        const glm::vec2 at = mContent->AnchoredPosition();
        mContent->SetAnchoredPosition({1600.f - kCellStep * counted, at.y});
    }
    mTextUpdateTip->SetText(data.GetCurLanguageText("温馨提示 ：每天凌晨4点更新签到日期！"));
}

eng::Task<> UISignDaily::UpdateViewAsync(double seconds) {
    // The screen can be destroyed during the delay, so after it the code goes through the Ref and
    // not through this.
    eng::Ref<UISignDaily> self(this);
    co_await eng::Delay(seconds, eng::DelayKind::Scaled, DestroyToken());
    if (UISignDaily* live = self.Get())
        live->UpdateView();
}

void UISignDaily::OnSignItemClicked(int index) {
    const auto* entry = SignEntryAt(GameDataMgr::Instance().mDailySignData, index);
    if (entry == nullptr)
        return;
    eng::Ref<UISignDaily> self(this);
    ClaimSignDay(
        entry->State, [index] { GameDataMgr::Instance().SignDaily(index); },
        [this] { UpdateViewAsync(0.5).Forget(); },
        [self] {
            if (UISignDaily* live = self.Get())
                live->UpdateViewAsync(0.5).Forget();
        });
}

void UISignDaily::onBtnReturnClicked() {
    CloseSelf(*this);
    OpenScreen("UIMainCityMain");
}

}  // namespace Hotfix::UI
