#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Combat/Model/BaseCombatModel.h"
#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

// Diving into the own colour: while the dive button is held the fighter checks every 0.1 s
// whether it stands on its side's paint; there, with the cooldown over, it dives (body hidden,
// a diving effect, a small capsule, the dive speed) and heals over time. It comes up when the
// button is released, off its colour, or at a death or birth.
class DiveModel : public BaseCombatModel {
public:
    static constexpr int kDiveCheckMask = 2048;
    static constexpr float kCheckInterval = 0.1f;
    static constexpr float kCureInterval = 0.2f;

    explicit DiveModel(std::weak_ptr<CharacterSystem> system);
    ~DiveModel() override;

    // The paint team of a camp: 1 to 8 kept, anything else 0.
    static std::uint8_t ToPaintCampTeamId(CombatCamp camp);

    int _mCheckMask = kDiveCheckMask;
    eng::Color _mCampColor;
    std::uint8_t _mCampTeamId = 0;
    EModelStateChangeType _mUpdateRet = EModelStateChangeType::None;
    eng::Ref<eng::Transform> _mViewTransform;
    float _mCheckDelay = 0.f;
    float _mCurDiveCdTime = 0.f;
    float _mCureSpeed = 0.f;
    glm::vec3 _mOriganCenter{0.f};
    float _mOriganRadius = 0.f;
    float _mOriganHeight = 0.f;
    bool hasSendDiveGuide = false;
    int _mCurDivingEffectGuid = -1;
    float _mCureTimeDelta = 0.f;
    float _mCureDelta = 0.f;
    bool hasPressDiveBtn = false;

    // The answer of a colour check: does the fighter stand on its side's colour.
    void OnColorChecked(bool inColor);

protected:
    void InternalStart() override;
    EModelStateChangeType InternalUpdate(float tick) override;
    void InternalEnd() override;

private:
    void CheckColor();
    void Cure(float tick);

    // Ends with the model; colour answers and the diving effect's arrival read it.
    std::shared_ptr<DiveModel*> life_;
};

}  // namespace Marrowfen::Quillory
