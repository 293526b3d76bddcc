/*
 * Keeps role models under one root object and shows, hides, places, scales or dresses them in
 * answer to messages. All six message types enter through OnEventTrigger; placing and scaling act
 * on the root, while the rest act on models. A show ends in ShowNewSkinAvatarAsync, which loads a
 * model when none is cached, stores it in mRoleDic and then switches the active one. The loading_
 * set makes a second request for a role wait for the load under way. The async work is started
 * without being awaited, so it holds a Ref to the scene and tests it after each wait.
 */
#include "Hotfix/UI/UIRole3DScene.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Logic/UIRole/RoleAvatar.h"
#include "Hotfix/UI/UINewSkinRole.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory {

namespace Ev = UIEventDefine;

void UIRole3DScene::OnFirstFrame() {
    _mEventGroup = std::make_unique<eng::ListenerGroup>();
    auto& group = *_mEventGroup;
    // A generic lambda serves all six subscriptions by passing each message on as the base type.
    // OnEventTrigger recovers the type by casting, so a new message needs both an Add here and a
    // branch there.
    auto handler = [this](const auto& m) { OnEventTrigger(m); };
    group.Add<Ev::SetRoleSkinAvaterVisible>(
        eng::Delegate<void(const Ev::SetRoleSkinAvaterVisible&)>(this, "OnEventTrigger", handler));
    group.Add<Ev::ScaleRoleSkinAvatar>(
        eng::Delegate<void(const Ev::ScaleRoleSkinAvatar&)>(this, "OnEventTrigger", handler));
    group.Add<Ev::OnConfigDataInitialized>(
        eng::Delegate<void(const Ev::OnConfigDataInitialized&)>(this, "OnEventTrigger", handler));
    group.Add<Ev::RevertToDefaultRoleSkinAvatar>(
        eng::Delegate<void(const Ev::RevertToDefaultRoleSkinAvatar&)>(this, "OnEventTrigger",
                                                                      handler));
    group.Add<Ev::ShowNewSkinAvatar>(
        eng::Delegate<void(const Ev::ShowNewSkinAvatar&)>(this, "OnEventTrigger", handler));
    group.Add<Ev::UpdateNewSkinAvatar>(
        eng::Delegate<void(const Ev::UpdateNewSkinAvatar&)>(this, "OnEventTrigger", handler));
}

void UIRole3DScene::OnDestroyed() {
    // The handlers capture this as a plain pointer, so the group must not outlive the component.
    _mEventGroup.reset();
    scaleTween_.Kill();
}

// Returns null both for a role never loaded and for one whose model has since been destroyed, as
// the map keeps its entry. The starting mCurRoleId of -1 is looked up the same way.
UINewSkinRole* UIRole3DScene::CachedRole(int roleId) const {
    auto it = mRoleDic.find(roleId);
    return it == mRoleDic.end() ? nullptr : it->second.Get();
}

// Tries the message types in turn. Only placing and scaling need the root and return without it; a
// show goes on and instantiates with no parent.
void UIRole3DScene::OnEventTrigger(const eng::Message& message) {
    eng::GameObject* root = mRoleRootTransform.Get();
    if (const auto* m = dynamic_cast<const Ev::SetRoleSkinAvaterVisible*>(&message)) {
        if (root == nullptr)
            return;
        root->SetActive(m->MShow);
        // Without NeedSet only the visibility changes and the root keeps its last position and
        // rotation.
        if (m->NeedSet) {
            root->GetTransform().SetPosition(m->MSet.Pos);
            root->GetTransform().SetRotation(eng::Transform::EulerToQuat(m->MSet.EulerAngles));
        }
    } else if (const auto* m = dynamic_cast<const Ev::ScaleRoleSkinAvatar*>(&message)) {
        if (root == nullptr)
            return;
        root->SetActive(true);
        // One scale tween on the root: a new change ends the running one.
        scaleTween_.Kill();
        // Only a zero scale with no positive time skips the tween. Scale 0 over time 0.3 shrinks
        // gradually, scale 1 with time 0 still goes through the tween, and 0 with 0 sets the scale
        // at once.
        if (m->MScale != 0.f || m->MTime > 0.f) {
            scaleTween_ = eng::TweenScale(root->GetTransform(), m->MScale, m->MTime);
            scaleTween_.SetEase(eng::EaseKind::OutExpo);
        } else {
            root->GetTransform().SetLocalScale(glm::vec3(0.f));
        }
    } else if (dynamic_cast<const Ev::OnConfigDataInitialized*>(&message) != nullptr ||
               dynamic_cast<const Ev::RevertToDefaultRoleSkinAvatar*>(&message) != nullptr) {
        ShowSelectedRole();
    } else if (const auto* m = dynamic_cast<const Ev::ShowNewSkinAvatar*>(&message)) {
        ShowNewSkinAvatarAsync(*m).Forget();
    } else if (const auto* m = dynamic_cast<const Ev::UpdateNewSkinAvatar*>(&message)) {
        UpdateAvatarAsync(*m).Forget();
    }
}

void UIRole3DScene::ShowSelectedRole() {
    auto& data = GameDataMgr::Instance();
    if (!data.MAccountData)
        return;
    // The account stores a role level id, while models are keyed by role id, so the table row
    // translates one into the other. With no account data or no such row nothing is shown.
    const auto* row = data.GetRoleConfig(data.MAccountData->SelectedRoleLevelId);
    if (row == nullptr)
        return;
    Ev::ShowNewSkinAvatar show;
    show.MShow = true;
    show.MNeedScale = true;
    show.MRoleId = row->Id;
    show.MNewSkinDic = Hotfix::UI::ToSkinDic(data.GetRoleWornNewSkinDic(row->Id));
    ShowNewSkinAvatarAsync(std::move(show)).Forget();
}

// Takes the message by value because the coroutine runs on after the sender's message may be gone.
// A role that is already cached only changes visibility here; the skins in the message are put on
// just when the model is made.
eng::Task<> UIRole3DScene::ShowNewSkinAvatarAsync(Ev::ShowNewSkinAvatar message) {
    eng::Ref<UIRole3DScene> self(this);
    eng::CancellationToken token = DestroyToken();
    const int roleId = message.MRoleId;
    if (CachedRole(roleId) == nullptr && loading_.contains(roleId)) {
        // One model per role: wait for the load under way.
        // No capturing lambda may share a full expression with co_await (compiler bug).
        auto wait = eng::WaitUntil(
            [self, roleId] { return !self || !self->loading_.contains(roleId); }, token);
        // The wait yields true when cancelled. The scene is tested as well, before any member is
        // touched again.
        if (co_await std::move(wait).SuppressCancellation() || !self)
            co_return;
    }
    // Looked up again after the wait: a finished load is reused, and after a failed one this
    // request loads the model itself.
    if (CachedRole(roleId) == nullptr) {
        eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
        if (package == nullptr)
            co_return;
        // Marked before the first wait of the load, so that a later request sees it. Done takes
        // the mark off on every way out, and on success that happens after mRoleDic is filled, so
        // a waiting request finds the model.
        loading_.insert(roleId);
        struct Done {
            eng::Ref<UIRole3DScene> scene;
            int role;
            ~Done() {
                if (UIRole3DScene* s = scene.Get())
                    s->loading_.erase(role);
            }
        } done{self, roleId};
        std::shared_ptr<eng::AssetHandle> handle =
            package->LoadAssetAsync(UINewSkinRole::RoleAddress(roleId));
        // Releases the asset handle on every exit from this block, which on success is after the
        // instance has been made.
        struct Release {
            std::shared_ptr<eng::AssetHandle> h;
            ~Release() { h->Release(); }
        } release{handle};
        if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self)
            co_return;
        if (!handle->Succeeded())
            co_return;
        eng::Transform* parent = mRoleRootTransform ? &mRoleRootTransform->GetTransform() : nullptr;
        auto op = handle->InstantiateAsync(parent, true);
        if (co_await eng::AwaitOperation(op, token).SuppressCancellation() || !self) {
            // Instantiation may already have produced an object when the wait is cancelled or the
            // scene is gone. Nothing else here refers to it, so it is destroyed.
            if (eng::GameObject* orphan = op->Result())
                eng::Destroy(*orphan);
            co_return;
        }
        eng::GameObject* instance = op->Result();
        UINewSkinRole* model =
            instance != nullptr ? instance->GetComponent<UINewSkinRole>() : nullptr;
        // The cache holds UINewSkinRole components, so an instance without one cannot be kept.
        if (model == nullptr) {
            if (instance != nullptr)
                eng::Destroy(*instance);
            co_return;
        }
        eng::Transform& t = instance->GetTransform();
        // Position, rotation and scale are reset locally, because placement and scaling are done
        // on the root. The quaternion lists w first, making this the identity.
        t.SetLocalPosition(glm::vec3(0.f));
        t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        t.SetLocalScale(glm::vec3(1.f));
        // The model runs its work in order: the skins are worn once the body is.
        model->InitializeRoleNewSkinAsync(roleId).Forget();
        model->UpdateSkinAsync(message.MNewSkinDic).Forget();
        // Stored without waiting for the two tasks above, so a cached model may still be dressing.
        // Assigning through the index also replaces an entry whose model was destroyed.
        mRoleDic[roleId] = eng::Ref<UINewSkinRole>(model);
    }
    UINewSkinRole* model = CachedRole(roleId);
    if (message.MShow) {
        // Going from role 2 to role 5 deactivates model 2, records 5 and activates model 5.
        // Showing the current role again skips the deactivation.
        if (mCurRoleId != roleId)
            if (UINewSkinRole* last = CachedRole(mCurRoleId))
                last->GetObject().SetActive(false);
        mCurRoleId = roleId;
        if (model != nullptr)
            model->GetObject().SetActive(true);
    } else if (model != nullptr) {
        // A hide leaves mCurRoleId as it was. It comes through the same loading path, so a role
        // not yet cached is loaded and then left inactive.
        model->GetObject().SetActive(false);
    }
}

// Changes skins without touching visibility. An update for a role with no cached model is dropped,
// since the show that later makes the model brings its own skins.
eng::Task<> UIRole3DScene::UpdateAvatarAsync(Ev::UpdateNewSkinAvatar message) {
    if (UINewSkinRole* model = CachedRole(message.MRoleId))
        co_await model->UpdateSkinAsync(message.MNewSkinDic);
}

}  // namespace Marrowfen::Quillory
