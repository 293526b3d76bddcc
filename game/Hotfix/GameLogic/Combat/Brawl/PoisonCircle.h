#pragma once

#include <string>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/fx/decal_projector.h"
#include "engine/paint/compute.h"

namespace Marrowfen::Quillory {

// The brawl's safe area: a circle that waits at its start radius until the fight starts, then
// shrinks to its minimum and hurts everyone at or beyond it at a fixed period until the match
// ends. Its picture is drawn by the "CSMain" kernel of its program into a texture the decal
// projector lays on the arena (see PoisonCircleKernel.h). Pausing the fight freezes the shrink,
// the drawing and the damage clock. The game-config row 102 (at least six floats) replaces the
// first six settings; a row with a bad value is refused with an error.
class PoisonCircle : public eng::Component {
public:
    static constexpr int RT_SIZE = 4096;
    static constexpr int kSettingsRow = 102;

    // The circle of the running brawl; none without one or once its object is gone.
    static PoisonCircle* Instance() { return instance_.Get(); }

    // Scene settings.
    float OuterRadius = 300.f;          // [Unit: m] the drawn poison's outer edge
    float InnerRadius = 150.f;          // [Unit: m] the safe radius at the start
    float ShrinkSpeed = 1.f;            // [Unit: m/s]
    float MinInnerRadius = 5.f;         // [Unit: m]
    float PoisonDamage = 10.f;          // [Unit: hp/s]
    float PoisonDamageCalcTime = 0.5f;  // [Unit: s] the damage period
    eng::Color MainColor{0.1f, 0.8f, 0.2f, 0.9f};
    eng::Color EdgeColor{0.9f, 0.2f, 0.2f, 0.5f};
    float EdgeSoftness = 5.f;
    std::string PoisonCompute;  // a compute program of the paint device
    eng::Ref<eng::DecalProjector> PoisonDecal;
    std::string decalTextureName = "Base_Map";
    int poisonRenderQueue = 2000;

    // The centre: the circle's position when it woke.
    glm::vec3 MyPosition() const { return myPosition; }
    // The current safe radius. [Unit: m]
    float MCurInnerRadius = 0.f;

    // Run-time state, readable for tests and the match's observers.
    int DamagePerPeriod() const { return mDamagePerTime; }
    float DamageClock() const { return mCurrentTime; }
    bool InShrink() const { return mInShrink; }
    bool InCombat() const { return mInCombat; }
    // The texture the kernel draws; null when the drawing could not be set up.
    const eng::TargetPtr& PoisonTexture() const { return _poisonRT; }
    const eng::ProgramPtr& Program() const { return program_; }
    int KernelId() const { return _kernelID; }

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void ReadSettingsRow();
    void SetUpDrawing();
    void OnStartCombat(const CombatEventDefine::StartCombat&);
    void OnWaitForSettlement(const CombatEventDefine::WaitForSettlement&);

    static inline eng::Ref<PoisonCircle> instance_;

    glm::vec3 myPosition{0.f};
    int mDamagePerTime = 0;
    float mCurrentTime = 0.f;
    bool mInShrink = false;
    bool mInCombat = false;
    eng::TargetPtr _poisonRT;
    eng::ProgramPtr program_;
    int _kernelID = -1;
    int _originalRenderQueue = 0;
    bool _hasSavedOriginalConfig = false;
    eng::ListenerGroup mEventGroup;
};

}  // namespace Marrowfen::Quillory
