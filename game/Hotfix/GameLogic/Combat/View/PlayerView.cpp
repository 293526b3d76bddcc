/*
 * Ties one fighter's scene object to its logic: it builds the look, then drives the
 * CharacterSystem frame by frame until the settlement. OnWake empties the renderer and hang-point
 * lists and subscribes to events, so it has to run before SetSkin fills those lists. SetSystem
 * comes after SetSkin because it rescales the stored body and then starts the birth. From then on
 * OnFrame steps the logic and the hit effect, while effects find their attachment points by the
 * names collected at assembly. OnDestroyed removes the subscriptions and cancels what still waits
 * on the scale token.
 */
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

#include <fmt/format.h>

#include <string_view>

#include "Hotfix/BornPointsMgr.h"
#include "Hotfix/GameLogic/Base/EventId.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "Hotfix/GameLogic/Combat/View/RoleView.h"
#include "SDK/Event/EventCenter.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/fx/lighting.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/trail.h"
#include "engine/log/log.h"
#include "engine/tasks/task.h"
#include "engine/ui/camera.h"

namespace Marrowfen::Quillory {

namespace {

constexpr std::string_view kHangPointPrefix = "HP_";

// Shows the object after a second of game time, whatever happens to its activity meanwhile.
eng::Task<> AppearLater(eng::Ref<eng::GameObject> object) {
    co_await eng::Delay(1.0);
    // Looked up only after the wait, since the object can be destroyed during that second.
    if (eng::GameObject* live = object.Get())
        live->SetActive(true);
}

eng::Task<> ClearHoldLater(eng::Ref<PlayerView> view, float seconds) {
    co_await eng::Delay(seconds);
    if (PlayerView* live = view.Get())
        live->dontHoldonRotation();
}

// Overwrites the whole local pose, so an offset the part had before is lost.
void Place(eng::GameObject& part, eng::Transform& parent, float scale) {
    eng::Transform& t = part.GetTransform();
    t.SetParent(&parent, false);
    t.SetLocalPosition(glm::vec3(0.f));
    // The quaternion constructor of glm takes w first, so this is no rotation.
    t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    t.SetLocalScale(glm::vec3(scale));
}

}  // namespace

void PlayerView::OnWake() {
    MyTransform = eng::Ref<eng::Transform>(&GetTransform());
    viewGoes.clear();
    // Both agents start switched off; a contact before SetView would find no view and be dropped.
    if (PlayerDieExplodeAgent* agent = dieAgent.Get()) {
        agent->GetObject().SetActive(false);
        agent->SetView(this);
    }
    if (PlayerDiveTriggerAgent* agent = diveTriggerAgent.Get()) {
        agent->GetObject().SetActive(false);
        agent->SetView(this);
    }
    ShowHpBar(false);
    GameBase::EventCenter::Instance().AddListener<>(
        EventId::PrepareSettlement, ENG_METHOD(this, &PlayerView::EH_PreapareSettlement));
    // Remembered so that OnDestroyed removes the listener only if it was added.
    listensToSettlement_ = true;
    _mEventGroup.emplace();
    _mEventGroup->Add<CombatEventDefine::ShowHpBar>(ENG_METHOD(this, &PlayerView::OnShowHpBar));
    mHPDic.clear();
}

void PlayerView::OnFirstFrame() {
    mDestroyToken = DestroyToken();
}

void PlayerView::SetPlayerId(int playerId, bool isLocalPlayer) {
    PlayerId = playerId;
    IsLocalPlayer = isLocalPlayer;
    // Camps are told apart by the hit rules: every other fighter shares one layer.
    GetObject().SetLayer(isLocalPlayer ? LAYER_MAINPLAYER : LAYER_ENEMYPLAYER);
    // 256 is bit 8, the layer of all other fighters. 134217984 is 2^27 + 2^8, so a bot's mask
    // covers the local player's layer and that of the other bots as well.
    mEnemyLayerMask = isLocalPlayer ? kLocalEnemyMask : kBotEnemyMask;
    BornPointsMgr* points = BornPointsMgr::Instance.Get();
    eng::Transform* point = points != nullptr ? points->GetBornPoint(playerId) : nullptr;
    if (point == nullptr) {
        eng::LogError(fmt::format("----没有出生点{0}-----", playerId));
        return;
    }
    MBormPos = point->Position();
    MBornRotation = point->Rotation();
    GetTransform().SetPosition(MBormPos);
    GetTransform().SetRotation(MBornRotation);
    AppearLater(eng::Ref<eng::GameObject>(&GetObject())).Forget();
    GetObject().SetActive(false);
    GameBase::EventCenter::Instance().SendEvent<int, PlayerView*>(
        EventId::RegisterCharacterToCameraHolder_0i_1o, playerId, this);
}

void PlayerView::SetSkin(eng::GameObject* inSkinGo, eng::GameObject* inHeadGo,
                         eng::GameObject* inWeaponGo) {
    if (inSkinGo == nullptr) {
        eng::LogError("--SetSkinError---inSkinGo is null---");
        return;
    }
    Place(*inSkinGo, GetTransform(), kSkinAssemblyScale);
    // The body's own animator wins, then the weapon's, then the head's. Head and weapon serve for
    // nothing else here and are not placed.
    eng::Animator* animator = inSkinGo->GetComponent<eng::Animator>();
    if (animator == nullptr && inWeaponGo != nullptr)
        animator = inWeaponGo->GetComponent<eng::Animator>();
    if (animator == nullptr && inHeadGo != nullptr)
        animator = inHeadGo->GetComponent<eng::Animator>();
    if (animator != nullptr) {
        playerAnimator = eng::Ref<eng::Animator>(animator);
        // The receiver of the skin clips' animation events.
        animator->GetObject().AddComponent<RoleView>().playerView = eng::Ref<PlayerView>(this);
    }
    roleSingleView = eng::Ref<eng::GameObject>(inSkinGo);
    // This is the assembly scale of 3 for now; SetSystem replaces it with the role's scale.
    normalScale = inSkinGo->GetTransform().LocalScale();
    ResetShowViewScaleTokenSource();
    // Runs after the body is parented, since only objects below the view are searched.
    InitEffectHP(GetTransform());
    AppendViewRenderers(*inSkinGo);
    // Needs viewGoes filled by the line before, and the pose reset by Place, which it stores as
    // the rest pose of the shake.
    InitHitEffect(&inSkinGo->GetTransform());
}

void PlayerView::SetSystem(std::shared_ptr<CharacterSystem> system) {
    // A null system is stored too and leaves the view idle, as OnFrame then returns at once.
    mCharacterSystem = std::move(system);
    if (!mCharacterSystem)
        return;
    GameDataMgr& data = GameDataMgr::Instance();
    paintColor = data.GetCampColor(mCharacterSystem->MId);
    if (HeadBar* bar = headBar.Get()) {
        const int maxHp = mCharacterSystem->MaxHp();
        bar->InitBar(maxHp, paintColor, IsLocalPlayer);
        bar->SetHealth(maxHp, maxHp);
        bar->SetName(data.MRoomData().GetPlayerName(mCharacterSystem->MId));
    }
    // Effects carried by the fighter take its side's colour.
    for (eng::ParticleSystem* particles :
         GetObject().GetComponentsInChildren<eng::ParticleSystem>())
        particles->SetRendererColor(paintColor);
    for (eng::Trail* trail : GetObject().GetComponentsInChildren<eng::Trail>())
        trail->SetRendererColor(paintColor);
    if (IsLocalPlayer) {
        // Sounds are heard from the local fighter.
        if (eng::ui::Camera* main = eng::ui::Camera::Main())
            if (auto* listener = main->GetObject().GetComponent<eng::AudioListener>())
                eng::Destroy(*listener);
        if (GetObject().GetComponent<eng::AudioListener>() == nullptr)
            GetObject().AddComponent<eng::AudioListener>();
    }
    const cfg::Ferrowick::Role* role = mCharacterSystem->RoleCfg();
    if (eng::GameObject* body = roleSingleView.Get()) {
        // Without a role row the body goes from the assembly scale of 3 to 1.
        const float scale = role != nullptr ? role->CombatSkinScale : 1.f;
        body->GetTransform().SetLocalScale(glm::vec3(scale));
        normalScale = glm::vec3(scale);
    }
    // Comes last so that the bar, the colours and normalScale are set before the birth;
    // ShowViewWithScaleAsync takes its step and its upper limit from normalScale.
    mCharacterSystem->StartBorn();
}

// A known name whose object has been destroyed since also falls back to the view's transform.
eng::Transform* PlayerView::GetEffectHangingPoint(const std::string& name) {
    auto it = mHPDic.find(name);
    if (it != mHPDic.end())
        if (eng::Transform* point = it->second.Get())
            return point;
    return &GetTransform();
}

eng::Transform* PlayerView::GetEffectHangingPointInChild(const std::string& name) {
    auto it = mHPDic.find(name);
    eng::Transform* point = it != mHPDic.end() ? it->second.Get() : nullptr;
    if (point == nullptr)
        return &GetTransform();
    if (!inChildHpDic)
        inChildHpDic.emplace();
    // A new name starts at 0. The counter belongs to the name, so callers asking for the same name
    // share one sequence.
    int& counter = (*inChildHpDic)[name];
    const int count = point->ChildCount();
    // Also keeps the modulo below from dividing by zero.
    if (count == 0)
        return point;
    // With three children, the counters 0, 1, 2, 3 give the children 0, 1, 2, 0.
    eng::Transform* child = point->GetChild(counter % count);
    ++counter;
    return child;
}

void PlayerView::InitEffectHP(eng::Transform& root) {
    InitEffectHPBelow(root);
}

// The search goes on below a hang point too, so nested ones are registered as well.
void PlayerView::InitEffectHPBelow(eng::Transform& node) {
    for (eng::Transform* child : node.Children()) {
        const std::string& name = child->GetObject().Name();
        // On a name shorter than the prefix substr just returns what there is, so "HP" does not
        // match.
        if (std::string_view(name).substr(0, kHangPointPrefix.size()) == kHangPointPrefix)
            mHPDic.emplace(name, eng::Ref<eng::Transform>(child));
        InitEffectHPBelow(*child);
    }
}

// Adds to the list without clearing it. ShowView, InitHitEffect and the settlement all work from
// this list, so a renderer missing here is neither hidden, flashed nor moved to another layer.
void PlayerView::AppendViewRenderers(eng::GameObject& skin) {
    for (eng::SkinnedMesh* skinned : skin.GetComponentsInChildren<eng::SkinnedMesh>(true))
        viewGoes.emplace_back(&skinned->GetObject());
    for (eng::MeshRenderer* renderer : skin.GetComponentsInChildren<eng::MeshRenderer>(true))
        viewGoes.emplace_back(&renderer->GetObject());
}

void PlayerView::ShowHpBar(bool show) {
    if (HeadBar* bar = headBar.Get())
        bar->GetObject().SetActive(show);
}

void PlayerView::OnShowHpBar(const CombatEventDefine::ShowHpBar& message) {
    ShowHpBar(message.MIsShow);
}

void PlayerView::HoldonRotation(float seconds) {
    isHoldonRotation = true;
    ClearHoldLater(eng::Ref<PlayerView>(this), seconds).Forget();
}

void PlayerView::EH_PreapareSettlement() {
    if (mCharacterSystem)
        if (IInputController* controller = mCharacterSystem->MInputController())
            controller->DisableController(MBormPos, MBornRotation);
    // From here on OnFrame returns early, so no further step of the fighter runs over the animator
    // values set below.
    tobeSettlement = true;
    if (eng::Animator* animator = playerAnimator.Get()) {
        animator->SetFloat(StaticValue::BackorForward, 0.f);
        animator->SetFloat(StaticValue::LeftorRight, 0.f);
        animator->SetBool(StaticValue::Skill, false);
        animator->SetBool(StaticValue::Move, false);
        animator->ResetTrigger(StaticValue::AT_Skill);
    }
    ShowHpBar(false);
    if (mCharacterSystem && !mCharacterSystem->IsLocalPlayer) {
        // Layer 0 is in neither enemy mask, so a search with those masks no longer finds the bot.
        GetObject().SetLayer(0);
        for (const auto& ref : viewGoes)
            if (eng::GameObject* go = ref.Get())
                go->SetLayer(0);
    }
}

void PlayerView::OnFrame() {
    if (!mCharacterSystem || tobeSettlement)
        return;
    if (CombatLogicSingleton::isInstanceAlive() && CombatLogicSingleton::Instance().IsPauseCombat)
        return;
    const eng::PartScope part(MatchParts::Fighters);
    const float tick = static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    mCharacterSystem->BeforeUpdate();
    mCharacterSystem->Update(tick);
    mCharacterSystem->LateUpdate();
    // Stepped from here, so a pause holds the flash and shake timers along with the fighter's
    // logic.
    UpdateHitEffect();
}

void PlayerView::OnDestroyed() {
    if (mCharacterSystem) {
        mCharacterSystem->Dispose();
        mCharacterSystem.reset();
    }
    if (_mEventGroup) {
        // The listeners are bound to this object and must not outlive it.
        _mEventGroup->RemoveAllListener();
        _mEventGroup.reset();
    }
    if (listensToSettlement_) {
        GameBase::EventCenter::Instance().RemoveListener<>(
            EventId::PrepareSettlement, ENG_METHOD(this, &PlayerView::EH_PreapareSettlement));
        listensToSettlement_ = false;
    }
    // Ends a scale change or a return to the spawn pose that is still waiting.
    if (showViewScaleTokenSource && !showViewScaleTokenSource->IsDisposed()) {
        showViewScaleTokenSource->Cancel();
        showViewScaleTokenSource->Dispose();
    }
}

}  // namespace Marrowfen::Quillory
