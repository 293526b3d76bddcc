/*
 * Carries the fighter forward in a straight dash. Init must have supplied the fighter and the
 * skill row before Activate, which fixes the end point, freezes the fighter's own movement and
 * input and starts DashLoop. The loop moves the fighter each frame, pushes fighters of other camps
 * along through PushTest and paints the trail; EndDash then gives control back and deals the
 * closing damage. isDashing keeps a second dash from starting, and mBepusehdCharacters remembers
 * whose input has to be released at the end.
 */
#include "Hotfix/GameLogic/Combat/Skill/DashSkill.h"

#include <cmath>

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/PaintTypes.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

namespace {

// Kept between the end point and a wall so the fighter does not stop inside it.
constexpr float kWallGap = 0.3f;
constexpr float kSampleRadius = 1.f;
constexpr int kEndShake = 8;

// Near-zero vectors give zero instead of a division by almost nothing; ValidEnd tests for that
// result before its ray cast.
glm::vec3 Normalized(glm::vec3 v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.f);
}

}  // namespace

void DashSkill::OnWake() {
    playerController =
        eng::Ref<eng::CharacterMover>(GetObject().GetComponent<eng::CharacterMover>());
    selfAgent = eng::Ref<eng::NavAgent>(GetObject().GetComponent<eng::NavAgent>());
    obstacleLayers = 1u << StaticValue::LAYER_MOVEBLOCK;
    pushableLayers = (1u << 7) | (1u << 8) | (1u << 27);
}

void DashSkill::Init(const std::shared_ptr<CharacterSystem>& system,
                     const cfg::Ferrowick::Skill* config) {
    BaseSkill::Init(system, config);
    mBepusehdCharacters.clear();
    // Defaults go in first, since a missing or short row leaves the later values untouched: with 5
    // floats the distance, speed and interval come from the row and both radii stay 0.
    mDashDistance = kDefaultDistance;
    mDashSpeed = kDefaultSpeed;
    mDashCheckRadius = 0.f;
    mPaintInterval = 0.f;
    mPaintRadius = 0.f;
    const std::vector<float> none;
    const std::vector<float>& floats = config != nullptr ? config->FloatParamAry : none;
    const int row = config != nullptr ? config->Id : 0;
    if (floats.size() < 7)
        eng::LogError(fmt::format("DashSkill: skill row {} has {} of the 7 floats a dash reads",
                                  row, floats.size()));
    if (floats.size() > 2)
        mDashDistance = floats[2];
    if (floats.size() > 3) {
        mDashSpeed = floats[3];
        // The speed divides the dash length in Activate, so 0 must not get through; the negated
        // test also catches NaN.
        if (!(mDashSpeed > 0.f)) {
            eng::LogError(fmt::format("DashSkill: skill row {} has a dash speed of {}, using {}",
                                      row, mDashSpeed, kDefaultSpeed));
            mDashSpeed = kDefaultSpeed;
        }
    }
    if (floats.size() > 4)
        mPaintInterval = floats[4];
    if (floats.size() > 5)
        mPaintRadius = floats[5];
    if (floats.size() > 6)
        mDashCheckRadius = floats[6];
    // A missing interval was already reported above, so this covers only one that is present but
    // not positive; it is kept, and DashLoop then paints on each frame.
    if (floats.size() > 4 && !(mPaintInterval > 0.f))
        eng::LogError(fmt::format(
            "DashSkill: skill row {} has a trail interval of {}: one splash a frame at most", row,
            mPaintInterval));
    if (system)
        mPaintColor = GameDataMgr::Instance().GetCampColor(system->MId);
}

// Also sets dashDirection, towards the wanted point and not the corrected one. With a wall 4 units
// ahead of a 6 unit dash the ray hits at 4 and the end becomes 3.7, which is then moved to a
// walkable point if the navigation finds one within 1 unit.
glm::vec3 DashSkill::ValidEnd(glm::vec3 origin, glm::vec3 wanted) {
    dashDirection = Normalized(wanted - origin);
    glm::vec3 end = wanted;
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return end;
    const float distance = glm::length(wanted - origin);
    if (glm::dot(dashDirection, dashDirection) > 0.f)
        if (auto hit = engine->Physics().Raycast(origin, dashDirection, distance, obstacleLayers,
                                                 eng::TriggerQuery::Ignore))
            end = hit->point - kWallGap * dashDirection;
    const eng::NavSampleHit sample = engine->Navigation().SamplePosition(end, kSampleRadius);
    if (sample.hit)
        end = sample.position;
    return end;
}

// The dash writes the position itself, so whichever component normally moves the fighter is held
// off; the agent is used only without a mover, and RestoreOwnMovement makes the same choice.
void DashSkill::StopOwnMovement() {
    if (eng::CharacterMover* mover = playerController.Get())
        mover->SetEnabled(false);
    else if (eng::NavAgent* agent = selfAgent.Get())
        agent->SetStopped(true);
}

void DashSkill::RestoreOwnMovement() {
    if (eng::CharacterMover* mover = playerController.Get()) {
        mover->SetEnabled(true);
    } else if (eng::NavAgent* agent = selfAgent.Get()) {
        // The agent takes up the walk where the dash left the fighter.
        agent->Warp(GetTransform().Position());
        agent->SetStopped(false);
    }
}

void DashSkill::Activate() {
    if (isDashing || !mSystem)
        return;
    isDashing = true;
    eng::Transform& transform = GetTransform();
    dashStartPos = transform.Position();
    const glm::vec3 forward = transform.Forward();
    dashEndPos = ValidEnd(dashStartPos, dashStartPos + forward * mDashDistance);
    // 3.7 units at a speed of 10 take 0.37 seconds; a length of 0 skips the loop body and goes
    // straight to the end.
    mDashDuration = glm::length(dashEndPos - dashStartPos) / mDashSpeed;
    StopOwnMovement();
    if (IInputController* input = mSystem->MInputController())
        input->Pause(true);
    mBepusehdCharacters.clear();

    // Turns the heading into a clockwise angle from +Z, from 0 up to 360. With a factor of 1, +Z
    // gives atan2 90, theta 0 and angle 0; +X gives theta -90 and angle 90; -X gives theta 90 and
    // angle 270.
    glm::vec2 flat(forward.x, forward.z);
    const float flatLength = glm::length(flat);
    flat = flatLength > 1e-5f ? flat / flatLength : glm::vec2(0.f);
    flat *= static_cast<float>(mSystem->MFactor());
    const float theta = std::atan2(flat.y, flat.x) * 57.29578f - 90.f;
    mShotAngle = theta > 0.f ? 360.f - theta : -theta;

    TrailSplashes = 0;
    DashLoop().Forget();

    const cfg::Ferrowick::Role* role = mSystem->RoleCfg();
    const bool local = mSystem->IsLocalPlayer;
    if (role != nullptr && GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayCombatAudio(role->SkillSfx, dashStartPos, local ? 1 : 0,
                                                local ? 1.f : 0.3f);
    if (role != nullptr)
        EffectManager::Instance()
            .ShowPlayerEffectAsync(role->SkillEft, mSystem->MPlayerView(), 1.f)
            .Forget();
}

eng::Task<> DashSkill::DashLoop() {
    const eng::CancellationToken token = DestroyToken();
    const eng::Ref<eng::GameObject> object(&GetObject());
    float elapsed = 0.f;
    float paintClock = 0.f;
    while (elapsed < mDashDuration && isDashing) {
        if (object.Get() == nullptr || token.IsCancellationRequested())
            co_return;
        const float dt = static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
        eng::Transform& transform = GetTransform();
        const glm::vec3 from = transform.Position();
        const glm::vec3 step = dashDirection * mDashSpeed * dt;
        transform.SetPosition(from + step);
        // The capsule spans the whole step, so a fighter between two frame positions is not jumped
        // over.
        PushTest(from, from + step, step);
        paintClock += dt;
        if (mPaintInterval > 0.f) {
            if (paintClock >= mPaintInterval) {
                // Subtracting keeps the remainder: at an interval of 0.05 and frames of 0.03 the
                // clock reaches 0.06, paints and goes on from 0.01.
                paintClock -= mPaintInterval;
                PaintTrail();
            }
        } else {
            PaintTrail();
        }
        elapsed += dt;
        co_await eng::NextFrame(token);
    }
    if (object.Get() == nullptr || token.IsCancellationRequested())
        co_return;
    // The last step can overshoot: 0.37 seconds in frames of 0.1 takes four steps and covers 4
    // units at speed 10, so the fighter is set back to the exact end at 3.7.
    GetTransform().SetPosition(dashEndPos);
    EndDash();
}

void DashSkill::PushTest(glm::vec3 from, glm::vec3 to, glm::vec3 offset) {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr || !CombatLogicSingleton::isInstanceAlive() || !mSystem)
        return;
    CombatLogicSingleton& match = CombatLogicSingleton::Instance();
    for (eng::Collider* collider : engine->Physics().OverlapCapsule(
             from, to, mDashCheckRadius, pushableLayers, eng::TriggerQuery::Ignore)) {
        if (collider == nullptr || &collider->GetObject() == &GetObject())
            continue;
        std::shared_ptr<CharacterSystem> other =
            match.GetCharacterSystemByColliderId(collider->Id());
        // Colliders that belong to no fighter and those of the same camp are left alone.
        if (!other || other->MCamp == mSystem->MCamp)
            continue;
        // Input is paused only on first contact, which pairs with the single release in EndDash;
        // the push itself is repeated each frame the capsule touches the fighter.
        bool known = false;
        for (const auto& pushed : mBepusehdCharacters)
            known = known || pushed == other;
        if (!known) {
            mBepusehdCharacters.push_back(other);
            if (IInputController* input = other->MInputController())
                input->Pause(true);
        }
        if (PlayerView* view = other->MPlayerView())
            view->GetTransform().SetPosition(view->GetTransform().Position() + offset);
    }
}

void DashSkill::PaintTrail() {
    ++TrailSplashes;
    const auto& config = GameDataMgr::Instance().GameConfig;
    PaintParams p;
    p.PaintId = 1;
    p.Position = GetTransform().Position();
    p.ShapeIndex = 0;
    p.BrushIndex = ProfileServices::RandomRange(0, 16);
    p.RotationAngle = mShotAngle;
    p.Ratio = 1.f;
    p.Length = 1.f;
    p.Width = 1.f;
    p.Radius = mPaintRadius;
    p.Hardness = config ? config->PaintHardness : 1.f;
    p.Strength = config ? config->PaintStrength : 1.f;
    p.PaintColor = mPaintColor;
    if (PaintManager::isInstanceAlive())
        PaintManager::Instance().UniversalPaint(p);
}

// Pushed fighters are released and movement restored ahead of the mSystem check, so both happen
// without a caster. DashLoop has set the final position by then, which is where the agent is
// warped to.
void DashSkill::EndDash() {
    isDashing = false;
    for (const auto& pushed : mBepusehdCharacters)
        if (IInputController* input = pushed->MInputController())
            input->Pause(false);
    mBepusehdCharacters.clear();
    RestoreOwnMovement();
    if (!mSystem)
        return;
    if (IInputController* input = mSystem->MInputController())
        input->Pause(false);
    const eng::Transform& transform = GetTransform();
    const bool local = mSystem->IsLocalPlayer;
    const cfg::Ferrowick::Role* role = mSystem->RoleCfg();
    if (GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayCombatAudio("shotgunskill", transform.Position(), local ? 1 : 0,
                                                local ? 1.f : 0.3f);
    if (role != nullptr)
        EffectManager::Instance()
            .ShowPlayerEffectAsync(role->ShotEft, mSystem->MPlayerView(), 1.f)
            .Forget();
    if (CombatLogicSingleton::isInstanceAlive()) {
        CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        // MakeFanDamage is passed only the id and the skill row, so the point one unit ahead and
        // the angle worked out in Activate are handed over first.
        match.SetOtherRoleAtkParams(mSystem->MId, mSystem->MCamp,
                                    transform.Position() + transform.Forward(), mShotAngle,
                                    role != nullptr ? role->PaintShapeParam1 : 0.f, 0, 0);
        match.MakeFanDamage(mSystem->MId, mConfig);
    }
    if (local)
        CombatEventDefine::FireCameraShake::SendEventMessage(kEndShake);
}

}  // namespace Marrowfen::Quillory
