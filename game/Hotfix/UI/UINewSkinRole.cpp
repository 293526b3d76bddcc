/*
 * Dresses a role's interface model in skin parts loaded from the default asset package and reused
 * afterwards. Initialising and updating each take a ticket, wait for their turn, run their worker
 * and then raise the serving count for the next request. An update compares the wanted ids with
 * mCurrentSkinDic, parks what no longer fits and attaches the rest through LoadOrUpdatePartAsync.
 * The body comes first because it carries the attach points of head and weapon. The model can be
 * destroyed during a wait, so the workers test a weak reference to it before they touch members
 * again.
 */
#include "Hotfix/UI/UINewSkinRole.h"

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

namespace {

using cfg::Ferrowick::SkinType;

// glm's quaternion constructor takes w first, so (1, 0, 0, 0) is no rotation.
void Rest(eng::Transform& t) {
    t.SetLocalPosition(glm::vec3(0.f));
    t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    t.SetLocalScale(glm::vec3(1.f));
}

}  // namespace

// The last decimal digit becomes the suffix: skin 123 gives "Pfb_SkinU12_3", and skin 7 gives
// "Pfb_SkinU0_7".
std::string UINewSkinRole::PartAddress(int skinId) {
    return fmt::format("Pfb_SkinU{0}_{1}", skinId / 10, skinId % 10);
}

std::string UINewSkinRole::RoleAddress(int roleId) {
    return fmt::format("Pfb_Role{0}U", roleId);
}

eng::Task<bool> UINewSkinRole::WaitTurn(long long ticket) {
    std::shared_ptr<Queue> queue = queue_;
    // The first request holds ticket 0 while serving is 0, so it goes on without waiting; a second
    // one, with ticket 1, waits until the first has raised serving to 1.
    if (queue->serving == ticket)
        co_return true;
    // No capturing lambda may share a full expression with co_await (compiler bug).
    auto wait =
        eng::WaitUntil([queue, ticket] { return queue->serving == ticket; }, DestroyToken());
    const bool cancelled = co_await std::move(wait).SuppressCancellation();
    co_return !cancelled;
}

eng::Task<> UINewSkinRole::InitializeRoleNewSkinAsync(int inRoleId) {
    // The local copy keeps the counters alive if the model is destroyed during the awaits; the
    // increment at the end then still has something to write to.
    std::shared_ptr<Queue> queue = queue_;
    const long long ticket = queue->next++;
    if (co_await WaitTurn(ticket)) {
        try {
            co_await InitializeOnce(inRoleId);
        } catch (...) {
            // If an exception skipped this, serving would stay at this ticket and later requests
            // would wait until the model is destroyed.
            ++queue->serving;
            throw;
        }
    }
    ++queue->serving;
}

eng::Task<> UINewSkinRole::UpdateSkinAsync(SkinDic inDic, std::function<void()> inCallback) {
    std::shared_ptr<Queue> queue = queue_;
    const long long ticket = queue->next++;
    if (co_await WaitTurn(ticket)) {
        try {
            co_await UpdateOnce(std::move(inDic), std::move(inCallback));
        } catch (...) {
            ++queue->serving;
            throw;
        }
    }
    ++queue->serving;
}

eng::Task<> UINewSkinRole::InitializeOnce(int inRoleId) {
    eng::Ref<UINewSkinRole> self(this);
    mRoleId = inRoleId;
    skinGODic.clear();
    const SkinMap worn = GameDataMgr::Instance().GetRoleWornNewSkinDic(inRoleId);
    const int* found = worn.Find(SkinType::Body);
    // A role without a worn body asks for skin 0, address "Pfb_SkinU0_0".
    const int bodySkin = found != nullptr ? *found : 0;
    eng::Transform* bodyRoot = BodyRoot ? &BodyRoot->GetTransform() : &GetTransform();
    eng::GameObject* body = co_await LoadOrUpdatePartAsync(bodySkin, bodyRoot);
    if (!self || body == nullptr)
        co_return;
    UINewSkinBody* skinBody = body->GetComponent<UINewSkinBody>();
    if (skinBody == nullptr) {
        eng::LogError(fmt::format("-{0}没有挂上UINewSkinBody脚本哈-", bodySkin));
        skinBody = &body->AddComponent<UINewSkinBody>();
        skinBody->HPR_Head = eng::Ref<eng::GameObject>(body);
        skinBody->HPR_Weapon = eng::Ref<eng::GameObject>(body);
    }
    currentBody = eng::Ref<UINewSkinBody>(skinBody);
    mCurrentSkinDic.clear();
    // Head and weapon get no entry here, so the first update treats both as new.
    mCurrentSkinDic[SkinType::Body] = bodySkin;
}

eng::Task<> UINewSkinRole::UpdateOnce(SkinDic inDic, std::function<void()> inCallback) {
    eng::Ref<UINewSkinRole> self(this);
    // Guards the indexing below, which in a standard map would add a missing key with the value 0.
    // The callback does not run on this path.
    if (!inDic.contains(SkinType::Body) || !inDic.contains(SkinType::Head) ||
        !inDic.contains(SkinType::Weapon))
        co_return;

    // Body.
    const int body = inDic[SkinType::Body];
    const auto worn = mCurrentSkinDic.find(SkinType::Body);
    if (worn == mCurrentSkinDic.end() || worn->second != body) {
        if (worn != mCurrentSkinDic.end()) {
            if (UINewSkinBody* old = currentBody.Get()) {
                // Head and weapon leave the old body before it is parked; otherwise they would
                // move away with it as its children. Dropping their entries makes the loop below
                // attach them afresh to the new body.
                ClearPoint(old->HeadPoint());
                mCurrentSkinDic.erase(SkinType::Head);
                ClearPoint(old->WeaponPoint());
                mCurrentSkinDic.erase(SkinType::Weapon);
                Park(old->GetObject());
            } else {
                mCurrentSkinDic.erase(SkinType::Head);
                mCurrentSkinDic.erase(SkinType::Weapon);
            }
        }
        eng::Transform* bodyRoot = BodyRoot ? &BodyRoot->GetTransform() : &GetTransform();
        eng::GameObject* part = co_await LoadOrUpdatePartAsync(body, bodyRoot);
        if (!self || part == nullptr)
            co_return;
        UINewSkinBody* skinBody = part->GetComponent<UINewSkinBody>();
        currentBody = eng::Ref<UINewSkinBody>(skinBody);
        if (skinBody == nullptr) {
            eng::LogError(fmt::format("-物件{0}没有挂上UINewSkinBody脚本哈-", body));
            co_return;
        }
        mCurrentSkinDic[SkinType::Body] = body;
    }

    // Head, then weapon: an unchanged part is attached and shown again.
    const std::pair<SkinType, bool> points[] = {{SkinType::Head, true}, {SkinType::Weapon, false}};
    for (const auto& [type, isHead] : points) {
        // Read again in each round, since the body may have been destroyed during the previous
        // round's load.
        UINewSkinBody* skinBody = currentBody.Get();
        if (skinBody == nullptr)
            co_return;
        eng::Transform* point = isHead ? skinBody->HeadPoint() : skinBody->WeaponPoint();
        const int want = inDic[type];
        const auto current = mCurrentSkinDic.find(type);
        if (current != mCurrentSkinDic.end()) {
            // Going from head 11 to 12 parks 11 first; asking for 12 again parks nothing and just
            // reattaches it.
            if (current->second != want) {
                current->second = want;
                ClearPoint(point);
            }
        } else {
            mCurrentSkinDic[type] = want;
        }
        if (point == nullptr)
            continue;
        co_await LoadOrUpdatePartAsync(want, point);
        if (!self)
            co_return;
    }

    RefreshSilhouetteShadow();
    if (inCallback)
        inCallback();
}

eng::Task<eng::GameObject*> UINewSkinRole::LoadOrUpdatePartAsync(int inSkinId,
                                                                 eng::Transform* inParent) {
    if (auto it = skinGODic.find(inSkinId); it != skinGODic.end() && it->second) {
        eng::GameObject& part = *it->second.Get();
        part.GetTransform().SetParent(inParent, false);
        Rest(part.GetTransform());
        part.SetActive(true);
        co_return &part;
    }
    eng::Ref<UINewSkinRole> self(this);
    // The attach point can vanish during the load; the reference then yields null instead of a
    // dangling pointer.
    eng::Ref<eng::Transform> parent(inParent);
    eng::CancellationToken token = DestroyToken();
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr)
        co_return nullptr;
    // Counted before the outcome is known, so a failed or cancelled load counts too.
    ++partLoads_;
    std::shared_ptr<eng::AssetHandle> handle = package->LoadAssetAsync(PartAddress(inSkinId));
    // Releases the handle on every way out from here, early returns and exceptions included, and
    // keeps it held while the instance is being built.
    struct Release {
        std::shared_ptr<eng::AssetHandle> h;
        ~Release() { h->Release(); }
    } release{handle};
    if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self)
        co_return nullptr;
    // A failed load has logged the loader's error.
    if (!handle->Succeeded())
        co_return nullptr;
    auto op = handle->InstantiateAsync(parent.Get(), true);
    if (co_await eng::AwaitOperation(op, token).SuppressCancellation() || !self) {
        // The model went while the part was being built, so nobody would own a finished instance;
        // it is destroyed here.
        if (eng::GameObject* orphan = op->Result())
            eng::Destroy(*orphan);
        co_return nullptr;
    }
    eng::GameObject* part = op->Result();
    if (part == nullptr)
        co_return nullptr;
    Rest(part->GetTransform());
    skinGODic.try_emplace(inSkinId, eng::Ref<eng::GameObject>(part));
    co_return part;
}

// Scale and active flag are left as they are; LoadOrUpdatePartAsync sets both when it takes the
// part from the cache.
void UINewSkinRole::Park(eng::GameObject& part) {
    eng::Transform& t = part.GetTransform();
    t.SetParent(FreeGORoot ? &FreeGORoot->GetTransform() : nullptr, false);
    t.SetLocalPosition(glm::vec3(0.f));
    t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
}

void UINewSkinRole::ClearPoint(eng::Transform* point) {
    if (point == nullptr)
        return;
    // Parking takes child 0 off the point and shortens the list, so the index stays 0: three
    // children go 3, 2, 1, 0.
    while (point->ChildCount() > 0) {
        const int before = point->ChildCount();
        Park(point->GetChild(0)->GetObject());
        // A point that is itself the parking node (or holds it) would never empty.
        if (point->ChildCount() >= before)
            break;
    }
}

void UINewSkinRole::RefreshSilhouetteShadow() {
    if (auto* shadow = GetObject().GetComponent<UIAvatarSilhouetteShadow>())
        shadow->RefreshShadows();
}

// Reaches the materials present at the time of the call; a part loaded later keeps its own width
// until this is called again. Disabled renderers are skipped.
void UINewSkinRole::SetOutlineWidth(float inWidth) {
    const int kOutlineWidth = eng::PropertyId("_Outline_Width");
    for (eng::MeshRenderer* renderer : GetObject().GetComponentsInChildren<eng::MeshRenderer>())
        if (renderer->Enabled())
            for (eng::Material* material : renderer->GetMaterials())
                material->SetFloat(kOutlineWidth, inWidth);
}

}  // namespace Marrowfen::Quillory
