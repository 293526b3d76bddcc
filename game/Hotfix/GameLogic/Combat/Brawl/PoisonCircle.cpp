/*
 * Shrinks the safe circle, redraws its picture and deals its periodic damage. Waking reads the
 * settings row first, derives the start radius and the damage per period from it, subscribes to
 * the combat events and then sets up the drawing. The start event sets the frame loop going and
 * the settlement event stops it. Each running frame updates the radius, dispatches the kernel with
 * it and then advances the damage clock, so picture and damage use the same radius. Destruction
 * undoes the subscriptions, the texture and the material's render queue.
 */
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbGameConfig.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

namespace {

constexpr const char* kNoProgram = "【PoisonCircle】Compute Shader 未赋值！";
constexpr const char* kNoProjector = "【PoisonCircle】Decal Projector 或材质未赋值！";
constexpr const char* kNoKernel = "【PoisonCircle】未找到Compute Shader内核CSMain！";
constexpr const char* kReady = "【PoisonCircle】Compute Shader初始化成功！";
// Texels per group side, as in the kernel. RT_SIZE must be a multiple of it, or the division in
// OnFrame would leave the last texels undrawn; 4096 / 8 gives 512 groups a side.
constexpr int kGroupSize = 8;

const char* const kEntryNames[6] = {"OuterRadius",    "InnerRadius",  "ShrinkSpeed",
                                    "MinInnerRadius", "PoisonDamage", "PoisonDamageCalcTime"};

// Why the row's first six floats cannot drive the circle, or nothing when they can: a period of
// 0 hurts nobody, a negative one heals, a minimum above the start grows the circle.
std::optional<std::string> BadEntry(const std::vector<float>& f) {
    auto bad = [&](std::size_t k, const char* why) {
        return fmt::format("[{}] {} = {}: {}", k, kEntryNames[k], f[k], why);
    };
    // Finiteness is tested first because a NaN would slip through comparisons such as f[2] < 0,
    // which are false for it.
    for (std::size_t k = 0; k < 6; ++k)
        if (!std::isfinite(f[k]))
            return bad(k, "not a finite number");
    for (std::size_t k : {0u, 1u, 3u})
        if (!(f[k] > 0.f))
            return bad(k, "a radius must be above 0");
    // An equal minimum and start pass: such a circle simply keeps its size.
    if (f[3] > f[1])
        return bad(3, "the minimum lies above the start radius");
    if (f[2] < 0.f)
        return bad(2, "the shrink speed is negative");
    if (!(f[5] > 0.f))
        return bad(5, "the damage period must be above 0");
    return std::nullopt;
}

glm::vec4 Vec(const eng::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Without a live match controller the fight counts as not paused.
bool FightPaused() {
    return CombatLogicSingleton::isInstanceAlive() &&
           CombatLogicSingleton::Instance().IsPauseCombat;
}

}  // namespace

void PoisonCircle::OnWake() {
    instance_ = eng::Ref<PoisonCircle>(this);
    // Must come before the radius and damage below, which are computed once from these settings
    // and not refreshed later.
    ReadSettingsRow();
    MCurInnerRadius = InnerRadius;
    mInShrink = false;
    myPosition = GetTransform().Position();
    // Damage is whole hit points, rounded up: 10 hp/s over 0.5 s gives 5, and over 0.25 s gives 3
    // rather than 2.5.
    mDamagePerTime = static_cast<int>(std::ceil(PoisonDamage * PoisonDamageCalcTime));
    mEventGroup.Add<CombatEventDefine::StartCombat>(ENG_METHOD(this, &PoisonCircle::OnStartCombat));
    mEventGroup.Add<CombatEventDefine::WaitForSettlement>(
        ENG_METHOD(this, &PoisonCircle::OnWaitForSettlement));
    SetUpDrawing();
}

void PoisonCircle::ReadSettingsRow() {
    // Never made here: a scene without the game's data keeps its own settings.
    const cfg::Tables* tables =
        GameDataMgr::isInstanceAlive() ? GameDataMgr::Instance().ConfigTables.get() : nullptr;
    const cfg::Ferrowick::GameConfig* row =
        tables != nullptr ? tables->TbGameConfig().GetOrDefault(kSettingsRow) : nullptr;
    if (row == nullptr || row->FloatParams.size() < 6)
        return;
    const std::vector<float>& f = row->FloatParams;
    // The row is taken whole or not at all, so settings from the row and the scene never mix.
    if (auto why = BadEntry(f)) {
        eng::LogError(
            fmt::format("【PoisonCircle】TbGameConfig row {} refused, {}; the scene "
                        "settings stand",
                        kSettingsRow, *why));
        return;
    }
    OuterRadius = f[0];
    InnerRadius = f[1];
    ShrinkSpeed = f[2];
    MinInnerRadius = f[3];
    PoisonDamage = f[4];
    PoisonDamageCalcTime = f[5];
}

void PoisonCircle::SetUpDrawing() {
    if (!PoisonCompute.empty())
        ResolvePaintProgram(PoisonCompute, program_, "PoisonCircle.PoisonCompute");
    // Each early return in this method leaves _poisonRT null, and OnFrame then does nothing,
    // neither shrinking nor dealing damage.
    if (!program_) {
        eng::LogError(kNoProgram);
        return;
    }
    eng::DecalProjector* projector = PoisonDecal.Get();
    if (projector == nullptr || projector->material.Current() == nullptr) {
        eng::LogError(kNoProjector);
        return;
    }
    eng::Material& material = projector->material.Own();
    // The queue must be saved before it is overwritten below; OnDestroyed puts it back.
    if (!_hasSavedOriginalConfig) {
        _originalRenderQueue = material.RenderQueue();
        _hasSavedOriginalConfig = true;
    }
    material.SetRenderQueue(poisonRenderQueue);
    _kernelID = program_->FindKernel("CSMain");
    if (_kernelID < 0) {
        eng::LogError(kNoKernel);
        return;
    }
    eng::TargetDesc desc{
        RT_SIZE, RT_SIZE,         eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear,
        true,    "PoisonCircleRT"};
    desc.wrap = eng::TargetWrap::Clamp;
    _poisonRT = eng::RenderTarget::Make(desc);
    _poisonRT->Create();
    // Of these bindings OnFrame sets only _InnerRadius again, so a later change to the colours,
    // softness or outer radius does not reach the picture by itself.
    program_->SetTexture(_kernelID, eng::PropertyId("Result"), _poisonRT);
    program_->SetFloat(_kernelID, eng::PropertyId("_InnerRadius"), MCurInnerRadius);
    program_->SetFloat(_kernelID, eng::PropertyId("_OuterRadius"), OuterRadius);
    program_->SetVector(_kernelID, eng::PropertyId("_MainColor"), Vec(MainColor));
    program_->SetVector(_kernelID, eng::PropertyId("_EdgeColor"), Vec(EdgeColor));
    program_->SetFloat(_kernelID, eng::PropertyId("_EdgeSoftness"), EdgeSoftness);
    projector->GetObject().SetActive(true);
    projector->SetEnabled(true);
    material.SetTexture(eng::PropertyId(decalTextureName), _poisonRT);
    eng::LogInfo(kReady);
}

void PoisonCircle::OnStartCombat(const CombatEventDefine::StartCombat&) {
    // The two flags end separately: the shrink stops at the minimum radius, while drawing and
    // damage go on until settlement.
    mInShrink = true;
    mInCombat = true;
}

void PoisonCircle::OnWaitForSettlement(const CombatEventDefine::WaitForSettlement&) {
    mInCombat = false;
}

void PoisonCircle::OnFrame() {
    if (!mInCombat || !_poisonRT || !program_ || _kernelID < 0 || FightPaused())
        return;
    eng::Engine* engine = eng::Engine::Current();
    const float dt = engine != nullptr ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
    if (mInShrink) {
        // Clamped so that a long frame cannot overshoot the minimum. From 150 m to 5 m at 1 m/s
        // the shrink takes 145 s.
        MCurInnerRadius = std::max(MCurInnerRadius - dt * ShrinkSpeed, MinInnerRadius);
        if (MCurInnerRadius <= MinInnerRadius)
            mInShrink = false;
        program_->SetFloat(_kernelID, eng::PropertyId("_InnerRadius"), MCurInnerRadius);
    }
    program_->Dispatch(_kernelID, RT_SIZE / kGroupSize, RT_SIZE / kGroupSize, 1);
    mCurrentTime += dt;
    if (mCurrentTime >= PoisonDamageCalcTime) {
        // Subtracting the period instead of zeroing the clock keeps the average rate. At 0.48 s a
        // frame of 0.04 s brings it to 0.52, one hit is dealt and 0.02 carries over. A frame deals
        // at most one hit; time beyond that stays on the clock for the following frames.
        mCurrentTime -= PoisonDamageCalcTime;
        if (CombatLogicSingleton::isInstanceAlive())
            CombatLogicSingleton::Instance().MakePoisonDamage(myPosition, MCurInnerRadius,
                                                              mDamagePerTime);
    }
}

void PoisonCircle::OnDestroyed() {
    // A circle that woke later may have taken over the reference, and that one must stay
    // registered.
    if (instance_.Get() == this)
        instance_ = eng::Ref<PoisonCircle>();
    mEventGroup.RemoveAllListener();
    if (_poisonRT) {
        _poisonRT->Release();
        _poisonRT.reset();
    }
    eng::DecalProjector* projector = PoisonDecal.Get();
    // The flag is set only if SetUpDrawing got as far as changing the queue, so an untouched
    // material is left alone.
    if (_hasSavedOriginalConfig && projector != nullptr) {
        projector->material.Own().SetRenderQueue(_originalRenderQueue);
        eng::LogInfo(
            fmt::format("【PoisonCircle】恢复材质原始渲染队列：{0}", _originalRenderQueue));
    }
}

}  // namespace Marrowfen::Quillory
