/*
 * Runs one frame of the bot in a fixed order: cooldown, state, walk target, aim, pursuit, then
 * skill and dive, with one frame time for all the steps.
 */
#include "Hotfix/GameLogic/Combat/AI/AIInputController.h"

#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"

namespace Marrowfen::Quillory {

namespace {
constexpr float kOpenPatrolRadius = 1000.f;
}  // namespace

void AIInputController::OnFrame() {
    if (isDiabled)
        return;
    // Without a personality the bot stays passive.
    if (mAICharacter == nullptr || Self() == nullptr)
        return;
    const eng::PartScope part(MatchParts::Bots);
    const float dt = FrameDelta();
    curSkillCd -= dt;
    ReevaluateState(dt);
    glm::vec3 centre(0.f);
    // Outside Brawl, or with no poison circle, the walk area stays 1000 around the origin;
    // otherwise it follows the circle's current inner radius.
    float radius = kOpenPatrolRadius;
    if (mCurPlayType == GamePlayStateType::Brawl)
        if (PoisonCircle* circle = PoisonCircle::Instance()) {
            centre = circle->MyPosition();
            radius = circle->MCurInnerRadius;
        }
    UpdateMoveTarget(dt, centre, radius);
    bool chose = false;
    if (!ChooseTarget(dt, chose) && chose)
        AimAlongWalk(false);
    UpdatePursuit(dt);
    UpdateSkillAndDive(dt);
}

}  // namespace Marrowfen::Quillory
