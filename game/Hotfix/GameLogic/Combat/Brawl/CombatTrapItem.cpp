/*
 * Drives a grenade trap with countdowns that are lowered by the frame time. Initialize sets the
 * owner, timings and buffs and empties the list of fighters inside; trigger events then add and
 * remove entries. OnFrame counts down the trap's life, the shared paint timer and one buff timer
 * per entry, acting whenever one reaches zero. Painting and buffs go through the match controller
 * and are skipped when it is not alive.
 */
#include "Hotfix/GameLogic/Combat/Brawl/CombatTrapItem.h"

#include <algorithm>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbCombatItem.h"
#include "engine/core/engine.h"
#include "engine/fx/particle_system.h"
#include "engine/physics/collider.h"

namespace Marrowfen::Quillory {

namespace {

// The fighter view on a collider's object, when its fighter is of another camp than `camp`.
PlayerView* EnemyView(eng::Collider& other, CombatCamp camp) {
    PlayerView* view = other.GetObject().GetComponent<PlayerView>();
    if (view == nullptr || !view->MCharacterSystem())
        return nullptr;
    return view->MCharacterSystem()->MCamp != camp ? view : nullptr;
}

}  // namespace

void CombatTrapItem::Initialize(int inEffectGuid, int inPlayerId, CombatCamp inCamp,
                                const cfg::Ferrowick::CombatItem* inItemData, float inPaintRadius) {
    mOwnerPlayerId = inPlayerId;
    mEffectGuid = inEffectGuid;
    mCamp = inCamp;
    paintRadius = inPaintRadius;
    eng::PlayParticlesUnder(&GetObject(), false);
    running = true;
    if (inItemData != nullptr) {
        const std::vector<float>& f = inItemData->FloatParams;
        // Life and period are taken only as a pair. A row of {5, 0.5} keeps the radius passed in,
        // while {5, 0.5, 3} replaces it with 3.
        if (f.size() >= 2) {
            aliveTime = f[0];
            checkInterval = f[1];
        }
        if (f.size() >= 3)
            paintRadius = f[2];
        buffIdList = inItemData->Properties;
    } else {
        buffIdList.clear();
    }
    // A reused trap must not go on buffing the fighters of its previous placement.
    triggerItemList.clear();
    // The first paint comes one full period after the start, not at once.
    paintNextTime = checkInterval;
    if (GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayCombatAudio("grenade_vortex_loop", GetTransform().Position(), 1,
                                                1.f);
}

void CombatTrapItem::PaintAtTrapPosition() {
    if (!CombatLogicSingleton::isInstanceAlive())
        return;
    const glm::vec3 p = GetTransform().Position();
    // Paint goes down at a fixed height of 0.12, whatever the height of the trap itself.
    CombatLogicSingleton::Instance().OnTriggerPaintable(mOwnerPlayerId, 1, {p.x, 0.12f, p.z}, 0.f,
                                                        paintRadius);
}

void CombatTrapItem::AddBuffToCharacter(int inCharacterId) {
    if (!CombatLogicSingleton::isInstanceAlive())
        return;
    std::shared_ptr<CharacterSystem> fighter =
        CombatLogicSingleton::Instance().GetCharacterSystem(inCharacterId);
    if (!fighter)
        return;
    // The trap's owner is passed as the source of each buff, not the fighter who receives it.
    for (int buff : buffIdList)
        fighter->AttachBuff(mOwnerPlayerId, buff);
}

void CombatTrapItem::OnFrame() {
    if (!running)
        return;
    const eng::PartScope part(MatchParts::Traps);
    eng::Engine* engine = eng::Engine::Current();
    const float dt = engine != nullptr ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
    aliveTime -= dt;
    if (aliveTime <= 0.f) {
        EffectManager::Instance().RecycleEffect(mEffectGuid);
        running = false;
    }
    paintNextTime -= dt;
    if (paintNextTime <= 0.f) {
        // The timer restarts from a full period and drops the overshoot. With a period of 0.1 s
        // and frames of 0.04 s, the paint comes every third frame, 0.12 s apart.
        paintNextTime = checkInterval;
        PaintAtTrapPosition();
    }
    // By index: a buff may end a fighter's life, and its exit edits the list.
    for (std::size_t k = 0; k < triggerItemList.size(); ++k) {
        TrapTriggerItem& item = triggerItemList[k];
        item.NextTime -= dt;
        if (item.NextTime <= 0.f) {
            // Reset before the buff is given: that call may erase this entry, after which the
            // reference must not be used.
            item.NextTime = checkInterval;
            AddBuffToCharacter(item.PlayerId);
        }
    }
}

void CombatTrapItem::OnTriggerEnter(eng::Collider& other) {
    // A timer of 0 makes the first buff due on the next running frame; later ones follow at
    // checkInterval.
    if (PlayerView* view = EnemyView(other, mCamp))
        triggerItemList.push_back({0.f, view->MCharacterSystem()->MId});
}

void CombatTrapItem::OnTriggerExit(eng::Collider& other) {
    PlayerView* view = EnemyView(other, mCamp);
    if (view == nullptr)
        return;
    const int id = view->MCharacterSystem()->MId;
    // Matched by player id, since entries hold no pointer to the fighter. An exit without an
    // entry, such as one after Initialize emptied the list, changes nothing.
    auto it = std::find_if(triggerItemList.begin(), triggerItemList.end(),
                           [id](const TrapTriggerItem& t) { return t.PlayerId == id; });
    if (it != triggerItemList.end())
        triggerItemList.erase(it);
}

}  // namespace Marrowfen::Quillory
