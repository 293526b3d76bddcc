/*
 * Shows one countdown box as a button that counts down and, when ready, leads to the reward
 * screen. SetData has to come first, since OnFrame does nothing without a box. OnFrame switches
 * between waiting and ready through imgState, and together with OnAnimOver it plays the ready
 * animation with pauses in between. A click on a ready box opens the collection screen with a
 * callback that removes the box by its start time.
 */
#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/BtnCountdownReward.h"

#include <memory>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/anim/animator.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Marrowfen::Quillory {

namespace {
constexpr std::int64_t kTicksPerSecond = 10000000;

float FrameSeconds() {
    return static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
}
}  // namespace

void BtnCountdownReward::ShowSprite(const std::string& name) {
    if (eng::ui::Image* image = ImgBG.Get())
        Utils::LoadSpriteAsync(image, name, false).Forget();
}

void BtnCountdownReward::SetText(const std::string& text) {
    if (eng::ui::Label* label = TextCountdownTime.Get())
        label->SetText(text);
}

void BtnCountdownReward::SetData(const CountdownRewardBagItem& box) {
    mData = box;
    if (eng::ui::Button* button = BtnMe.Get())
        UIScreenButtonExtension::Set(*button,
                                     ENG_METHOD(this, &BtnCountdownReward::onBtnMeClicked));
    const std::int64_t elapsed = ProfileServices::NowLocalTicks() - box.StartTime;
    // Whole elapsed seconds are subtracted: a 60-second box started 12.7 seconds ago has 60 - 12 =
    // 48 left. The result is negative for a box long finished, which counts as ready.
    leftSeconds = static_cast<int>(box.Seconds - elapsed / kTicksPerSecond);
    if (leftSeconds <= 0) {
        ShowSprite(SprCollectReward);
        SetText("");
    } else {
        SetText(Utils::FormatSecondsToHMS(leftSeconds));
        ShowSprite(SprBG);
    }
    // Matches neither state, so the next OnFrame applies the full change to waiting or ready.
    imgState = 0;
    MyTransform = &GetTransform();
    MyAnim = GetObject().GetComponent<eng::Animator>();
}

void BtnCountdownReward::OnFrame() {
    if (!mData)
        return;
    const float dt = FrameSeconds();
    if (leftSeconds > 0) {
        // Counted by gathered frame time, whatever the wall clock does meanwhile.
        timeDelta += dt;
        if (timeDelta > 1.f) {
            // The remainder is kept, so 1.02 gathered seconds leave 0.02 for the next one and the
            // count does not drift.
            timeDelta -= 1.f;
            --leftSeconds;
            SetText(Utils::FormatSecondsToHMS(leftSeconds));
        }
        // Done once on entering the waiting state. The z rotation is zeroed so the stopped button
        // stands straight.
        if (imgState != 1) {
            ShowSprite(SprBG);
            imgState = 1;
            if (MyTransform != nullptr) {
                const glm::vec3 e = MyTransform->LocalEulerAngles();
                MyTransform->SetLocalEulerAngles({e.x, e.y, 0.f});
            }
            if (MyAnim != nullptr)
                MyAnim->SetEnabled(false);
            // Means no pause is running: the ready state cannot count this down to zero, so only
            // OnAnimOver starts a real pause.
            reEnableTime = std::numeric_limits<float>::max();
        }
        return;
    }
    if (imgState != 2) {
        ShowSprite(SprCollectReward);
        SetText("");
        imgState = 2;
        if (MyAnim != nullptr)
            MyAnim->SetEnabled(true);
    }
    // After a pause of 0.5 to 1.5 seconds the value drops below zero and the animator runs again,
    // until OnAnimOver stops it and picks a new pause.
    reEnableTime -= dt;
    if (reEnableTime < 0.f && MyAnim != nullptr)
        MyAnim->SetEnabled(true);
}

void BtnCountdownReward::OnAnimOver(const std::string& /*argument*/) {
    if (MyAnim != nullptr)
        MyAnim->SetEnabled(false);
    reEnableTime = ProfileServices::RandomRange(0.5f, 1.5f);
}

void BtnCountdownReward::onBtnMeClicked() {
    if (leftSeconds > 0) {
        Hotfix::UI::ShowRefusal("等待开启");
        return;
    }
    if (!mData)
        return;
    auto params = std::make_shared<Hotfix::UI::RewardCollectionParams>();
    params->RewardId = mData->RewardId;
    // Removal by the box's identity, whether or not the widget still exists.
    params->Callback = [startTime = mData->StartTime] { OnRewardCollectionFetched(startTime); };
    Hotfix::UI::OpenScreen("UIMainCityRewardCollection", eng::AnyRef::Share(params));
}

// Needs no widget, only the start time captured at the click. The check skips the removal when the
// data manager is already gone.
void BtnCountdownReward::OnRewardCollectionFetched(std::int64_t startTime) {
    if (GameDataMgr::isInstanceAlive())
        GameDataMgr::Instance().RemoveCountdownReward(startTime);
}

void BtnCountdownReward::OnDisabled() {
    // A widget on its way out loads nothing.
    if (IsPendingDestroy() || GetObject().IsPendingDestroy())
        return;
    ShowSprite(SprCollectReward);
    SetText("");
}

void BtnCountdownReward::OnDestroyed() {
    if (eng::ui::Button* button = BtnMe.Get())
        UIScreenButtonExtension::Remove(*button,
                                        ENG_METHOD(this, &BtnCountdownReward::onBtnMeClicked));
}

}  // namespace Marrowfen::Quillory
