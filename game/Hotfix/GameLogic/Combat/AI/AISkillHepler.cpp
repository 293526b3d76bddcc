/*
 * Drives an aim indicator through a small state machine. ShowIndicator enters Waiting, a delayed
 * task moves on to Showing, and OnFrame turns the aim root only in that state; HideIndicator
 * enters Casting, and a second delayed task ends in Cding. Both tasks take their token from the
 * shared source `cts`, so Break can stop a pending one, hide the root and return to None.
 * InitializeIndicator has to run first, since it supplies the fighter, the rest rotation and the
 * event listeners.
 */
#include "Hotfix/GameLogic/Combat/AI/AISkillHepler.h"

#include <cmath>

#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Other/GameConfig.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

namespace {

// Without a loaded config, the default member value of a fresh GameConfig is used, so the wait is
// defined either way.
float ShowDelay() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->ShowRole03SkillUIDelayTime : ::GameConfig{}.ShowRole03SkillUIDelayTime;
}

float LastTime() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->Role03SkillLastTime : ::GameConfig{}.Role03SkillLastTime;
}

// The local player's skill stick: the bots' role-03 aim turns with it, as the player's does.
glm::vec2 LocalSkillStick() {
    if (!CombatLogicSingleton::isInstanceAlive())
        return glm::vec2(0.f);
    const std::shared_ptr<PlayerInput>& input = CombatLogicSingleton::Instance().MPlayerInput;
    return input ? input->Player().SkillJoyStick().ReadVector2() : glm::vec2(0.f);
}

}  // namespace

void AISkillHepler::InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) {
    if (cts && !cts->IsDisposed())
        cts->Dispose();
    cts.emplace();
    GetTransform().SetLocalPosition(_offset);
    mSystem = system;
    // OnFrame puts this world rotation back each frame while showing, so a turning parent does not
    // turn the indicator with it.
    initialWorldRotation = GetTransform().Rotation();
    // A second initialisation must not register Break twice; OnDestroyed removes the listeners
    // under the same flag.
    if (!listening_) {
        auto& events = GameBase::EventCenter::Instance();
        events.AddListener<>(EventId::BreakRole03Skill, ENG_METHOD(this, &AISkillHepler::Break));
        events.AddListener<>(EventId::PrepareSettlement, ENG_METHOD(this, &AISkillHepler::Break));
        listening_ = true;
    }
}

void AISkillHepler::OnEnabled() {
    if (auto system = mSystem.lock(); system && system->MPlayerView() != nullptr)
        Break();
}

void AISkillHepler::OnDestroyed() {
    if (listening_) {
        auto& events = GameBase::EventCenter::Instance();
        events.RemoveListener<>(EventId::BreakRole03Skill, ENG_METHOD(this, &AISkillHepler::Break));
        events.RemoveListener<>(EventId::PrepareSettlement,
                                ENG_METHOD(this, &AISkillHepler::Break));
        listening_ = false;
    }
    if (cts && !cts->IsDisposed()) {
        cts->Cancel();
        cts->Dispose();
    }
}

// A cancelled source stays cancelled, so a fresh one is put in its place for the next show or
// cast.
void AISkillHepler::Break() {
    if (cts && !cts->IsDisposed()) {
        cts->Cancel();
        cts->Dispose();
    }
    cts.emplace();
    _mState = Role03SkillState::None;
    ShowRoot(false);
}

void AISkillHepler::ShowRoot(bool show) {
    if (eng::Transform* root = _AimRootRectTransform.Get())
        root->GetObject().SetActive(show);
}

void AISkillHepler::ShowIndicator() {
    if (!GetObject().ActiveInHierarchy())
        return;
    _mState = Role03SkillState::Waiting;
    if (!cts || cts->IsDisposed())
        cts.emplace();
    ShowAfterDelayAsync(cts->Token()).Forget();
}

eng::Task<> AISkillHepler::ShowAfterDelayAsync(eng::CancellationToken token) {
    // The component may be destroyed during the wait, so no member is touched after it until this
    // reference has been resolved again.
    const eng::Ref<AISkillHepler> self(this);
    co_await eng::Delay(ShowDelay(), token);
    AISkillHepler* helper = self.Get();
    if (helper == nullptr || token.IsCancellationRequested())
        co_return;
    helper->_mState = Role03SkillState::Showing;
    helper->ShowRoot(true);
}

void AISkillHepler::OnFrame() {
    if (_mState != Role03SkillState::Showing)
        return;
    GetTransform().SetRotation(initialWorldRotation);
    eng::Transform* root = _AimRootRectTransform.Get();
    const auto system = mSystem.lock();
    if (root == nullptr || !system)
        return;
    const glm::vec2 stick = LocalSkillStick();
    const float f = static_cast<float>(system->MFactor());
    // The 90 degrees make stick up the rest pose: with factor 1, stick (0, 1) gives 90 - 90 = 0,
    // and stick (1, 0) gives 0 - 90 = -90, a quarter turn clockwise.
    float angle = glm::degrees(std::atan2(stick.y * f, stick.x * f)) - 90.f;
    // A factor of -1 has already turned the angle by half a circle; this takes it back, so stick
    // (0, 1) gives -90 - 90 - 180 = -360, upright again.
    if (system->MFactor() == -1)
        angle -= 180.f;
    root->SetLocalRotation(glm::angleAxis(glm::radians(angle), glm::vec3(0.f, 0.f, 1.f)));
}

void AISkillHepler::HideIndicator() {
    if (!GetObject().ActiveInHierarchy())
        return;
    _mState = Role03SkillState::Casting;
    ShowRoot(false);
    const auto system = mSystem.lock();
    const float cd = system && system->SkillCfg() != nullptr ? system->SkillCfg()->Cd : 0.f;
    // The cooldown is announced as the cast starts, with 0 when the fighter or its skill row is
    // gone.
    GameBase::EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, cd);
    if (!cts || cts->IsDisposed())
        cts.emplace();
    CdAfterCastAsync(cts->Token()).Forget();
}

eng::Task<> AISkillHepler::CdAfterCastAsync(eng::CancellationToken token) {
    const eng::Ref<AISkillHepler> self(this);
    co_await eng::Delay(LastTime(), token);
    AISkillHepler* helper = self.Get();
    if (helper == nullptr || token.IsCancellationRequested())
        co_return;
    helper->_mState = Role03SkillState::Cding;
}

}  // namespace Marrowfen::Quillory
