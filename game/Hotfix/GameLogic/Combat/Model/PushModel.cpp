/*
 * Drives the fighter's agent to a mesh point ahead of it, started by a buff. InternalStart picks
 * the point from the skill's range, saves the agent's settings and overrides them; InternalUpdate
 * waits for arrival, and InternalEnd puts the settings back. hasSaved_ links the three: it is true
 * only after a takeover, so a start that found no point finishes at the next running update and
 * restores nothing.
 */
#include "Hotfix/GameLogic/Combat/Model/PushModel.h"

#include "Hotfix/GameLogic/Combat/Model/AgentWalk.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"

namespace Marrowfen::Quillory {

namespace {
constexpr float kPushStoppingDistance = 0.5f;
// The point ahead is searched within this distance of the mesh (m), stepping back by kStep.
constexpr float kSearchDistance = 1.f;
constexpr float kStep = 0.5f;
constexpr std::size_t kAccelerationEntry = 4;
constexpr std::size_t kSpeedEntry = 5;
}  // namespace

PushModel::PushModel(std::weak_ptr<CharacterSystem> system) : BaseCombatModel(std::move(system)) {
    mType = EModelType::Push;
    mBlend = EBlendType::Container;
    mPriority = 3;
    mState = EModelState::None;
}

void PushModel::InternalStart() {
    mState = EModelState::Running;
    // Cleared first, so that each early return below leaves it false and the push ends by itself.
    hasSaved_ = false;
    std::shared_ptr<CharacterSystem> system = System();
    if (!system)
        return;
    PlayerView* view = system->MPlayerView();
    eng::NavAgent* agent = FighterAgent(*system);
    const cfg::Ferrowick::Skill* skill = system->SkillCfg();
    eng::Engine* engine = eng::Engine::Current();
    if (view == nullptr || agent == nullptr || skill == nullptr || engine == nullptr)
        return;
    const glm::vec3 origin = view->GetTransform().Position();
    const glm::vec3 forward = view->GetTransform().Forward();
    eng::NavSampleHit found;
    // Tries the farthest point first and steps back until one lies near the mesh: a Param1 of 2
    // tries 2, 1.5, 1 and 0.5 m. A Param1 of 0 tries none.
    for (float distance = static_cast<float>(skill->Param1); distance >= kStep; distance -= kStep) {
        found = engine->Navigation().SamplePosition(origin + forward * distance, kSearchDistance);
        if (found.hit)
            break;
    }
    if (!found.hit)
        return;
    // Read before the setters below change them; the values must follow the field order of
    // SavedAgent.
    saved_ = {agent->StoppingDistance(), agent->Speed(), agent->Acceleration(),
              agent->AutoBraking()};
    hasSaved_ = true;
    agent->SetEnabled(true);
    agent->SetStoppingDistance(kPushStoppingDistance);
    // A size above 5 covers both entries, 4 and 5. A shorter array leaves the agent's own speed
    // and acceleration.
    if (skill->FloatParamAry.size() > kSpeedEntry) {
        agent->SetAcceleration(skill->FloatParamAry[kAccelerationEntry]);
        agent->SetSpeed(skill->FloatParamAry[kSpeedEntry]);
    }
    agent->SetAutoBraking(true);
    agent->SetDestination(found.position);
}

EModelStateChangeType PushModel::InternalUpdate(float /*tick*/) {
    std::shared_ptr<CharacterSystem> system = System();
    if (!system)
        return EModelStateChangeType::None;
    // The buff only starts the push; losing it midway does not end it.
    if (mState == EModelState::None || mState == EModelState::Disable)
        return system->HasBuff(kPushBuffId) ? EModelStateChangeType::Start
                                            : EModelStateChangeType::None;
    if (mState != EModelState::Running)
        return EModelStateChangeType::None;
    eng::NavAgent* agent = FighterAgent(*system);
    if (!hasSaved_ || agent == nullptr || AgentArrived(*agent)) {
        if (agent != nullptr)
            agent->SetStopped(true);
        return EModelStateChangeType::Finish;
    }
    return EModelStateChangeType::None;
}

void PushModel::InternalEnd() {
    mState = EModelState::Disable;
    std::shared_ptr<CharacterSystem> system = System();
    if (!system)
        return;
    eng::NavAgent* agent = FighterAgent(*system);
    if (agent == nullptr)
        return;
    // Without a takeover saved_ may still hold the settings of an earlier push, or just its
    // defaults, so it must not be applied.
    if (hasSaved_) {
        agent->SetStoppingDistance(saved_.stoppingDistance);
        agent->SetSpeed(saved_.speed);
        agent->SetAcceleration(saved_.acceleration);
        agent->SetAutoBraking(saved_.autoBraking);
        hasSaved_ = false;
    }
    // The local player's agent goes back to the disabled state MoveModel gave it; a bot needs its
    // own for walking.
    if (system->IsLocalPlayer)
        agent->SetEnabled(false);
}

}  // namespace Marrowfen::Quillory
