/*
 * Runs a pickup from placement to the moment a fighter has it. Initialisation and every broken-off
 * flight leave the collider off and start the same delayed task that turns it on again. From there
 * either a trigger contact or a finished flight takes the pickup, and both paths set the state,
 * grant the buffs and then tell the match controller, in that order. The picked and flying flags
 * gate each path so that one placement is not granted twice.
 */
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"

#include <algorithm>
#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace Marrowfen::Quillory {

namespace {

constexpr std::size_t kPickupFloats = 5;

}  // namespace

const std::string& CombatDropItem::PrefabName() const {
    static const std::string kNone;
    return mConfig != nullptr ? mConfig->PrefabName : kNone;
}

void CombatDropItem::SetCollider(bool enabled) {
    if (eng::Collider* collider = GetObject().GetComponent<eng::Collider>())
        collider->SetEnabled(enabled);
}

// The flags change together here, so MIsPicked cannot drift from the two it is derived from.
void CombatDropItem::SetState(bool picked, bool flying) {
    mIsPicked = picked;
    isFlying = flying;
    MIsPicked = picked || flying;
}

void CombatDropItem::InitializeDropItem(const cfg::Ferrowick::CombatItem* inConfog) {
    const GameDataMgr& data = GameDataMgr::Instance();
    const cfg::Ferrowick::GameConfig* row =
        data.ConfigTables ? data.ConfigTables->TbGameConfig().GetOrDefault(kPickupConfigId)
                          : nullptr;
    // A missing or shorter row leaves pickForbidTime as it was, which on a reused pickup is the
    // earlier value.
    if (row != nullptr && row->FloatParams.size() >= kPickupFloats)
        pickForbidTime = row->FloatParams[4];
    SetCollider(false);
    mConfig = inConfog;
    PickerId = 0;
    SetState(false, false);
    GetTransform().SetLocalScale(glm::vec3(1.f));
    EnableCoiiliderAsync().Forget();
}

eng::Task<> CombatDropItem::EnableCoiiliderAsync() {
    const eng::CancellationToken token = DestroyToken();
    // A cancelled wait ends the task quietly and leaves the collider off.
    co_await eng::Delay(pickForbidTime, eng::DelayKind::Scaled, token);
    SetCollider(true);
}

void CombatDropItem::FlyToCharacter(const std::shared_ptr<CharacterSystem>& inTargetPlayer,
                                    float inFlyTime, float inScale) {
    // A taken pickup waits for its pool; flying it again would grant its buffs twice.
    if (mIsPicked || !inTargetPlayer)
        return;
    PlayerView* view = inTargetPlayer->MPlayerView();
    mCharacterSystem = inTargetPlayer;
    // A fighter without a view gives an empty target; the next OnFrame then breaks the flight off.
    MTargetTransform = eng::Ref<eng::Transform>(view != nullptr ? &view->GetTransform() : nullptr);
    flyCurTime = 0.f;
    flyMaxTime = inFlyTime;
    eng::Transform& self = GetTransform();
    flyStartPos = self.Position();
    flyStartScale = self.LocalScale();
    flyEndScale = glm::vec3(1.f) * inScale;
    startY = flyStartPos.y;
    SetState(false, true);
    SetCollider(false);
}

// The fighter is named as the source of its own buffs. The grant is counted even when there is no
// row and so no buff to attach.
void CombatDropItem::GiveBuffs(CharacterSystem& fighter) {
    PickerId = fighter.MId;
    ++mBuffGrants;
    if (mConfig != nullptr)
        for (std::int32_t buff : mConfig->Properties)
            fighter.AttachBuff(fighter.MId, buff);
}

void CombatDropItem::OnFrame() {
    if (!isFlying)
        return;
    const eng::PartScope part(MatchParts::Pickups);
    const float dt = static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    flyCurTime += dt;
    eng::Transform& self = GetTransform();
    std::shared_ptr<CharacterSystem> target = mCharacterSystem.lock();
    eng::Transform* targetTransform = MTargetTransform.Get();
    if (targetTransform != nullptr && target) {
        // A flight of no length has arrived.
        const float t = flyMaxTime > 0.f ? std::clamp(flyCurTime / flyMaxTime, 0.f, 1.f) : 1.f;
        // The end point is read anew each frame, so the flight follows a moving fighter. With 0.25
        // s of a 0.5 s flight gone, t is 0.5 and the pickup lies halfway between its start and
        // where the fighter is now.
        self.SetPosition(flyStartPos + t * (targetTransform->Position() - flyStartPos));
        self.SetLocalScale(flyStartScale + t * (flyEndScale - flyStartScale));
    } else {
        // With the target gone the pickup stays where the flight had brought it, at its current
        // scale, and the forbid time runs again.
        SetState(false, false);
        EnableCoiiliderAsync().Forget();
        return;
    }
    if (target->IsDead()) {
        // A dead target sends the pickup back to its starting place and scale, unlike a vanished
        // one.
        self.SetPosition(glm::vec3(flyStartPos.x, startY, flyStartPos.z));
        self.SetLocalScale(flyStartScale);
        SetState(false, false);
        EnableCoiiliderAsync().Forget();
        return;
    }
    if (flyCurTime >= flyMaxTime) {
        // Marked as taken before the calls below, so whatever they trigger already finds the
        // pickup unavailable.
        SetState(true, false);
        GiveBuffs(*target);
        if (CombatLogicSingleton::isInstanceAlive())
            CombatLogicSingleton::Instance().OnDropItemPicked(this);
    }
}

void CombatDropItem::OnTriggerEnter(eng::Collider& other) {
    if (mConfig == nullptr || mIsPicked || isFlying)
        return;
    const eng::PartScope part(MatchParts::Pickups);
    PlayerView* view = other.GetObject().GetComponent<PlayerView>();
    if (view == nullptr)
        return;
    std::shared_ptr<CharacterSystem> fighter = view->mCharacterSystem;
    if (!fighter || fighter->IsDead())
        return;
    // The collider stays on here; the picked flag is what turns later contacts away.
    SetState(true, false);
    GiveBuffs(*fighter);
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance().OnDropItemPicked(this);
}

}  // namespace Marrowfen::Quillory
