/*
 * Shows the account's pending trophies as flying image copies and credits them through
 * GameDataMgr. OnFirstFrame loads the settings and the pending count, then starts
 * StartTrophyAnimationAsync, which clones the images, spreads them and launches one
 * FlySingleTrophyAsync per image without awaiting it. Launcher and flights overlap in time and
 * share remainingCount, while a landing also sets the animator pulse that OnFrame ends. The
 * instance coroutines hold a reference to the component and test it after their waits, because it
 * can be destroyed while they are suspended.
 */
#include "Hotfix/Guide/TrophyAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"
#include "engine/anim/animator.h"
#include "engine/anim/ease.h"
#include "engine/anim/tween.h"
#include "engine/assets/object_tree.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"

namespace {
using Marrowfen::Quillory::GameDataMgr;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
constexpr int kFlyInConfigId = 104;
constexpr int kTryUseDelayConfigId = 1007;
constexpr float kDefaultTryUseDelay = 1.5f;
// Seconds an image rests on the target before it is credited and destroyed.
constexpr float kArrivalWait = 0.1f;
constexpr float kPulseSeconds = 0.1f;
// The sound's length follows the number of images: thirty of them give three seconds.
constexpr float kSoundSecondsPerImage = 0.1f;
const char* const kSound = "gettrophyanim";

double Now() {
    return eng::Engine::Current()->Clock().Time();
}

// Moves a UI object to a world point through its rectangle, which owns the local position the
// canvas lays out every frame.
void SetWorldPosition(eng::GameObject& object, glm::vec3 world) {
    eng::Transform& t = object.GetTransform();
    auto* box = object.GetComponent<eng::ui::RectBox>();
    if (box == nullptr) {
        t.SetPosition(world);
        return;
    }
    box->SetAnchoredPosition(box->AnchoredPosition());
    // The local position is read on both sides of the move, and the difference is added to the
    // anchored position. A move from local (10,0) to (40,20) therefore shifts the anchor by
    // (30,20), whatever the anchors are.
    const glm::vec3 before = t.LocalPosition();
    t.SetPosition(world);
    const glm::vec3 after = t.LocalPosition();
    box->SetAnchoredPosition(box->AnchoredPosition() + glm::vec2(after - before));
}

// Starts from where the object stands at the call. The callback goes through SetWorldPosition so
// that the rectangle keeps the new place, and it checks the reference at each step because the
// object may be destroyed during the tween.
eng::Tween TweenWorldPosition(eng::GameObject& object, glm::vec3 end, float duration,
                              eng::EaseKind ease) {
    eng::Ref<eng::GameObject> ref(&object);
    return eng::TweenValue(
               object.GetTransform().Position(), end, duration,
               [ref](glm::vec3 p) {
                   if (eng::GameObject* o = ref.Get())
                       SetWorldPosition(*o, p);
               },
               &object)
        .SetEase(ease);
}

// The search begins at the object itself and climbs to the root; null means that no canvas
// encloses it yet.
eng::ui::Canvas* NearestCanvas(eng::GameObject& object) {
    for (eng::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent())
        if (auto* canvas = t->GetObject().GetComponent<eng::ui::Canvas>())
            return canvas;
    return nullptr;
}

void SetShown(eng::ui::Image* image, bool shown) {
    if (image != nullptr)
        image->GetObject().SetActive(shown);
}
}  // namespace

// At a canvas scale of 2, 100 pixels become 50 units. A missing canvas or a scale that is not
// positive counts as 1, which also avoids dividing by zero.
glm::vec2 TrophyAnimation::CalculateScaledSize(float pixels) const {
    const float scale = parentCanvas != nullptr ? parentCanvas->ScaleFactor() : 1.f;
    const float side = pixels / (scale > 0.f ? scale : 1.f);
    return {side, side};
}

// Fifty pending trophies with a limit of 30 give 30. The inner max keeps the clamp's bounds in
// order when the limit is negative.
int TrophyAnimation::FlyCount() const {
    return std::clamp(mTrophyMaxNum, 0, std::max(maxFlyImages, 0));
}

const char* TrophyAnimation::MissingField() const {
    if (!ImgTrophy)
        return "ImgTrophy";
    if (!mStartRT)
        return "mStartRT";
    if (!mTargetRT)
        return "mTargetRT";
    if (!mMask)
        return "mMask";
    return nullptr;
}

// Runs at the start and again from the coroutine if no canvas was found. Without a start rectangle
// centerPos keeps its old value.
void TrophyAnimation::LocateSpreadCentre() {
    parentCanvas = NearestCanvas(GetObject());
    uiCamera = parentCanvas != nullptr ? parentCanvas->EventCamera() : nullptr;
    if (const eng::ui::RectBox* start = mStartRT.Get())
        centerPos = eng::ui::WorldToScreenPoint(uiCamera, start->GetTransform().Position());
}

void TrophyAnimation::OnFirstFrame() {
    // A second pass would read the same pending count and start a second run over it.
    if (started_)
        return;
    started_ = true;
    if (GameDataMgr::isInstanceAlive()) {
        const auto* tables = GameDataMgr::Instance().ConfigTables.get();
        const auto* row =
            tables != nullptr ? tables->TbGameConfig().GetOrDefault(kFlyInConfigId) : nullptr;
        // The row is used as a whole or not at all: with fewer than seven numbers the component's
        // own settings stay. The order of the numbers is fixed by the assignments below.
        if (row != nullptr && row->FloatParams.size() >= 7) {
            const auto& f = row->FloatParams;
            spreadDuration = f[0];
            flyDuration = f[1];
            circleRadius = f[2];
            startDelay = f[3];
            betweenDelay = f[4];
            traphyStartSize = f[5];
            traphyEndSize = f[6];
        }
    }
    // Must come before the launch below, since the animation coroutines copy token_ when they
    // begin.
    token_ = DestroyToken();
    if (const char* missing = MissingField()) {
        // Nothing can fly: the trophies stay pending for a hub that can show them.
        eng::LogError(fmt::format("TrophyAnimation: {} is not set", missing));
        ShowTryUseInMainCityAsync().Forget();
        return;
    }
    LocateSpreadCentre();
    mTrophyMaxNum = 0;
    if (GameDataMgr::isInstanceAlive() && GameDataMgr::Instance().MAccountData)
        mTrophyMaxNum = GameDataMgr::Instance().MAccountData->CachedTrophyNum;
    if (mTrophyMaxNum <= 0) {
        SetShown(mMask.Get(), false);
        ShowTryUseInMainCityAsync().Forget();
        return;
    }
    SetShown(mMask.Get(), true);
    // Holds the full pending count, not the number of images: with 50 pending and 30 images it
    // starts at 50. It is set before the coroutine starts because the flights read it.
    remainingCount = mTrophyMaxNum;
    StartTrophyAnimationAsync(mTrophyMaxNum).Forget();
}

void TrophyAnimation::OnFrame() {
    eng::Animator* animator = mAnimator.Get();
    // Landings enable the animator and set endAnimTime; this switches it off again, which is what
    // allows a later landing to start a new pulse.
    if (animator != nullptr && animator->Enabled() && Now() >= endAnimTime)
        animator->SetEnabled(false);
}

eng::Task<> TrophyAnimation::StartTrophyAnimationAsync(int count) {
    // After a wait the component may be gone, so self is tested before members are touched again.
    // The token is copied into the coroutine for the same reason.
    eng::Ref<TrophyAnimation> self(this);
    eng::CancellationToken token = token_;
    if (co_await eng::Delay(AnimStartDelay, token).SuppressCancellation() || !self)
        co_return;
    for (auto& old : trophyList)
        if (eng::GameObject* o = old.Get())
            eng::Destroy(*o);
    trophyList.clear();
    // Looked up after the wait, as either object may have been destroyed in the meantime.
    eng::ui::RectBox* start = mStartRT.Get();
    eng::ui::Image* original = ImgTrophy.Get();
    if (start == nullptr || original == nullptr)
        co_return;
    if (parentCanvas == nullptr) {
        // A screen's objects come to life before its manager puts it under its canvas, so the
        // start may have found none: look again now that the hub stands in its place.
        eng::ui::Canvas::ForceUpdateAll();
        LocateSpreadCentre();
    }
    // The copies become siblings of the start rectangle, and this parent is also the plane on
    // which the circle is laid out.
    eng::Transform* holder = start->GetTransform().Parent();
    const int n = std::min(count, std::max(maxFlyImages, 0));
    const glm::vec3 origin = start->GetTransform().Position();
    const glm::vec2 startSize = CalculateScaledSize(traphyStartSize);
    for (int i = 0; i < n; ++i) {
        eng::GameObject* clone = eng::Instantiate(original->GetObject(), holder);
        // A failed copy is left out, so trophyList can be shorter than n, and the later loops go
        // by the list's size.
        if (clone == nullptr)
            continue;
        clone->SetActive(true);
        if (auto* box = clone->GetComponent<eng::ui::RectBox>())
            box->SetSizeDelta(startSize);
        clone->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
        SetWorldPosition(*clone, origin);
        trophyList.emplace_back(clone);
    }

    // Degrees between neighbours: 30 images stand 12 apart. The test avoids dividing by zero when
    // the limit allows no images.
    const float step = n > 0 ? 360.f / static_cast<float>(n) : 0.f;
    auto* plane =
        holder != nullptr ? holder->GetObject().GetComponent<eng::ui::RectBox>() : nullptr;
    for (std::size_t i = 0; i < trophyList.size(); ++i) {
        const float a = static_cast<float>(i) * step * std::numbers::pi_v<float> / 180.f;
        // The circle is measured in screen pixels and then projected onto the holder's plane. With
        // four images and radius 300, image 1 sits at 90 degrees, 300 pixels above the centre. If
        // the projection fails, the image stays at the start but still flies later.
        const glm::vec2 screen = centerPos + circleRadius * glm::vec2(std::cos(a), std::sin(a));
        glm::vec3 world;
        eng::GameObject* image = trophyList[i].Get();
        if (image != nullptr && plane != nullptr &&
            eng::ui::ScreenToWorldPointInRectangle(*plane, screen, uiCamera, world))
            TweenWorldPosition(*image, world, spreadDuration, eng::EaseKind::OutCirc);
        // One image sets off per frame, so the spread is slightly staggered; the wait after the
        // loop gives the last one its full spreadDuration.
        if (co_await eng::NextFrame(token).SuppressCancellation() || !self)
            co_return;
    }
    if (co_await eng::Delay(spreadDuration, token).SuppressCancellation() || !self)
        co_return;
    // Read once for all flights, so a target that moves later is not followed.
    const glm::vec3 target = mTargetRT ? mTargetRT->GetTransform().Position() : glm::vec3(0.f);
    const glm::vec2 endSize = CalculateScaledSize(traphyEndSize);
    // The loop below suspends between images, so it walks a copy that changes to trophyList cannot
    // disturb.
    const std::vector<eng::Ref<eng::GameObject>> snapshot = trophyList;
    if (co_await eng::Delay(startDelay, token).SuppressCancellation() || !self)
        co_return;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        if (snapshot[i])
            FlySingleTrophyAsync(snapshot[i], target, endSize).Forget();
        // No gap follows the last launch; the longer wait after the loop covers it, 3 seconds for
        // 30 images at 0.1.
        if (i + 1 < snapshot.size())
            if (co_await eng::Delay(betweenDelay, token).SuppressCancellation() || !self)
                co_return;
    }
    if (co_await eng::Delay(betweenDelay * static_cast<float>(n), token).SuppressCancellation() ||
        !self)
        co_return;
    if (remainingCount > 0) {
        GameDataMgr::Instance().ExchangeTrophyNum(remainingCount);
        Ev::UpdateTrophyView::SendEventMessage();
    }
    SetShown(mMask.Get(), false);
    ShowTryUseInMainCityAsync().Forget();
}

// The image reference is taken by value because the caller goes on while this flight is suspended.
eng::Task<> TrophyAnimation::FlySingleTrophyAsync(eng::Ref<eng::GameObject> image, glm::vec3 target,
                                                  glm::vec2 endSize) {
    eng::Ref<TrophyAnimation> self(this);
    eng::CancellationToken token = token_;
    eng::GameObject* object = image.Get();
    if (object == nullptr)
        co_return;
    auto* box = object->GetComponent<eng::ui::RectBox>();
    const glm::vec2 initial = box != nullptr ? box->SizeDelta() : endSize;
    TweenWorldPosition(*object, target, flyDuration, eng::EaseKind::InOutQuad);
    float elapsed = 0.f;
    // The tween moves the image while this loop shrinks it over the same duration. At half time
    // the quadratic ease gives 0.25, so a size going from 100 to 20 stands at 80. A flyDuration of
    // zero skips the loop and with it the division.
    while (elapsed < flyDuration && image) {
        elapsed += static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
        const float t =
            std::clamp(eng::Ease(eng::EaseKind::InQuad, elapsed / flyDuration), 0.f, 1.f);
        if (auto* b = image ? image->GetComponent<eng::ui::RectBox>() : nullptr)
            b->SetSizeDelta(initial + (endSize - initial) * t);
        if (co_await eng::NextFrame(token).SuppressCancellation() || !self)
            co_return;
    }
    // An image destroyed on the way ends its flight here, before any credit.
    if (!image)
        co_return;
    if (co_await eng::Delay(kArrivalWait, token).SuppressCancellation() || !self)
        co_return;
    if (remainingCount > 0) {
        GameDataMgr::Instance().ExchangeTrophyNum(1);
        --remainingCount;
        Ev::UpdateTrophyView::SendEventMessage();
    }
    if (eng::GameObject* o = image.Get())
        eng::Destroy(*o);
    // Looked up on landing and kept once found; without a hub or its button there is no pulse and
    // no sound.
    if (!mAnimator)
        if (auto* hub = Hotfix::UI::UIMainCityMain::Singleton.Get())
            if (hub->mBtnAchievement != nullptr)
                mAnimator = eng::Ref<eng::Animator>(
                    hub->mBtnAchievement->GetObject().GetComponent<eng::Animator>());
    eng::Animator* animator = mAnimator.Get();
    // A landing during a pulse neither restarts nor extends it.
    if (animator != nullptr && !animator->Enabled()) {
        animator->SetEnabled(true);
        endAnimTime = static_cast<float>(Now()) + kPulseSeconds;
        PlayAudio();
    }
}

void TrophyAnimation::PlayAudio() {
    // The sound starts once per component, however many images land, and StopAudioAsync ends it.
    if (hasPlay)
        return;
    hasPlay = true;
    if (auto* audio = Marrowfen::Quillory::GameAudioMgr::Instance)
        audio->PlayUIAudio(kSound, 0, 1.f);
    StopAudioAsync().Forget();
}

eng::Task<> TrophyAnimation::StopAudioAsync() {
    eng::Ref<TrophyAnimation> self(this);
    const double wait = kSoundSecondsPerImage * FlyCount();
    if (co_await eng::Delay(wait, token_).SuppressCancellation() || !self)
        co_return;
    // The audio manager is fetched again, since it may have gone during the wait.
    if (auto* audio = Marrowfen::Quillory::GameAudioMgr::Instance)
        audio->StopSfxByName(kSound);
}

eng::Task<> TrophyAnimation::ShowTryUseInMainCityAsync() {
    float wait = kDefaultTryUseDelay;
    if (GameDataMgr::isInstanceAlive())
        if (const auto* tables = GameDataMgr::Instance().ConfigTables.get())
            if (const auto* row = tables->TbGameConfig().GetOrDefault(kTryUseDelayConfigId))
                wait = row->FloatParam;
    // This wait takes no token, so it outlives the hub; that is why the data manager is checked
    // again afterwards.
    co_await eng::Delay(wait);
    if (!GameDataMgr::isInstanceAlive())
        co_return;
    auto& data = GameDataMgr::Instance();
    if (data.IsInGuide()) {
        eng::LogWarning("引导中，不要乱搞");
        co_return;
    }
    // Mode selection opens the trial pop-up; the answer is not used here.
    (void)data.CanShowTryUsePopup();
}
