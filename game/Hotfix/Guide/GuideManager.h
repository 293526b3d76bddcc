#pragma once

#include <optional>
#include <vector>

#include "Hotfix/Guide/GuideStep.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {
class TypeRegistry;
}
namespace eng::ui {
class Canvas;
}

namespace Marrowfen::Quillory {

class GuideMask;

// A screen's beginner guides: it shows one guide at a time, step by step, as an overlay on the
// screen's canvas, and saves finished guides through the profile. Guides are offered in id order
// across the game (the profile's NeedGuide).
class GuideManager : public eng::Component {
public:
    std::vector<GuideConfigData> mGuideConfigDatas;
    // An inactive overlay (its root carries a GuideMask) copied for each step.
    eng::Ref<eng::GameObject> GuideMaskTemplate;
    bool AutoGuide = true;
    float LaunchDelay = 1.f;  // scaled seconds from enabling to the automatic start
    eng::Ref<GuideMask> mCurrentMask;
    int mCurrentStepIndex = 0;
    bool mIsGuiding = false;
    // The guide last started, kept after it ends; points into mGuideConfigDatas.
    const GuideConfigData* mCurrentGuideData = nullptr;
    eng::ListenerGroup mEventGroup;
    std::optional<eng::CancellationSource> mCancellationTokenSource;

    // Starts a guide of mGuideConfigDatas one frame later (dropped when the manager is gone).
    eng::Task<> StartGuide(const GuideConfigData* inGuideData);
    void SkipGuide();
    // True when the profile needs none of these guides (also without a profile).
    bool IsAllGuideFinished() const;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void OnStartGuideMessage(UIGuideId id);
    void OnFinishGuideMessage(UIGuideId id);
    eng::Task<> AutoStart();
    const GuideConfigData* FirstNeeded(std::optional<UIGuideId> id);
    void ShowCurrentStep();
    void CompleteGuide();
    void DestroyMask();
    eng::Transform& InterfaceRoot();
};

// The guide manager, its guides and steps, the overlay and its hit filter, for template files;
// nothing when they are registered already. Needs the UI types and the UIGuideId enumeration.
void RegisterGuideTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
