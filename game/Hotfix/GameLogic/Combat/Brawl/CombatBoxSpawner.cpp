/*
 * Turns the spawner's child transforms into boxes, one after another. The first frame starts a
 * coroutine that looks each child's object name up as a row key, awaits that row's prefab, copies
 * the child's pose and initialises the box. Drop info is readied after the loop, once no more
 * boxes will be added; cancellation skips that step and the Finished flag.
 */
#include "Hotfix/GameLogic/Combat/Brawl/CombatBoxSpawner.h"

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/BrawlInstance.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory {

void CombatBoxSpawner::OnFirstFrame() {
    SpawnBoxes().Forget();
}

eng::Task<> CombatBoxSpawner::SpawnBoxes() {
    const eng::CancellationToken token = DestroyToken();
    std::vector<eng::Ref<eng::Transform>> anchors;
    // The awaits below spread the loop over frames, so the children are held as refs: one that is
    // gone by its turn reads as null.
    for (eng::Transform* child : GetTransform().Children())
        anchors.emplace_back(child);
    for (const eng::Ref<eng::Transform>& ref : anchors) {
        eng::Transform* anchor = ref.Get();
        const GameDataMgr& data = GameDataMgr::Instance();
        if (anchor == nullptr || !data.ConfigTables)
            continue;
        const cfg::Ferrowick::CombatItem* row =
            data.ConfigTables->TbCombatItem().GetOrDefault(anchor->GetObject().Name());
        if (row == nullptr)
            continue;
        BrawlInstance made = co_await LoadBrawlInstance(row->PrefabName, token);
        // The token is this object's own, so nothing of the spawner is touched after a cancel.
        if (made.step == BrawlInstanceStep::Cancelled)
            co_return;
        if (made.object == nullptr)
            continue;
        // The anchor may have gone with the scene while the box loaded.
        if (eng::Transform* still = ref.Get()) {
            made.object->GetTransform().SetPosition(still->Position());
            made.object->GetTransform().SetRotation(still->Rotation());
        }
        if (CombatBox* box = made.object->GetComponent<CombatBox>())
            box->InitializeBox(row);
    }
    CombatLogicSingleton::Instance().InitializeDropItemsInfo();
    Finished = true;
    eng::Destroy(GetObject());
}

}  // namespace Marrowfen::Quillory
