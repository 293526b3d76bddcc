// The brawl's dropped pickups: scattered around their drop point, listed while they lie on the
// floor and pooled per template once picked.
#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/Brawl/BrawlInstance.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {

constexpr const char* kLoadFailed = "加载掉落物预制体失败：";
constexpr const char* kInstantiateFailed = "实例化掉落物失败：";
constexpr float kDropRadius = 1.f;
constexpr float kDropSpacing = 0.3f;
constexpr int kDropRedraws = 5;
// A generator that never lands in the disc (a stuck script) must not hang the frame.
constexpr int kDiscTries = 100;

// Draws points in the square until one falls in the disc, which spreads them evenly; scaling a
// random radius would crowd the centre. About 78 of 100 even draws land inside, so running out of
// tries means a generator that is not random, and the centre is returned.
glm::vec2 DrawInUnitDisc() {
    for (int i = 0; i < kDiscTries; ++i) {
        const float x = ProfileServices::RandomRange(-1.f, 1.f);
        const float y = ProfileServices::RandomRange(-1.f, 1.f);
        if (x * x + y * y <= 1.f)
            return {x, y};
    }
    return {0.f, 0.f};
}

}  // namespace

// The presence of dropItems marks the setup as done, so a second call keeps the existing lists and
// pool. The inner block releases the first lock before the second is taken; the two are not held
// together.
void CombatLogicSingleton::InitializeDropItemsInfo() {
    if (dropItems)
        return;
    dropItems.emplace();
    {
        std::lock_guard<std::mutex> lock(_dropItemLock);
        tobeAddDropItems.emplace();
    }
    tobeRemoveDropItems.emplace();
    std::lock_guard<std::mutex> lock(_cachedDicLock);
    cachedDictionary.emplace();
}

// Records the request even when the match is paused and nothing is dropped. Items are made one
// after another, and each is listed before the next is placed, so later ones keep their distance
// from earlier ones.
eng::Task<> CombatLogicSingleton::CreateDropItem(int itemId, int count, glm::vec3 dropPoint) {
    DropItemRequests.push_back({itemId, count, dropPoint});
    if (IsPauseCombat)
        co_return;
    const GameDataMgr& data = GameDataMgr::Instance();
    const cfg::Ferrowick::CombatItem* row =
        data.ConfigTables ? data.ConfigTables->TbCombatItem().GetOrDefault(std::to_string(itemId))
                          : nullptr;
    if (row == nullptr || !dropItems)
        co_return;
    // The controller may be destroyed while a template loads: after every wait the token is
    // read before anything of this object.
    const eng::CancellationToken token = DestroyToken();
    // Copied because the row may be gone after the first wait, while later rounds of the loop
    // still need the name.
    const std::string name = row->PrefabName;
    for (int i = 0; i < count; ++i) {
        eng::GameObject* object = co_await GetDropItem(name);
        // The instance arrived after its controller was destroyed. No list or pool will take it,
        // so it is destroyed here.
        if (token.IsCancellationRequested()) {
            if (object != nullptr)
                eng::Destroy(*object);
            co_return;
        }
        // One failed instance does not stop the rest: a count of 3 with one failure drops 2.
        if (object == nullptr)
            continue;
        // Rows are read again: the tables may have been replaced meanwhile.
        const GameDataMgr& now = GameDataMgr::Instance();
        const cfg::Ferrowick::CombatItem* current =
            now.ConfigTables ? now.ConfigTables->TbCombatItem().GetOrDefault(std::to_string(itemId))
                             : nullptr;
        eng::Transform& transform = object->GetTransform();
        transform.SetPosition(GetDropPosition(dropPoint, kDropRadius, kDropSpacing));
        transform.SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        if (CombatDropItem* item = object->GetComponent<CombatDropItem>())
            item->InitializeDropItem(current);
        // Taken only after GetDropPosition has returned, because that locks the same non-recursive
        // mutex. It is released at the end of the round, before the next wait.
        std::lock_guard<std::mutex> lock(_dropItemLock);
        if (tobeAddDropItems)
            tobeAddDropItems->emplace_back(&transform);
    }
}

// Takes a pooled object if a live one exists, otherwise loads a new one; null means neither
// worked. The name is taken by value since the coroutine can outlive the caller's string.
eng::Task<eng::GameObject*> CombatLogicSingleton::GetDropItem(std::string name) {
    {
        // This block ends before the load below, so the mutex is not held while the coroutine is
        // suspended.
        std::lock_guard<std::mutex> lock(_cachedDicLock);
        if (cachedDictionary) {
            auto it = cachedDictionary->find(name);
            if (it != cachedDictionary->end()) {
                std::deque<eng::Ref<eng::GameObject>>& queue = it->second;
                // Pooled objects die with their scene: those are dropped, never activated.
                while (!queue.empty()) {
                    eng::GameObject* pooled = queue.front().Get();
                    queue.pop_front();
                    if (pooled != nullptr && !pooled->IsPendingDestroy()) {
                        pooled->SetActive(true);
                        co_return pooled;
                    }
                }
            }
        }
    }
    const eng::CancellationToken token = DestroyToken();
    BrawlInstance made = co_await LoadBrawlInstance(name, token);
    switch (made.step) {
        case BrawlInstanceStep::Made:
            co_return made.object;
        case BrawlInstanceStep::LoadFailed:
            eng::LogError(kLoadFailed + name);
            break;
        case BrawlInstanceStep::InstantiateFailed:
            eng::LogError(kInstantiateFailed + name);
            break;
        // A cancelled load is no error and stays silent; the caller sees null as with the
        // failures.
        case BrawlInstanceStep::Cancelled:
            break;
    }
    co_return nullptr;
}

// Tries for a point that keeps the spacing, at the height of the centre. With 5 redraws up to six
// points are drawn: the first five are tested and the sixth is taken untested, so crowded spots
// can still overlap.
glm::vec3 CombatLogicSingleton::GetDropPosition(glm::vec3 center, float radius, float spacing) {
    auto draw = [&] {
        const glm::vec2 d = DrawInUnitDisc() * radius;
        return glm::vec3(center.x + d.x, center.y, center.z + d.y);
    };
    glm::vec3 point = draw();
    for (int redraw = 1; dropItems && redraw <= kDropRedraws; ++redraw) {
        if (!IsOverlappiontWith(point, spacing))
            break;
        point = draw();
        // The last redraw is used as it falls.
        if (redraw == kDropRedraws)
            break;
    }
    return point;
}

// Looks through both lists, since fresh items wait in tobeAddDropItems until the next
// UpdateDropItems. A distance equal to the spacing is still accepted, and destroyed entries are
// passed over.
bool CombatLogicSingleton::IsOverlappiontWith(glm::vec3 position, float spacing) {
    auto near = [&](const std::vector<eng::Ref<eng::Transform>>& list) {
        for (const eng::Ref<eng::Transform>& ref : list)
            if (eng::Transform* t = ref.Get();
                t != nullptr && glm::distance(t->Position(), position) < spacing)
                return true;
        return false;
    };
    if (dropItems && near(*dropItems))
        return true;
    std::lock_guard<std::mutex> lock(_dropItemLock);
    return tobeAddDropItems && near(*tobeAddDropItems);
}

// Only queues the item. Taking it off the floor list, hiding and pooling it are left to
// UpdateDropItems.
void CombatLogicSingleton::OnDropItemPicked(CombatDropItem* dropItem) {
    if (dropItem == nullptr || !tobeRemoveDropItems)
        return;
    tobeRemoveDropItems->emplace_back(dropItem);
}

void CombatLogicSingleton::UpdateDropItems() {
    const eng::PartScope part(MatchParts::Pickups);
    {
        // Waiting items are merged before picks are handled. Otherwise an item dropped and picked
        // between two updates would not be found in dropItems, and would be listed as lying on the
        // floor after it had been pooled.
        std::lock_guard<std::mutex> lock(_dropItemLock);
        if (tobeAddDropItems && dropItems) {
            dropItems->insert(dropItems->end(), tobeAddDropItems->begin(), tobeAddDropItems->end());
            tobeAddDropItems->clear();
        }
    }
    // InitializeDropItemsInfo creates dropItems ahead of this list, and the dereference below
    // relies on the two being present together.
    if (!tobeRemoveDropItems)
        return;
    // Destroyed entries (gone with their scene) are passed over.
    std::erase_if(*dropItems,
                  [](const eng::Ref<eng::Transform>& ref) { return ref.Get() == nullptr; });
    for (const eng::Ref<CombatDropItem>& ref : *tobeRemoveDropItems) {
        CombatDropItem* item = ref.Get();
        if (item == nullptr)
            continue;
        eng::Transform* transform = &item->GetTransform();
        std::erase_if(*dropItems, [transform](const eng::Ref<eng::Transform>& t) {
            return t.Get() == transform;
        });
        item->GetObject().SetActive(false);
        std::lock_guard<std::mutex> lock(_cachedDicLock);
        // The key has to equal the name CreateDropItem passes to GetDropItem, or the object would
        // never be reused. The first item of a template creates its queue.
        if (cachedDictionary)
            (*cachedDictionary)[item->PrefabName()].emplace_back(&item->GetObject());
    }
    tobeRemoveDropItems->clear();
}

}  // namespace Marrowfen::Quillory
