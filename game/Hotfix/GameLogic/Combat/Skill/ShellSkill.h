#pragma once

#include <string>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Combat/Skill/BaseSkill.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

class ShellComponent;

// The shell barrage of role 1005: while the skill is prepared a marker slides out ahead as far
// as the skill stick is pushed; when it starts, the marker stays on the ground and a barrage
// falls on it, and every shell that lands paints a splash and damages opponents around it. The
// effects load a second after the fighter's set-up; until then the skill does nothing.
class ShellSkill : public BaseSkill {
public:
    static constexpr const char* kIndicator = "gatlingskillindicator";
    static constexpr const char* kPrepare = "gatlingskillprepare";
    static constexpr const char* kFire = "gatlingskillfire";
    static constexpr const char* kFall = "gatlingskillfall";
    static constexpr double kLoadDelay = 1.0;

    eng::Ref<eng::GameObject> mIndicatorEft;
    eng::Ref<eng::Transform> mIndicatorEftTransform;
    eng::Ref<eng::Transform> mIndicatorEftParent;
    eng::Ref<eng::GameObject> mPrepareEft;
    eng::Ref<eng::GameObject> mFireEft;
    eng::Ref<eng::GameObject> mFallEft;
    eng::Ref<ShellComponent> mShellComponent;
    bool isSkillComponnetInited = false;
    float mMinDist = 0.f;
    float mMaxDist = 0.f;
    float mPaintSize = 0.f;
    int mDamage = 1;
    float fallTime = 0.f;

    void Init(const std::shared_ptr<CharacterSystem>& system,
              const cfg::Ferrowick::Skill* config) override;
    void Prepare() override;
    void Activate() override;
    void Finish() override;
    void Cancel() override;
    // One landing shell at `p` (the falling shells' callback).
    void OnShellParticleSystemTrigger(const glm::vec3& p);

    void OnFrame() override;
    void OnDestroyed() override;

    // "<Prefabname>_<camp, two digits>".
    static std::string LocationOf(const std::string& prefab, int camp);

private:
    eng::Task<> LoadSkillComponent();
    void EndBarrage();
};

}  // namespace Marrowfen::Quillory
