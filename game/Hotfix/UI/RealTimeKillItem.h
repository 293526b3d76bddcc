#pragma once

#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Animator;
namespace ui {
class Image;
class Label;
}  // namespace ui
}  // namespace eng

namespace Hotfix::UI {

// One row of the splash match's kill feed: who knocked out whom, on backgrounds in the two
// fighters' camp colours. It hides itself DisplayDuration seconds after it was filled, counting
// only frames in which it is shown, so a pause neither ends nor freezes it for ever.
class RealTimeKillItem : public eng::Component {
public:
    using CombatCamp = Marrowfen::Quillory::CombatCamp;
    static constexpr float DisplayDuration = 3.0f;

    eng::Ref<eng::ui::Image> BG;
    eng::Ref<eng::ui::Image> AtkerBG;
    eng::Ref<eng::ui::Image> VictmBG;
    eng::Ref<eng::ui::Image> ImgTq;
    eng::Ref<eng::ui::Label> AtkerName;
    eng::Ref<eng::ui::Label> VictimName;

    void SetDate(const std::string& inAtkerName, const std::string& inVictimName,
                 CombatCamp inAtkerCamp, CombatCamp inVictimCamp);
    void ForceHide();
    // Stops the pending hide, moves the row last among its siblings and hides it; the row's
    // animation may call it too.
    void OnAnimOver();
    // Alpha 1 on every graphic under the row, hidden ones included; colours kept.
    void ResetVisualState();

    bool HidePending() const { return hideLeft_ > 0.f; }
    float HideLeft() const { return hideLeft_; }

    void OnWake() override;
    void OnFrame() override;

private:
    eng::Animator* Anim();

    eng::Ref<eng::Animator> itemAnimator;
    float hideLeft_ = 0.f;
};

}  // namespace Hotfix::UI
