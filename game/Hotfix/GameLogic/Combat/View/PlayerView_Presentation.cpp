// The fighter's hit flash and shake, the body's shrink and regrow around a dive, the hiding at
// death and the return at revival.
#include <algorithm>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Other/GameConfig.h"
#include "engine/core/engine.h"
#include "engine/paint/material.h"
#include "engine/physics/character_mover.h"

namespace Marrowfen::Quillory {

namespace {

constexpr const char* kFlashKeyword = "HIT_FLASH";
constexpr int kHitEffectRow = 101;
constexpr std::size_t kHitEffectFloats = 8;
// This value and the next hold when the tuning row is missing or too short.
constexpr float kDefaultFlashIntensity = 0.9f;
constexpr float kDefaultFlashSmooth = 0.9f;
constexpr double kRepositionAfterDeath = 4.9;
constexpr int kDefaultScaleTimes = 10;

float FrameDelta() {
    return static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
}

void SetActive(eng::GameObject* object, bool active) {
    if (object != nullptr)
        object->SetActive(active);
}

void EnableMover(eng::GameObject& object, bool enabled) {
    if (auto* mover = object.GetComponent<eng::CharacterMover>())
        mover->SetEnabled(enabled);
}

}  // namespace

void PlayerView::InitHitEffect(eng::Transform* body) {
    float intensity = kDefaultFlashIntensity;
    float smooth = kDefaultFlashSmooth;
    const GameDataMgr& data = GameDataMgr::Instance();
    const cfg::Ferrowick::GameConfig* row =
        data.ConfigTables ? data.ConfigTables->TbGameConfig().GetOrDefault(kHitEffectRow) : nullptr;
    // The values are read by position, so a row with fewer than eight is ignored as a whole and
    // the defaults stay. Values after the eighth are not read.
    if (row != nullptr && row->FloatParams.size() >= kHitEffectFloats) {
        const std::vector<float>& f = row->FloatParams;
        intensity = f[0];
        smooth = f[1];
        flashDuration = f[2];
        flashInterval = f[3];
        shakeDuration = f[4];
        shakeInterval = f[5];
        shakeRange = f[6];
        rotateRange = f[7];
    }
    static const int intensityId = eng::PropertyId("_FlashIntensity");
    static const int smoothId = eng::PropertyId("_FlashSmooth");
    characterRenderers.clear();
    for (const auto& go : viewGoes) {
        eng::MeshRenderer* renderer =
            go.Get() != nullptr ? go.Get()->GetComponent<eng::MeshRenderer>() : nullptr;
        // A null is stored too, which keeps this list in step with viewGoes; SetFlashKeyword skips
        // it.
        characterRenderers.emplace_back(renderer);
        if (renderer == nullptr)
            continue;
        for (eng::Material* material : renderer->GetMaterials()) {
            material->SetFloat(intensityId, intensity);
            material->SetFloat(smoothId, smooth);
        }
    }
    if (body != nullptr) {
        // The rest position and rotation are found by the bone's index in UpdateHitEffect, so
        // these three lists must keep the same length.
        shakeBones.assign(1, eng::Ref<eng::Transform>(body));
        _originalBonePositions.assign(1, body->LocalPosition());
        _originalBoneRotations.assign(1, body->LocalRotation());
    }
}

void PlayerView::SetFlashKeyword(bool on) {
    for (const auto& ref : characterRenderers) {
        eng::MeshRenderer* renderer = ref.Get();
        if (renderer == nullptr)
            continue;
        for (eng::Material* material : renderer->GetMaterials()) {
            if (on)
                material->EnableKeyword(kFlashKeyword);
            else
                material->DisableKeyword(kFlashKeyword);
        }
    }
}

void PlayerView::StartFlash() {
    if (_flashTimer > 0.f)
        return;
    inFlashInterval = false;
    // By default the timer starts at 0.2 + 0.5 = 0.7 s. UpdateHitEffect ends the flash once 0.5 s
    // are left, and hits during that remainder start no new one.
    _flashTimer = flashDuration + flashInterval;
    SetFlashKeyword(true);
}

void PlayerView::StartShake() {
    if (_shakeTimer > 0.f)
        return;
    // Cleared so that UpdateHitEffect puts the rest pose back at the end of this shake too.
    inShakeInterval = false;
    _shakeTimer = shakeDuration + shakeInterval;
}

void PlayerView::OnHit() {
    StartFlash();
    StartShake();
}

void PlayerView::UpdateHitEffect() {
    const float dt = FrameDelta();
    if (_flashTimer > 0.f)
        _flashTimer -= dt;
    // The flag makes the switch-off happen once per cycle instead of on each frame of the
    // interval. With the default interval a fresh view passes here on its first frame as well, its
    // timer being 0.
    if (!inFlashInterval && _flashTimer <= flashInterval) {
        inFlashInterval = true;
        SetFlashKeyword(false);
    }
    // Tested before the timer is lowered, so a long frame that takes it from 0.35 to below zero
    // still reaches the branch that restores the rest pose.
    if (shakeBones.empty() || _shakeTimer <= 0.f)
        return;
    _shakeTimer -= dt;
    if (_shakeTimer > shakeInterval) {
        // The strength fades from 1 towards 0. By default, with 0.45 s left, f is (0.45 - 0.3) /
        // 0.3 = 0.5, so offsets stay within 0.01 and angles within 0.5. A shakeDuration of 0 does
        // not get here, because the timer then starts at shakeInterval and is not above it.
        const float f = (_shakeTimer - shakeInterval) / shakeDuration;
        const float a = shakeRange * f;
        const float b = rotateRange * f;
        for (std::size_t i = 0; i < shakeBones.size(); ++i) {
            // Draw order is part of the match's replay: offsets, then angles.
            glm::vec3 offset;
            offset.x = ProfileServices::RandomRange(-a, a);
            offset.y = ProfileServices::RandomRange(-a, a);
            offset.z = ProfileServices::RandomRange(-a, a);
            glm::vec3 angles;
            angles.x = ProfileServices::RandomRange(-b, b);
            angles.y = ProfileServices::RandomRange(-b, b);
            angles.z = ProfileServices::RandomRange(-b, b);
            // The six draws are already made at this point, so a bone that is gone does not shift
            // the random sequence.
            if (eng::Transform* bone = shakeBones[i].Get()) {
                // Applied to the stored rest pose and not to the current one, so the offsets of
                // successive frames do not add up.
                bone->SetLocalPosition(_originalBonePositions[i] + offset);
                bone->SetLocalRotation(_originalBoneRotations[i] *
                                       eng::Transform::EulerToQuat(angles));
            }
        }
    } else if (!inShakeInterval) {
        inShakeInterval = true;
        for (std::size_t i = 0; i < shakeBones.size(); ++i) {
            if (eng::Transform* bone = shakeBones[i].Get()) {
                bone->SetLocalPosition(_originalBonePositions[i]);
                bone->SetLocalRotation(_originalBoneRotations[i]);
            }
        }
    }
}

// lastDie marks the step from dead to alive: the first positive value after a 0 runs the revival,
// while an ordinary hit changes just the bar.
void PlayerView::Health_OnValueChanged(int hp, int maxHp) {
    if (HeadBar* bar = headBar.Get())
        bar->SetHealth(hp, maxHp);
    // A repeated 0 runs this block again and restarts the wait for the return to the spawn pose.
    if (hp == 0) {
        lastDie = true;
        // The view is hidden at death only if there is an agent to wake.
        if (PlayerDieExplodeAgent* agent = dieAgent.Get()) {
            ShowView(false);
            agent->GetObject().SetActive(true);
        }
        ShowHpBar(false);
        EnableMover(GetObject(), false);
        if (CombatLogicSingleton::isInstanceAlive())
            CombatLogicSingleton::Instance().OnCharacterDie02(mCharacterSystem);
        // The revival branch below does not stop this wait; BornView does, through the token
        // source they share.
        SetPositionAndRotationAfterDeadAsync().Forget();
    } else if (hp > 0 && lastDie) {
        lastDie = false;
        GetObject().SetActive(true);
        ShowView(true);
        ShowHpBar(true);
        if (PlayerDieExplodeAgent* agent = dieAgent.Get())
            agent->GetObject().SetActive(false);
        EnableMover(GetObject(), true);
    }
}

void PlayerView::ShowView(bool show) {
    for (const auto& go : viewGoes)
        SetActive(go.Get(), show);
    for (const auto& [name, point] : mHPDic)
        if (eng::Transform* t = point.Get())
            t->GetObject().SetActive(show);
    SetActive(HP_RoleRoot.Get(), show);
}

eng::Task<> PlayerView::SetPositionAndRotationAfterDeadAsync() {
    ResetShowViewScaleTokenSource();
    const eng::CancellationToken token = showViewScaleTokenSource->Token();
    const eng::Ref<PlayerView> self(this);
    co_await eng::Delay(kRepositionAfterDeath, token);
    // The view may be destroyed during the wait, so its members are reached through the reference
    // and not through this.
    PlayerView* view = self.Get();
    if (view == nullptr || token.IsCancellationRequested())
        co_return;
    view->GetTransform().SetPosition(view->MBormPos);
    view->GetTransform().SetRotation(view->MBornRotation);
}

void PlayerView::ShowRoleView(bool show) {
    // Without this, a shrink still running could switch the body off again later. A pending return
    // to the spawn pose ends here too.
    ResetShowViewScaleTokenSource();
    SetActive(roleSingleView.Get(), show);
}

// Sets the spawn pose itself, because the regrow it starts cancels a return still pending from the
// death.
void PlayerView::BornView() {
    GetTransform().SetPosition(MBormPos);
    GetTransform().SetRotation(MBornRotation);
    GetObject().SetActive(true);
    ShowViewWithScaleAsync(true).Forget();
    ShowHpBar(true);
}

void PlayerView::ShowViewWithScale(bool show) {
    ShowViewWithScaleAsync(show).Forget();
}

// Works from the body's present scale, so a change that interrupts another carries on where that
// one stopped. For a normal scale of 1 and ten frames the step is 1 / 9, about 0.111: nine steps
// cover the whole way and the clamp holds the tenth at the limit.
eng::Task<> PlayerView::ShowViewWithScaleAsync(bool show) {
    ResetShowViewScaleTokenSource();
    const eng::CancellationToken token = showViewScaleTokenSource->Token();
    const eng::Ref<PlayerView> self(this);
    const GameDataMgr& data = GameDataMgr::Instance();
    const int times = data.GameConfig ? data.GameConfig->ScaleTimes : kDefaultScaleTimes;
    // With one step the step is infinite and the clamps finish in one frame.
    const float step = normalScale.x / static_cast<float>(times - 1);
    // Copied into the coroutine, like the two references below, so the later frames do not read
    // the view's members.
    const glm::vec3 full = normalScale;
    const eng::Ref<eng::GameObject> body = roleSingleView;
    const eng::Ref<eng::GameObject> root = HP_RoleRoot;
    auto scaleBody = [&body](auto perAxis) {
        if (eng::GameObject* b = body.Get()) {
            const glm::vec3 s = b->GetTransform().LocalScale();
            b->GetTransform().SetLocalScale(perAxis(s));
        }
    };
    if (show) {
        SetActive(body.Get(), true);
        for (int i = 0; i < times; ++i) {
            scaleBody([&](glm::vec3 s) { return glm::min(s + step, full); });
            co_await eng::NextFrame(token);
            if (self.Get() == nullptr)
                co_return;
        }
        SetActive(body.Get(), true);
        // The role root appears only after the last step; a regrow cancelled on the way leaves it
        // as it was.
        SetActive(root.Get(), true);
    } else {
        // One frame passes before the first step, so ten steps take eleven waits.
        co_await eng::NextFrame(token);
        for (int i = 0; i < times; ++i) {
            if (self.Get() == nullptr)
                co_return;
            scaleBody([&](glm::vec3 s) { return glm::max(s - step, glm::vec3(0.f)); });
            co_await eng::NextFrame(token);
        }
        if (self.Get() == nullptr)
            co_return;
        // Reached by a shrink that ran to its end; a cancelled one leaves the body active at the
        // scale it had.
        SetActive(body.Get(), false);
        SetActive(root.Get(), false);
    }
}

// Scale changes and the return after a death share this one source, so starting any of them ends
// the one in progress. The cancel has to come before the new source replaces the old.
void PlayerView::ResetShowViewScaleTokenSource() {
    if (showViewScaleTokenSource && !showViewScaleTokenSource->IsDisposed()) {
        showViewScaleTokenSource->Cancel();
        showViewScaleTokenSource->Dispose();
    }
    showViewScaleTokenSource.emplace();
}

// The agent switches itself off after its paint contact, so the next dive needs a new call.
void PlayerView::ShowDiveStartAgent() {
    if (PlayerDiveTriggerAgent* agent = diveTriggerAgent.Get())
        agent->GetObject().SetActive(true);
}

void PlayerView::ShowDeadTriggerAgent() {
    if (PlayerDieExplodeAgent* agent = dieAgent.Get())
        agent->GetObject().SetActive(true);
}

}  // namespace Marrowfen::Quillory
