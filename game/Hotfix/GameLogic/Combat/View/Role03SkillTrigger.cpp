/*
 * Drives a skill beam that paints on a timer and deals damage through trigger contacts. OnEnabled
 * resets the timer, SetCharacterSystem binds the fighter, and from then on OnFrame counts down to
 * each PaintTick. OnTriggerEnter deals the damage and leaves two things for the other methods: the
 * spot of the extra splash, read by PaintTick, and the canHideThisFrame flag, read by OnLateFrame.
 * That flag makes OnLateFrame switch the box off and start Rearm, which switches it on again after
 * a wait, so that targets still inside can be met anew.
 */
#include "Hotfix/GameLogic/Combat/View/Role03SkillTrigger.h"

#include <cmath>
#include <cstdint>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace Marrowfen::Quillory {

namespace {

// Read at each re-arm, so a changed setting applies from the next wait on. With no config loaded,
// the default written in the GameConfig type is used.
float RearmSeconds() {
    const auto& config = GameDataMgr::Instance().GameConfig;
    return config ? config->Role03SkillTriggerInvervalTime
                  : ::GameConfig{}.Role03SkillTriggerInvervalTime;
}

}  // namespace

void Role03SkillTrigger::SetCharacterSystem(std::shared_ptr<CharacterSystem> system) {
    mRole03SkillTriggerCharacterSystem = std::move(system);
    if (!mCollider)
        mCollider = eng::Ref<eng::BoxCollider>(GetObject().GetComponent<eng::BoxCollider>());
    if (eng::BoxCollider* box = mCollider.Get())
        box->SetEnabled(true);
    // The flag is raised by a show as well as by a hit, so the first late frame after a show turns
    // the box off and starts a re-arm wait even when nothing was touched.
    canHideThisFrame = true;
    destroyToken = DestroyToken();
    // Each show paints its extra splash only where this show hit something.
    AdditionPaintPos.reset();
}

void Role03SkillTrigger::OnEnabled() {
    if (!mCollider)
        mCollider = eng::Ref<eng::BoxCollider>(GetObject().GetComponent<eng::BoxCollider>());
    canHideThisFrame = true;
    if (eng::BoxCollider* box = mCollider.Get())
        box->SetEnabled(true);
    // A zero delay makes the first OnFrame paint at once instead of after a full interval.
    paintDelay = 0.f;
    // The owner is still the previous show's: the effect manager binds the new one after this.
    if (mRole03SkillTriggerCharacterSystem && mRole03SkillTriggerCharacterSystem->IsLocalPlayer)
        CombatEventDefine::ShowScreenSpeedEft::SendEventMessage(true);
    if (GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayCombatAudio("sniper_skill_laser", GetTransform().Position(), 1,
                                                1.f);
}

void Role03SkillTrigger::OnDisabled() {
    if (mRole03SkillTriggerCharacterSystem && mRole03SkillTriggerCharacterSystem->IsLocalPlayer)
        CombatEventDefine::ShowScreenSpeedEft::SendEventMessage(false);
}

// Drops the height, scales the rest to length 1 and takes the arc cosine of z, which gives 0 to
// 180 degrees away from +Z. The sign of x then picks the side. Forward (1, 0, 0) gives 90; forward
// (-1, 0, 0) gives 90, then -90, and ends as 270.
float Role03SkillTrigger::FacingBearing(glm::vec3 forward) {
    glm::vec3 flat(forward.x, 0.f, forward.z);
    const float sqr = glm::dot(flat, flat);
    // Compares the squared length, so a flat part of 0.01 or shorter counts as vertical. This also
    // keeps the division below away from zero.
    if (sqr <= 1e-4f)
        return 0.f;
    flat /= std::sqrt(sqr);
    // Rounding can leave z slightly above 1 or below -1, for which acos would return NaN.
    const float cosine = std::fmax(-1.f, std::fmin(1.f, flat.z));
    float angle = std::acos(cosine) * 57.29578f;
    if (flat.x < 0.f)
        angle = -angle;
    return angle < 0.f ? angle + 360.f : angle;
}

void Role03SkillTrigger::OnFrame() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    paintDelay -= static_cast<float>(engine->Clock().DeltaTime());
    if (paintDelay <= 0.f) {
        // The delay is set anew rather than added to, so a long frame is not made up for: 0.2 s in
        // one frame gives one tick, not four.
        paintDelay = kPaintInterval;
        PaintTick();
    }
}

void Role03SkillTrigger::PaintTick() {
    const std::shared_ptr<CharacterSystem>& owner = mRole03SkillTriggerCharacterSystem;
    PlayerView* view = owner ? owner->MPlayerView() : nullptr;
    if (view == nullptr)
        return;
    const glm::vec3 position = view->GetTransform().Position();
    const float angle = FacingBearing(view->GetTransform().Forward());
    // Sent ahead of the match check, so the local player's camera shakes even when no match
    // instance is alive.
    if (owner->IsLocalPlayer)
        CombatEventDefine::FireCameraShake::SendEventMessage(kShake);
    if (!CombatLogicSingleton::isInstanceAlive())
        return;
    CombatLogicSingleton& match = CombatLogicSingleton::Instance();
    match.SetOtherRoleAtkParams(owner->MId, owner->MCamp, position, angle, kReach, 0, 0);
    // Once a contact has set the spot, the splash is repeated at every tick until
    // SetCharacterSystem clears it. Only x and z come from the contact; the height is fixed.
    if (AdditionPaintPos)
        match.AdditionPaint(owner->MId, 1,
                            glm::vec3(AdditionPaintPos->x, kSplashHeight, AdditionPaintPos->z),
                            angle, kSplashRadius);
}

void Role03SkillTrigger::OnLateFrame() {
    if (!canHideThisFrame)
        return;
    // Cleared before the wait starts, so one raise of the flag starts one Rearm. Contacts that
    // arrived before this call have all dealt their damage, because the box is turned off here and
    // not in OnTriggerEnter.
    canHideThisFrame = false;
    if (eng::BoxCollider* box = mCollider.Get())
        box->SetEnabled(false);
    Rearm().Forget();
}

eng::Task<> Role03SkillTrigger::Rearm() {
    // The token and the box reference are copied before the wait because the component may be
    // destroyed during it. After co_await only these locals may be used, no members.
    const eng::CancellationToken token = destroyToken;
    const eng::Ref<eng::BoxCollider> box = mCollider;
    co_await eng::Delay(RearmSeconds(), eng::DelayKind::Scaled, token);
    if (token.IsCancellationRequested())
        co_return;
    if (eng::BoxCollider* collider = box.Get())
        collider->SetEnabled(true);
}

void Role03SkillTrigger::OnTriggerEnter(eng::Collider& other) {
    const std::shared_ptr<CharacterSystem>& owner = mRole03SkillTriggerCharacterSystem;
    if (!owner)
        return;
    const cfg::Ferrowick::Skill* skill = owner->SkillCfg();
    // The multiplier counts in ten-thousandths and the fraction is dropped: 12500 with an attack
    // of 30 gives 37.5, so 37. Widening to 64 bits comes first because a product such as 30000 *
    // 100000 does not fit in 32 bits. Without a skill row the hit still counts, with damage 0.
    const int damage = skill != nullptr
                           ? static_cast<int>(static_cast<std::int64_t>(skill->Damagemultipler) *
                                              owner->MAttribute.Atk / 10000)
                           : 0;
    eng::GameObject& object = other.GetObject();
    if (const PlayerView* view = object.GetComponent<PlayerView>()) {
        const std::shared_ptr<CharacterSystem>& victim = view->MCharacterSystem();
        // The camp test also excludes the owner, whose own body may touch the beam.
        if (victim && victim->MCamp != owner->MCamp) {
            if (CombatLogicSingleton::isInstanceAlive())
                CombatLogicSingleton::Instance().MakeDamage(owner->MId, victim->MId, damage);
            EffectManager::Instance()
                .ShowEffectAtPositionAsync("bomb001", owner->MCamp, view->GetTransform().Position(),
                                           glm::vec3(1.f))
                .Forget();
            canHideThisFrame = true;
            // A hit on a fighter puts the splash at the owner's position, while a hit on a box
            // puts it at the box. The latest contact replaces the earlier spot.
            if (PlayerView* ownerView = owner->MPlayerView())
                AdditionPaintPos = ownerView->GetTransform().Position();
        }
    }
    if (CombatBox* box = object.GetComponent<CombatBox>()) {
        hitedBox = eng::Ref<CombatBox>(box);
        canHideThisFrame = true;
        box->OnDamage(damage);
        AdditionPaintPos = box->GetTransform().Position();
    }
}

}  // namespace Marrowfen::Quillory
