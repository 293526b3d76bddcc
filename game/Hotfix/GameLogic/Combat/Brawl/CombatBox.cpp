/*
 * Runs a breakable box from setup to destruction. InitializeBox reads health, drop and hit effect
 * settings, stores the rest pose and enters the box in a shared list that the static bar and hide
 * calls walk. OnDamage lowers health and starts flash and shake cycles, which OnFrame advances by
 * countdown timers while health is above zero and below full. At zero health the drop and destroy
 * effect are started and the object is destroyed, which takes it off the list. OnFrame also
 * watches the poison circle to hide the health bar.
 */
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"

#include <algorithm>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

namespace {

constexpr const char* kFlashKeyword = "HIT_FLASH";
constexpr const char* kBarName = "别打我！！！";
constexpr int kHitEffectRow = 103;
constexpr std::size_t kHitEffectFloats = 8;
constexpr float kDefaultFlash = 0.9f;
constexpr std::size_t kBoxProperties = 4;

}  // namespace

CombatBox::~CombatBox() {
    LeaveAliveList();
}

std::vector<CombatBox*>& CombatBox::GetAliveCombox() {
    if (!aliveBoxList)
        aliveBoxList.emplace();
    return *aliveBoxList;
}

void CombatBox::ShowHealbar() {
    for (CombatBox* box : GetAliveCombox())
        if (HeadBar* bar = box->mHpBar.Get())
            bar->GetObject().SetActive(true);
}

void CombatBox::HideAll() {
    for (CombatBox* box : GetAliveCombox())
        box->GetObject().SetActive(false);
}

// Called from both the destroyed hook and the destructor; whichever comes second finds nothing to
// erase. It tests the list directly because GetAliveCombox would create one just to search it.
void CombatBox::LeaveAliveList() {
    if (!aliveBoxList)
        return;
    auto it = std::find(aliveBoxList->begin(), aliveBoxList->end(), this);
    if (it != aliveBoxList->end())
        aliveBoxList->erase(it);
}

void CombatBox::InitializeBox(const cfg::Ferrowick::CombatItem* inConfig) {
    if (inConfig == nullptr)
        return;
    mConfig = inConfig;
    const std::vector<std::int32_t>& p = inConfig->Properties;
    // With fewer than four entries health and drop keep their earlier values, though the rest of
    // the setup still runs. For example {50, 9, 301, 2} gives 50 of 50 health and a drop of 2 of
    // item 301; index 1 is not read here.
    if (p.size() >= kBoxProperties) {
        mMaxHp = p[0];
        mCurHp = p[0];
        mDropItemId = p[2];
        mDropItemNum = p[3];
        if (HeadBar* bar = mHpBar.Get()) {
            bar->InitBar(mMaxHp, mHpBarColor, false);
            bar->SetName(kBarName);
        }
    }
    // Measured once, so OnFrame compares a plain number per frame; a box that moves later keeps
    // this distance.
    if (PoisonCircle* circle = PoisonCircle::Instance())
        distanceToCircleCenter = glm::distance(GetTransform().Position(), circle->MyPosition());

    float flash = kDefaultFlash;
    const GameDataMgr& data = GameDataMgr::Instance();
    const cfg::Ferrowick::GameConfig* row =
        data.ConfigTables ? data.ConfigTables->TbGameConfig().GetOrDefault(kHitEffectRow) : nullptr;
    // A missing or short row leaves the timing and range fields as they were and the flash value
    // at its default.
    if (row != nullptr && row->FloatParams.size() >= kHitEffectFloats) {
        const std::vector<float>& f = row->FloatParams;
        flash = f[0];
        flashDuration = f[2];
        flashInterval = f[3];
        shakeDuration = f[4];
        shakeInterval = f[5];
        shakeRange = f[6];
        rotateRange = f[7];
    }
    const int intensityId = eng::PropertyId("_FlashIntensity");
    const int smoothId = eng::PropertyId("_FlashSmooth");
    for (const auto& ref : characterRenderers) {
        eng::MeshRenderer* renderer = ref.Get();
        if (renderer == nullptr)
            continue;
        // The renderer's own instances: one box's flash leaves the others alone.
        for (eng::Material* material : renderer->GetMaterials()) {
            material->SetFloat(intensityId, flash);
            material->SetFloat(smoothId, flash);
        }
    }
    eng::Transform& self = GetTransform();
    shakeBones.assign(1, eng::Ref<eng::Transform>(&self));
    // Shakes are offsets from this local pose and end by restoring it, so a move made after this
    // point is lost at the next shake.
    _originalBonePositions.assign(1, self.LocalPosition());
    _originalBoneRotations.assign(1, self.LocalRotation());

    std::vector<CombatBox*>& alive = GetAliveCombox();
    // Initializing the same box again must not list it twice, as LeaveAliveList erases a single
    // entry.
    if (std::find(alive.begin(), alive.end(), this) == alive.end())
        alive.push_back(this);
}

void CombatBox::OnDamage(int inDamage) {
    // Later hits on a box already at zero end here, so the drop and the destroy effect start once.
    // A hit of 50 on 40 health is clamped to 0.
    if (mCurHp <= 0)
        return;
    mCurHp = std::max(mCurHp - inDamage, 0);
    if (HeadBar* bar = mHpBar.Get())
        bar->SetHealth(mCurHp, mMaxHp);
    // Cycles advance only below full health: one started at full health would never end.
    if (mCurHp < mMaxHp) {
        StartFlash();
        StartShake();
    }
    if (mCurHp > 0)
        return;
    const glm::vec3 position = GetTransform().Position();
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance()
            .CreateDropItem(mDropItemId, mDropItemNum, position)
            .Forget();
    if (mConfig != nullptr && !mConfig->DestroyEffect.empty())
        EffectManager::Instance()
            .ShowEffectAtPositionAsync(mConfig->DestroyEffect, CombatCamp::None, position,
                                       glm::vec3(1.f))
            .Forget();
    // The live list keeps it until its destroyed hook: a walk over the list this frame goes on.
    eng::Destroy(GetObject());
}

void CombatBox::OnHit() {
    StartFlash();
    StartShake();
}

// One timer covers the lit part and the pause after it, and hits during either are ignored. With a
// duration of 0.1 and an interval of 0.2 it starts at 0.3, the keyword goes off at 0.2, and a new
// flash can start once it reaches 0.
void CombatBox::StartFlash() {
    if (_flashTimer > 0.f)
        return;
    inFlashInterval = false;
    _flashTimer = flashDuration + flashInterval;
    SetFlashKeyword(true);
}

void CombatBox::StartShake() {
    if (_shakeTimer > 0.f)
        return;
    inShakeInterval = false;
    _shakeTimer = shakeDuration + shakeInterval;
}

void CombatBox::SetFlashKeyword(bool on) {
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

void CombatBox::UpdateHitEffect(float dt) {
    if (_flashTimer > 0.f) {
        _flashTimer -= dt;
        // The flag makes the switch-off happen once per cycle, even when a long frame carries the
        // timer past zero.
        if (!inFlashInterval && _flashTimer <= flashInterval) {
            inFlashInterval = true;
            SetFlashKeyword(false);
        }
    }
    if (_shakeTimer <= 0.f)
        return;
    _shakeTimer -= dt;
    if (_shakeTimer > shakeInterval) {
        // Fades from 1 to 0 over the shaking part. With a duration of 0.2 and an interval of 0.1,
        // a timer at 0.2 gives 0.1 / 0.2 = 0.5, so offsets and angles span half their range.
        const float k = shakeDuration > 0.f ? (_shakeTimer - shakeInterval) / shakeDuration : 0.f;
        const float a = shakeRange * k;
        const float b = rotateRange * k;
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
            // Tested after the six draws, so a missing bone still uses up the same count of random
            // values.
            if (eng::Transform* bone = shakeBones[i].Get()) {
                // Built on the stored pose, not the current one, so offsets don't add up from
                // frame to frame.
                bone->SetLocalPosition(_originalBonePositions[i] + offset);
                bone->SetLocalRotation(_originalBoneRotations[i] *
                                       eng::Transform::EulerToQuat(angles));
            }
        }
    } else if (!inShakeInterval) {
        // The first frame of the pause puts the pose back; later ones leave the transform alone
        // until StartShake clears the flag.
        inShakeInterval = true;
        for (std::size_t i = 0; i < shakeBones.size(); ++i) {
            if (eng::Transform* bone = shakeBones[i].Get()) {
                bone->SetLocalPosition(_originalBonePositions[i]);
                bone->SetLocalRotation(_originalBoneRotations[i]);
            }
        }
    }
}

void CombatBox::OnFrame() {
    const eng::PartScope part(MatchParts::Boxes);
    if (mCurHp > 0 && mCurHp < mMaxHp)
        UpdateHitEffect(static_cast<float>(eng::Engine::Current()->Clock().DeltaTime()));
    if (IsInPoisonCircle)
        return;
    PoisonCircle* circle = PoisonCircle::Instance();
    if (circle == nullptr)
        return;
    // True once the inner radius has shrunk to the box's distance or less: at distance 32 a radius
    // of 40 leaves it false and 32 sets it. OnFrame then returns early, so the bar is hidden here
    // once.
    IsInPoisonCircle = circle->MCurInnerRadius <= distanceToCircleCenter;
    if (IsInPoisonCircle)
        if (HeadBar* bar = mHpBar.Get())
            bar->GetObject().SetActive(false);
}

void CombatBox::OnDestroyed() {
    LeaveAliveList();
}

}  // namespace Marrowfen::Quillory
