#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"
#include "engine/anim/animator.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

namespace CombatEventDefine {
class ShowHpBar;
}

// The component on every fighter's scene object, the instanced role template of one seat. It
// owns what is seen and touched of the fighter: the body skin with its head and weapon, the
// skin's renderers, the named hang points ("HP_" objects) effects and bullets attach to, the
// head bar, the two paint trigger agents and the fighter's physics layer. Once per frame it
// steps its fighter's logic. Built by the match controller in three calls: SetPlayerId,
// SetSkin, SetSystem.
class PlayerView : public eng::Component {
public:
    // Physics layers and the enemy masks of their bullets.
    static constexpr int LAYER_MAINPLAYER = 27;
    static constexpr int LAYER_ENEMYPLAYER = 8;
    static constexpr int kLocalEnemyMask = 256;
    static constexpr int kBotEnemyMask = 134217984;
    // Local scale of the body while its skin is assembled.
    static constexpr float kSkinAssemblyScale = 3.f;

    // ----- set on the role template -----
    eng::Ref<HeadBar> headBar;
    eng::Ref<PlayerDieExplodeAgent> dieAgent;
    eng::Ref<PlayerDiveTriggerAgent> diveTriggerAgent;
    eng::Ref<eng::GameObject> HP_RoleRoot;

    // ----- filled at run time -----
    eng::CancellationToken mDestroyToken;
    glm::vec3 normalScale{1.f};
    // The skin's objects that carry a renderer, skinned ones first.
    std::vector<eng::Ref<eng::GameObject>> viewGoes;
    eng::Ref<eng::Animator> playerAnimator;
    eng::Ref<eng::GameObject> roleSingleView;
    eng::Ref<eng::Transform> MyTransform;
    std::optional<eng::ListenerGroup> _mEventGroup;
    // The spawn point's pose.
    glm::vec3 MBormPos{0.f};
    glm::quat MBornRotation{1.f, 0.f, 0.f, 0.f};
    std::map<std::string, eng::Ref<eng::Transform>> mHPDic;
    // Per hang-point name, the counter of the child-in-turn lookup; made on first use.
    std::optional<std::map<std::string, int>> inChildHpDic;
    bool tobeSettlement = false;
    int PlayerId = 0;
    bool IsLocalPlayer = false;
    std::shared_ptr<CharacterSystem> mCharacterSystem;
    eng::Color paintColor{1.f, 1.f, 1.f, 1.f};
    bool lastDie = false;
    std::optional<eng::CancellationSource> showViewScaleTokenSource;
    bool isHoldonRotation = false;

    // ----- the hit flash and shake -----
    float flashDuration = 0.2f;
    float flashInterval = 0.5f;
    float shakeDuration = 0.3f;
    float shakeInterval = 0.3f;
    float shakeRange = 0.02f;
    float rotateRange = 1.f;
    std::vector<eng::Ref<eng::MeshRenderer>> characterRenderers;
    std::vector<eng::Ref<eng::Transform>> shakeBones;
    float _flashTimer = 0.f;
    float _shakeTimer = 0.f;
    bool inFlashInterval = false;
    bool inShakeInterval = false;
    std::vector<glm::vec3> _originalBonePositions;
    std::vector<glm::quat> _originalBoneRotations;

    HeadBar* MHeadBar() const { return headBar.Get(); }
    eng::Animator* MAnimator() const { return playerAnimator.Get(); }
    const std::shared_ptr<CharacterSystem>& MCharacterSystem() const { return mCharacterSystem; }
    int MyIndex() const { return PlayerId; }
    int MEnemyLayerMask() const { return mEnemyLayerMask; }
    bool IsHoldonRotation() const { return isHoldonRotation; }

    // Seat and side: the view object's layer and enemy mask, then the spawn pose. Without a
    // spawn point an error is logged and nothing else happens; with one the object is placed,
    // hidden, shown again after one second of game time, and announced (event 41).
    void SetPlayerId(int playerId, bool isLocalPlayer);
    // Assembles the skin under the view (body at scale 3, its animator found on body, weapon or
    // head and given a RoleView), registers the hang points and collects the renderers.
    void SetSkin(eng::GameObject* inSkinGo, eng::GameObject* inHeadGo, eng::GameObject* inWeaponGo);
    // Takes the fighter: camp colour, head bar, effect colours, the audio listener (local
    // player), the role's skin scale, then the fighter's first birth.
    void SetSystem(std::shared_ptr<CharacterSystem> system);

    // The hang point of that name, else the view's own transform; never null.
    eng::Transform* GetEffectHangingPoint(const std::string& name);
    // The hang point's children in turn (0, 1, ..., n - 1, 0, ...); a point without children
    // itself; an unknown name the view's own transform.
    eng::Transform* GetEffectHangingPointInChild(const std::string& name);
    // Registers every "HP_" object below `root` (not `root` itself), depth first in child
    // order; the first object of a name wins.
    void InitEffectHP(eng::Transform& root);
    // Appends the objects of the skinned-mesh renderers below `skin` (inactive ones too), then
    // those of the mesh renderers.
    void AppendViewRenderers(eng::GameObject& skin);
    // The same; nothing calls it.
    void CollectViewRenderersDeferred(eng::GameObject& skin) { AppendViewRenderers(skin); }

    // Shows or hides the head bar's object.
    void ShowHpBar(bool show);
    // Holds the facing and clears the hold after `seconds` of game time; every call schedules
    // its own clearing.
    void HoldonRotation(float seconds);
    void dontHoldonRotation() { isHoldonRotation = false; }
    // The settlement: the controller disabled at the spawn pose, no more steps, the animator at
    // rest, the head bar hidden, and a bot's objects on layer 0.
    void EH_PreapareSettlement();

    // ----- hits, birth, dive and death (PlayerView_Presentation.cpp) -----
    // Tuning row 101 (when it has eight floats), the flash values on every own material of the
    // body's renderers and the body's rest pose for the shake.
    void InitHitEffect(eng::Transform* body);
    // A flash or a shake starts only when its last cycle, blocking interval included, is over.
    void StartFlash();
    void StartShake();
    void OnHit();
    // One frame of the flash and the shake (the view's frame step).
    void UpdateHitEffect();
    void Health_OnValueChanged(int hp, int maxHp);
    // Every renderer object, hang point and the role root shown or hidden.
    void ShowView(bool show);
    void ShowRoleView(bool show);
    void BornView();
    // Regrows (true) or shrinks (false) the body over `ScaleTimes` frames; a later call, a
    // death reposition or the view's end stops it where it is.
    void ShowViewWithScale(bool show);
    eng::Task<> ShowViewWithScaleAsync(bool show);
    void ResetShowViewScaleTokenSource();
    // Back to the spawn pose 4.9 s of game time after a death, unless renewed meanwhile.
    eng::Task<> SetPositionAndRotationAfterDeadAsync();
    void ShowDiveStartAgent();
    void ShowDeadTriggerAgent();

    // ----- skill animation hooks (PlayerView_Skill.cpp) -----
    void StartSkill();
    void StopSkill();
    void OnSkillCastEnd();
    void OnSkillShotOnce();
    // A whole number (sign and surrounding spaces allowed) becomes a camera shake; other text
    // sends nothing.
    void OnMakeCameraShake(const std::string& text);
    void SkillDeploy();
    void SkillCastSfx();
    void SkillHitSfx();

    void OnWake() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void SetFlashKeyword(bool on);
    void PlaySkillSound(const std::string& audioId);
    void OnShowHpBar(const CombatEventDefine::ShowHpBar& message);
    void InitEffectHPBelow(eng::Transform& node);

    int mEnemyLayerMask = 0;
    bool listensToSettlement_ = false;
};

}  // namespace Marrowfen::Quillory
