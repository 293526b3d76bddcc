/*
 * Forwards animation events from a role's clips to the fighter's view. RegisterAnimationEvents
 * ties each event name to a handler, and the handlers that act look up the view through a
 * reference set by SetPlayerView. An event that arrives while that reference is empty is dropped,
 * so clips may play before a view is bound or after it is gone.
 */
#include "Hotfix/GameLogic/Combat/View/RoleView.h"

#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/fx/named_messages.h"

namespace Marrowfen::Quillory {

void RoleView::SetPlayerView(PlayerView* view) {
    playerView = eng::Ref<PlayerView>(view);
}

// The strings must match the event names stored in the clips exactly; renaming a handler is
// harmless as long as its string stays.
void RoleView::RegisterAnimationEvents() {
    eng::RegisterNamedMessage("SkillDeploy", &RoleView::SkillDeploy);
    eng::RegisterNamedMessage("SkillHitSfx", &RoleView::SkillHitSfx);
    eng::RegisterNamedMessage("SkillCastSfx", &RoleView::SkillCastSfx);
    eng::RegisterNamedMessage("StartSkill", &RoleView::StartSkill);
    eng::RegisterNamedMessage("StopSkill", &RoleView::StopSkill);
    eng::RegisterNamedMessage("OnSkillShotOnce", &RoleView::OnSkillShotOnce);
    eng::RegisterNamedMessage("OnMakeCameraShake", &RoleView::OnMakeCameraShake);
    eng::RegisterNamedMessage("OnSkillCastEnd", &RoleView::OnSkillCastEnd);
    eng::RegisterNamedMessage("AE_StartRole03Skill", &RoleView::AE_StartRole03Skill);
    eng::RegisterNamedMessage("AE_EndRole03Skill", &RoleView::AE_EndRole03Skill);
}

void RoleView::SkillDeploy(const std::string&) {
    if (PlayerView* view = playerView.Get())
        view->SkillDeploy();
}

void RoleView::SkillHitSfx(const std::string&) {
    if (PlayerView* view = playerView.Get())
        view->SkillHitSfx();
}

void RoleView::SkillCastSfx(const std::string&) {
    if (PlayerView* view = playerView.Get())
        view->SkillCastSfx();
}

void RoleView::StartSkill(const std::string&) {
    if (PlayerView* view = playerView.Get())
        view->StartSkill();
}

void RoleView::StopSkill(const std::string&) {
    if (PlayerView* view = playerView.Get())
        view->StopSkill();
}

void RoleView::OnSkillShotOnce(const std::string&) {
    if (PlayerView* view = playerView.Get())
        view->OnSkillShotOnce();
}

// The one handler that passes its argument on. The text is parsed by the view, which ignores it if
// it is not a whole number.
void RoleView::OnMakeCameraShake(const std::string& arg) {
    if (PlayerView* view = playerView.Get())
        view->OnMakeCameraShake(arg);
}

// Goes straight to StopSkill, which is also all that the view's own OnSkillCastEnd does, so a
// change made there would not be reached from this event.
void RoleView::OnSkillCastEnd(const std::string&) {
    if (PlayerView* view = playerView.Get())
        view->StopSkill();
}

void RoleView::AE_StartRole03Skill(const std::string&) {}

void RoleView::AE_EndRole03Skill(const std::string&) {}

}  // namespace Marrowfen::Quillory
