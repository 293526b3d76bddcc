/*
 * Drives an aimed barrage from effects loaded in the background, with the skill state deciding
 * what each frame does. Init starts the load, and the prepare, activate, finish and per-frame
 * steps return early until its ready flag is set. Preparing shows the marker and lets the stick
 * slide it; activating drops it in the world, places the falling effect there and starts a
 * countdown. OnFrame ends the barrage when the countdown runs out, and Cancel takes the same exit.
 * Landing shells report back through a callback that paints and damages.
 */
#include "Hotfix/GameLogic/Combat/Skill/ShellSkill.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/ShellParticleSystemTrigger.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbAudio.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbEffect.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbRole.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

// Accepts an empty reference or one whose object is gone, so callers can show or hide effects that
// were never loaded.
void Show(const eng::Ref<eng::GameObject>& object, bool show) {
    if (eng::GameObject* o = object.Get())
        o->SetActive(show);
}

void ZeroPose(eng::Transform& t) {
    t.SetLocalPosition(glm::vec3(0.f));
    // The quaternion constructor takes w first, so this is the identity rotation.
    t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
}

// The instance of `location` under `parent` (the world without one), or null when the package
// has no such asset.
eng::Task<eng::GameObject*> Load(const std::string& location, eng::Transform* parent,
                                 eng::CancellationToken token) {
    eng::Engine* engine = eng::Engine::Current();
    eng::Package* package = engine != nullptr ? engine->Assets().DefaultPackage() : nullptr;
    if (package == nullptr)
        co_return nullptr;
    std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(location);
    co_await eng::AwaitOperation(handle, token);
    eng::GameObject* instance = handle->Succeeded() ? handle->Instantiate(parent, true) : nullptr;
    // Released on failure as well as success, once the instance has been made.
    handle->Release();
    co_return instance;
}

}  // namespace

// Camp 2 turns the prefab name "shell" into "shell_02"; the padding must match the asset names in
// the package.
std::string ShellSkill::LocationOf(const std::string& prefab, int camp) {
    return fmt::format("{0}_{1:02d}", prefab, camp);
}

void ShellSkill::Init(const std::shared_ptr<CharacterSystem>& system,
                      const cfg::Ferrowick::Skill* config) {
    // The base set-up comes first because the loading coroutine works from the system and row. The
    // load is not awaited, so Init returns before any effect exists.
    BaseSkill::Init(system, config);
    LoadSkillComponent().Forget();
}

eng::Task<> ShellSkill::LoadSkillComponent() {
    // The token belongs to this component's lifetime, which ties the delay and every load below to
    // it.
    const eng::CancellationToken token = DestroyToken();
    co_await eng::Delay(kLoadDelay, eng::DelayKind::Scaled, token);
    const GameDataMgr& data = GameDataMgr::Instance();
    if (!mSystem || !data.ConfigTables)
        co_return;
    const int camp = static_cast<int>(mSystem->MCamp);
    const auto& effects = data.ConfigTables->TbEffect();
    // The marker, the preparation and the fire effect: each on its one hang point, hidden.
    for (const char* key : {kIndicator, kPrepare, kFire}) {
        const cfg::Ferrowick::Effect* row = effects.GetOrDefault(key);
        // Fetched again on each pass, because the awaited load of the previous pass may have given
        // the view time to go away.
        PlayerView* view = mSystem->MPlayerView();
        // An effect with no row, or without exactly one hang point, is merely skipped and its
        // reference stays empty. A failed load further down is stricter: it leaves the coroutine,
        // and the skill stays unready.
        if (row == nullptr || row->Handlepoints.size() != 1 || view == nullptr)
            continue;
        eng::Transform* point = view->GetEffectHangingPoint(row->Handlepoints.front());
        // A hang point the view does not know falls back to the fighter's root.
        if (point == nullptr)
            point = &view->GetTransform();
        const std::string location = LocationOf(row->Prefabname, camp);
        eng::GameObject* instance = co_await Load(location, point, token);
        if (instance == nullptr) {
            eng::LogError("预加载特效失败--LoadSkillComponent-：" + location);
            co_return;
        }
        ZeroPose(instance->GetTransform());
        instance->SetActive(false);
        const eng::Ref<eng::GameObject> ref(instance);
        // This compares pointers, not text. It works because the loop list holds these same
        // constants; keys built at run time would all fall through to the fire effect.
        if (key == kIndicator) {
            mIndicatorEft = ref;
            mIndicatorEftTransform = eng::Ref<eng::Transform>(&instance->GetTransform());
            mIndicatorEftParent = eng::Ref<eng::Transform>(point);
        } else if (key == kPrepare) {
            mPrepareEft = ref;
        } else {
            mFireEft = ref;
        }
    }
    if (const cfg::Ferrowick::Effect* row = effects.GetOrDefault(kFall)) {
        const std::string location = LocationOf(row->Prefabname, camp);
        // Loaded without a parent, so the falling shells stay where they are put while the fighter
        // moves.
        eng::GameObject* instance = co_await Load(location, nullptr, token);
        if (instance == nullptr) {
            eng::LogError("预加载特效失败--LoadSkillComponent-：" + location);
            co_return;
        }
        ZeroPose(instance->GetTransform());
        mFallEft = eng::Ref<eng::GameObject>(instance);
        ShellComponent* shell = instance->GetComponent<ShellComponent>();
        mShellComponent = eng::Ref<ShellComponent>(shell);
        ShellParticleSystemTrigger* trigger = shell != nullptr ? shell->Trigger.Get() : nullptr;
        if (trigger != nullptr) {
            // The effect outlives the skill: a landing after the skill is gone does nothing.
            const eng::Ref<ShellSkill> self(this);
            trigger->SetCallback([self](const glm::vec3& p) {
                if (ShellSkill* skill = self.Get())
                    skill->OnShellParticleSystemTrigger(p);
            });
        } else {
            eng::LogError("ShellSkill: " + location +
                          " has no shell trigger; the barrage ends at once");
        }
        // Readiness depends on the falling effect alone; the three hung effects may be absent. No
        // await follows, so the distances and damage below are filled in before the coroutine
        // gives up control.
        isSkillComponnetInited = true;
        instance->SetActive(false);
    }
    // Entries 0, 1 and 3 are used, so a row with fewer than four leaves both distances and the
    // paint size at zero.
    if (mConfig != nullptr && mConfig->FloatParamAry.size() >= 4) {
        mMinDist = mConfig->FloatParamAry[0];
        mMaxDist = mConfig->FloatParamAry[1];
        mPaintSize = mConfig->FloatParamAry[3];
    }
    // Fixed from now on, whatever later buffs do to the attack.
    if (mConfig != nullptr)
        mDamage = static_cast<int>(static_cast<std::int64_t>(mConfig->Damagemultipler) *
                                   mSystem->MAttribute.Atk / 10000);
}

void ShellSkill::Prepare() {
    if (!isSkillComponnetInited || !mSystem)
        return;
    if (PlayerView* view = mSystem->MPlayerView())
        if (eng::Animator* animator = view->MAnimator()) {
            // Layers 1 and 2 exist only when there are at least three, so a smaller animator keeps
            // its weights and just gets the trigger.
            if (animator->LayerCount() >= 3) {
                animator->SetLayerWeight(2, 1.f);
                animator->SetLayerWeight(1, 0.f);
            }
            animator->SetTrigger(StaticValue::AT_Prepare);
        }
    mState = SkillState::Prepare;
    if (eng::GameObject* marker = mIndicatorEft.Get()) {
        marker->SetActive(true);
        // A previous cast may have left the marker in the world, so it is hung back on the fighter
        // and its local pose cleared before aiming begins.
        marker->GetTransform().SetParent(mIndicatorEftParent.Get(), false);
        ZeroPose(marker->GetTransform());
    }
    Show(mPrepareEft, true);
}

void ShellSkill::Activate() {
    if (!isSkillComponnetInited)
        return;
    mState = SkillState::Casting;
    Show(mFireEft, true);
    // Without a marker the barrage falls on the fighter's own position.
    glm::vec3 target = GetTransform().Position();
    if (eng::GameObject* marker = mIndicatorEft.Get()) {
        // Detaching with the world pose kept freezes the aimed spot; otherwise the marker would go
        // on following the fighter during the cast.
        marker->GetTransform().SetParent(nullptr, true);
        target = marker->GetTransform().Position();
    }
    if (eng::GameObject* fall = mFallEft.Get()) {
        // Moved before it is switched on, so the effect starts at the target and not at the place
        // of the last barrage.
        fall->GetTransform().SetPosition(target);
        fall->SetActive(true);
    }
    ShellComponent* shell = mShellComponent.Get();
    ShellParticleSystemTrigger* trigger = shell != nullptr ? shell->Trigger.Get() : nullptr;
    // With no trigger the countdown is zero and the next frame ends the cast.
    fallTime = trigger != nullptr ? trigger->AliveTime() : 0.f;
}

void ShellSkill::Finish() {
    // Hides the aiming effects only while still preparing. Once the cast has begun this does
    // nothing, and the countdown in OnFrame closes the barrage.
    if (!isSkillComponnetInited || mState != SkillState::Prepare)
        return;
    Show(mIndicatorEft, false);
    Show(mPrepareEft, false);
}

// The common exit for a finished countdown and a cancel. It does not check readiness, which is
// fine for a half-loaded skill because empty references are skipped.
void ShellSkill::EndBarrage() {
    mState = SkillState::Finished;
    Show(mIndicatorEft, false);
    Show(mPrepareEft, false);
    Show(mFireEft, false);
    Show(mFallEft, false);
    if (eng::GameObject* marker = mIndicatorEft.Get())
        marker->GetTransform().SetParent(mIndicatorEftParent.Get(), false);
}

void ShellSkill::Cancel() {
    EndBarrage();
}

void ShellSkill::OnFrame() {
    if (!isSkillComponnetInited || !mSystem)
        return;
    if (mState == SkillState::Prepare) {
        if (eng::Transform* marker = mIndicatorEftTransform.Get()) {
            // A diagonal stick can be longer than 1, so the push is capped. With distances 2 and
            // 8, a half push puts the marker at 2 + 6 * 0.5 = 5 ahead, and a centred stick puts it
            // at 2.
            const float push = std::min(glm::length(mSystem->MInputData.SkillJoy), 1.f);
            marker->SetLocalPosition({0.f, 0.f, mMinDist + (mMaxDist - mMinDist) * push});
        }
    } else if (mState == SkillState::Casting) {
        fallTime -= static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
        if (fallTime <= 0.f) {
            Show(mFireEft, false);
            EndBarrage();
        }
    }
}

void ShellSkill::OnShellParticleSystemTrigger(const glm::vec3& p) {
    if (!mSystem || !mSystem->IsLocalPlayer || mConfig == nullptr)
        return;
    const GameDataMgr& data = GameDataMgr::Instance();
    // The first integer parameter selects the camera shake. A row without one gets neither shake
    // nor sound, but the splash below still happens.
    if (!mConfig->IntParamAry.empty()) {
        CombatEventDefine::FireCameraShake::SendEventMessage(mConfig->IntParamAry[0]);
        const cfg::Ferrowick::Role* role = mSystem->RoleCfg();
        const cfg::Ferrowick::Audio* audio =
            role != nullptr && data.ConfigTables
                ? data.ConfigTables->TbAudio().GetOrDefault(role->SkillSoundEffect)
                : nullptr;
        if (audio != nullptr && !role->SkillSoundEffect.empty() &&
            GameAudioMgr::Instance != nullptr)
            GameAudioMgr::Instance->PlayCombatAudio(role->SkillSoundEffect,
                                                    GetTransform().Position(), 1, audio->Volume);
    }
    if (CombatLogicSingleton::isInstanceAlive()) {
        PlayerView* view = mSystem->MPlayerView();
        // The splash uses the shell's x and z with the height of the view's MBormPos, or 0 without
        // a view: a hit at (3, 1.2, 4) with that height at 0.5 is reported at (3, 0.5, 4).
        const float ground = view != nullptr ? view->MBormPos.y : 0.f;
        CombatLogicSingleton::Instance().OnSkillBulletTrigger(mSystem->MId, 1, {p.x, ground, p.z},
                                                              mSystem->MCamp, mPaintSize, mDamage);
    }
}

void ShellSkill::OnDestroyed() {
    // These objects hang on the view or, for a marker in mid-cast, on nothing, so removing this
    // component would not take them along.
    for (const eng::Ref<eng::GameObject>* object : {&mIndicatorEft, &mPrepareEft, &mFireEft})
        if (eng::GameObject* o = object->Get())
            eng::Destroy(*o);
    // The falling shells stay with the scene; only their relay goes.
    if (ShellComponent* shell = mShellComponent.Get())
        eng::Destroy(*shell);
}

}  // namespace Marrowfen::Quillory
