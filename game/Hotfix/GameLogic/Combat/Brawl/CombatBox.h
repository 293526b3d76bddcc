#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class MeshRenderer;
class Transform;
}  // namespace eng

namespace cfg::Ferrowick {
class CombatItem;
}

namespace Marrowfen::Quillory {

class HeadBar;

// A breakable supply box of the brawl arena. It takes damage, flashes and shakes while hurt,
// drops its row's pickups when broken and hides its bar once the poison has reached it. Every
// initialised box is live until its object is destroyed.
class CombatBox : public eng::Component {
public:
    ~CombatBox() override;

    // ----- template settings -----
    eng::Ref<HeadBar> mHpBar;
    eng::Color mHpBarColor{1.f, 1.f, 1.f, 1.f};
    std::vector<eng::Ref<eng::MeshRenderer>> characterRenderers;
    float flashDuration = 0.2f;
    float flashInterval = 0.5f;
    float shakeDuration = 0.3f;
    float shakeInterval = 0.3f;
    // [Unit: m]
    float shakeRange = 0.02f;
    // [Unit: degrees]
    float rotateRange = 1.f;

    // ----- state -----
    int mMaxHp = 0;
    int mCurHp = 0;
    int mDropItemId = 0;
    int mDropItemNum = 0;
    const cfg::Ferrowick::CombatItem* mConfig = nullptr;
    // Set once the poison reached the box; it stays set.
    bool IsInPoisonCircle = false;
    // From the circle's centre, measured once at initialisation. [Unit: m]
    float distanceToCircleCenter = 0.f;
    std::vector<eng::Ref<eng::Transform>> shakeBones;
    float _flashTimer = 0.f;
    float _shakeTimer = 0.f;
    bool inFlashInterval = false;
    bool inShakeInterval = false;
    std::vector<glm::vec3> _originalBonePositions;
    std::vector<glm::quat> _originalBoneRotations;

    int MCurHp() const { return mCurHp; }

    // Sets the box up from its row and makes it live; nothing for a missing row.
    void InitializeBox(const cfg::Ferrowick::CombatItem* inConfig);
    // Takes damage; at 0 hp the box drops its pickups and is destroyed at the end of the frame.
    void OnDamage(int inDamage);
    // Flash and shake without damage.
    void OnHit();
    void StartFlash();
    void StartShake();

    // The live boxes, in the order they were initialised.
    static std::vector<CombatBox*>& GetAliveCombox();
    // Activates every live box's health bar.
    static void ShowHealbar();
    // Deactivates every live box's object; they stay live.
    static void HideAll();

    void OnFrame() override;
    void OnDestroyed() override;

private:
    void SetFlashKeyword(bool on);
    void UpdateHitEffect(float dt);
    void LeaveAliveList();

    // Outlives scenes; boxes leave it when destroyed.
    static inline std::optional<std::vector<CombatBox*>> aliveBoxList;
};

}  // namespace Marrowfen::Quillory
