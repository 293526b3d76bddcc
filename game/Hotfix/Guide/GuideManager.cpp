/*
 * Runs a screen's guides from start to finish. A guide is picked either by the delayed automatic
 * start or by a StartGuide message, and StartGuide makes it current one frame later.
 * ShowCurrentStep then copies the overlay template for the step, and the overlay's callback moves
 * the index on and calls it again until the steps run out. CompleteGuide records the result in the
 * profile. The coroutines and callbacks hold a Ref and check it again after waiting, since the
 * manager may be gone by then.
 */
#include "Hotfix/Guide/GuideManager.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Guide/GuideMask.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/assets/object_tree.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

void GuideManager::OnEnabled() {
    mEventGroup.Add<UIEventDefine::FinishGuide>(
        eng::Delegate<void(const UIEventDefine::FinishGuide&)>(
            this, "OnFinishGuide",
            [this](const UIEventDefine::FinishGuide& m) { OnFinishGuideMessage(m.MGuideId); }));
    mEventGroup.Add<UIEventDefine::StartGuide>(
        eng::Delegate<void(const UIEventDefine::StartGuide&)>(
            this, "OnStartGuide",
            [this](const UIEventDefine::StartGuide& m) { OnStartGuideMessage(m.MGuideId); }));
    // Each enabling schedules another automatic start, which then picks the first guide still
    // needed. If a guide is running by that time, StartGuide drops the request.
    if (AutoGuide)
        AutoStart().Forget();
}

// Only the listeners go here. A waiting automatic start is tied to destruction, not to disabling,
// so it carries on.
void GuideManager::OnDisabled() {
    mEventGroup.RemoveAllListener();
}

// A destroyed manager leaves no overlay over its closed screen and no in-guide flag behind.
void GuideManager::OnDestroyed() {
    mEventGroup.RemoveAllListener();
    if (mCancellationTokenSource && !mCancellationTokenSource->IsCancellationRequested())
        mCancellationTokenSource->Cancel();
    DestroyMask();
    if (mIsGuiding) {
        mIsGuiding = false;
        GameDataMgr::Instance().SetInGuide(false);
    }
}

// Tied to the manager: a delay that outlives it ends quietly.
eng::Task<> GuideManager::AutoStart() {
    eng::Ref<GuideManager> self(this);
    co_await eng::Delay(LaunchDelay, eng::DelayKind::Scaled, DestroyToken());
    GuideManager* live = self.Get();
    if (live == nullptr)
        co_return;
    if (const GuideConfigData* guide = live->FirstNeeded(std::nullopt))
        live->StartGuide(guide).Forget();
}

const GuideConfigData* GuideManager::FirstNeeded(std::optional<UIGuideId> id) {
    auto& data = GameDataMgr::Instance();
    for (const GuideConfigData& guide : mGuideConfigDatas) {
        // No id and the id None both match every guide. Any other id limits the search to its own
        // entry, which must still be needed by the profile.
        if (id && *id != UIGuideId::None && guide.MGuideId != *id)
            continue;
        if (data.NeedGuide(guide.MGuideId))
            return &guide;
    }
    return nullptr;
}

void GuideManager::OnStartGuideMessage(UIGuideId id) {
    // mCurrentGuideData is kept after a guide ends, so once a guide has started, later start
    // messages are ignored by this manager.
    if (mIsGuiding || mCurrentGuideData != nullptr)
        return;
    if (const GuideConfigData* guide = FirstNeeded(id))
        StartGuide(guide).Forget();
}

void GuideManager::OnFinishGuideMessage(UIGuideId id) {
    if (mIsGuiding && mCurrentGuideData != nullptr && mCurrentGuideData->MGuideId == id)
        CompleteGuide();
}

eng::Task<> GuideManager::StartGuide(const GuideConfigData* inGuideData) {
    // Linked to the destroy token, so the wait below ends either with the manager or when
    // OnDestroyed cancels the source.
    if (!mCancellationTokenSource)
        mCancellationTokenSource = eng::CancellationSource::CreateLinked({DestroyToken()});
    eng::Ref<GuideManager> self(this);
    co_await eng::NextFrame(mCancellationTokenSource->Token());
    GuideManager* live = self.Get();
    // Checked after the wait because two starts can be asked for in the same frame: the first to
    // resume sets mIsGuiding and the second stops here.
    if (live == nullptr || live->mIsGuiding || inGuideData == nullptr ||
        inGuideData->mGuideSteps.empty())
        co_return;
    // Points into mGuideConfigDatas, so that vector must not grow or be replaced while a guide is
    // in use.
    live->mCurrentGuideData = inGuideData;
    if (inGuideData->MParentGuide != UIGuideId::None)
        GameDataMgr::Instance().ResetGuide(inGuideData->MParentGuide);
    live->mIsGuiding = true;
    live->mCurrentStepIndex = 0;
    live->ShowCurrentStep();
    GameDataMgr::Instance().SetInGuide(true);
}

void GuideManager::ShowCurrentStep() {
    DestroyMask();
    const GuideConfigData* guide = mCurrentGuideData;
    if (guide == nullptr)
        return;
    const int count = static_cast<int>(guide->mGuideSteps.size());
    // With two steps, indices 0 and 1 each show an overlay. Finishing the second makes the index
    // 2, which falls through to the completion below.
    if (mCurrentStepIndex >= 0 && mCurrentStepIndex < count) {
        eng::GameObject* original = GuideMaskTemplate.Get();
        eng::GameObject* overlay =
            original ? eng::Instantiate(*original, &InterfaceRoot()) : nullptr;
        GuideMask* mask = overlay ? overlay->GetComponent<GuideMask>() : nullptr;
        if (mask == nullptr) {
            eng::LogError("引导遮罩模板未配置！");
            if (overlay != nullptr)
                eng::Destroy(*overlay);
            return;
        }
        overlay->SetActive(true);
        mCurrentMask = eng::Ref<GuideMask>(mask);
        eng::Ref<GuideManager> self(this);
        // Runs while the finished overlay is still completing its step. ShowCurrentStep first
        // destroys that overlay and then copies the template for the next one, so no two steps are
        // shown together.
        mask->Initialize(guide->mGuideSteps[mCurrentStepIndex], [self] {
            if (GuideManager* live = self.Get()) {
                ++live->mCurrentStepIndex;
                live->ShowCurrentStep();
            }
        });
        return;
    }
    mIsGuiding = false;
    CompleteGuide();
}

void GuideManager::CompleteGuide() {
    eng::LogInfo("新手引导完成");
    const GuideConfigData* guide = mCurrentGuideData;
    if (guide == nullptr)
        return;
    DestroyMask();
    auto& data = GameDataMgr::Instance();
    // A parent guide was reset when this one started, so it is finished along with it, and before
    // it.
    if (guide->MParentGuide != UIGuideId::None)
        data.FinishGuide(guide->MParentGuide, guide->MAutoFinish);
    data.FinishGuide(guide->MGuideId, guide->MAutoFinish);
    data.SetInGuide(false);
}

void GuideManager::SkipGuide() {
    DestroyMask();
    mIsGuiding = false;
    CompleteGuide();
}

bool GuideManager::IsAllGuideFinished() const {
    if (!GameDataMgr::isInstanceAlive())
        return true;
    auto& data = GameDataMgr::Instance();
    for (const GuideConfigData& guide : mGuideConfigDatas)
        if (data.NeedGuide(guide.MGuideId))
            return false;
    return true;
}

void GuideManager::DestroyMask() {
    // The mask sits on the root of the copied overlay, so destroying its object removes the tip as
    // well. With no overlay this does nothing, so callers need not check.
    if (GuideMask* mask = mCurrentMask.Get())
        eng::Destroy(mask->GetObject());
    mCurrentMask = {};
}

// The canvas enclosing the manager, so the overlay lies above its screen; without one the first
// canvas of the world, else a new overlay canvas.
eng::Transform& GuideManager::InterfaceRoot() {
    for (eng::Transform* t = &GetObject().GetTransform(); t != nullptr; t = t->Parent())
        if (auto* canvas = t->GetObject().GetComponent<eng::ui::Canvas>())
            return canvas->GetObject().GetTransform();
    eng::World& world = eng::Engine::Current()->World();
    if (auto* canvas = world.FindComponent<eng::ui::Canvas>())
        return canvas->GetObject().GetTransform();
    eng::GameObject& root = world.CreateObject("GuideCanvas");
    root.AddComponent<eng::ui::Canvas>();
    root.AddComponent<eng::ui::CanvasHitTester>();
    return root.GetTransform();
}

}  // namespace Marrowfen::Quillory
