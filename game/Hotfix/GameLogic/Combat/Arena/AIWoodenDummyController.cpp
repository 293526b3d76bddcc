/*
 * Controls a fighter that gives no input, so what remains is placing its body.
 * InitializeInputController picks up the transform and navigation agent from the fighter's view,
 * DisableController halts the agent and puts the body at its birth pose, and EnableController
 * brings the agent back. The kept references are resolved anew in each call, and a part that is
 * missing is skipped.
 */
#include "Hotfix/GameLogic/Combat/Arena/AIWoodenDummyController.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAICharacter.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"

namespace Marrowfen::Quillory {

void AIWoodenDummyController::SetAIInfo(int aiId) {
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    // Missing tables and an unknown id both end in a null row, and so in the same error.
    mAICharacter = tables != nullptr ? tables->TbAICharacter().GetOrDefault(aiId) : nullptr;
    if (mAICharacter == nullptr)
        eng::LogError(
            fmt::format("---AIInputController---mAICharacter is null----withId{0}----", aiId));
}

void AIWoodenDummyController::InitializeInputController(
    const std::shared_ptr<CharacterSystem>& system) {
    mCharacterSystem = system;
    // Without a system or view the references stay empty, and the later enable and disable calls
    // do nothing.
    PlayerView* view = system ? system->MPlayerView() : nullptr;
    mTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    const cfg::Ferrowick::Role* role = system ? system->RoleCfg() : nullptr;
    // The helper fires only on a bot's shot input, which a dummy never gives.
    if (view != nullptr && role != nullptr &&
        role->NormalAtkType == cfg::Ferrowick::NormalAtkType::ReleaseLaunch) {
        auto& helper = view->GetObject().AddComponent<AIShotHelper>();
        helper.InitializeHelper(system);
    }
    mNavMeshAgent = eng::Ref<eng::NavAgent>(
        view != nullptr ? view->GetObject().GetComponent<eng::NavAgent>() : nullptr);
}

void AIWoodenDummyController::DisableController(glm::vec3 bornPosition, glm::quat bornRotation) {
    // The agent is stopped and switched off before the transform is set, so it is no longer
    // steering when the body is placed. An agent that is already off is left alone, but the body
    // still moves.
    if (eng::NavAgent* agent = mNavMeshAgent.Get();
        agent != nullptr && agent->IsActiveAndEnabled()) {
        agent->SetStopped(true);
        agent->ResetPath();
        agent->SetVelocity(glm::vec3(0.f));
        agent->SetEnabled(false);
    }
    if (eng::Transform* transform = mTransform.Get()) {
        transform->SetPosition(bornPosition);
        transform->SetRotation(bornRotation);
    }
}

void AIWoodenDummyController::EnableController() {
    if (eng::NavAgent* agent = mNavMeshAgent.Get()) {
        // Switching off first gives the agent a real off-to-on change even when it was still
        // enabled.
        agent->SetEnabled(false);
        agent->SetEnabled(true);
    }
}

}  // namespace Marrowfen::Quillory
