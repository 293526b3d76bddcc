#pragma once

#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/component.h"

namespace cfg::Ferrowick {
class CombatItem;
}

namespace Marrowfen::Quillory {

// An enemy fighter inside a trap: seconds to its next buff and its player id.
struct TrapTriggerItem {
    float NextTime = 0.f;
    int PlayerId = 0;
};

// The trap a grenade leaves where it lands, on the effect object the bullet shows. For its
// alive time it paints the ground around it in its owner's colour and, at the same period,
// buffs every fighter of another camp inside its own trigger (on this object: trigger events
// reach the components of the collider's object). Then it hands its effect back for recycling.
// It keeps counting while the fight is paused. Values a row does not give stay as the object
// holds them, so a reused trap keeps the previous trap's.
class CombatTrapItem : public eng::Component {
public:
    CombatCamp mCamp = CombatCamp::None;
    int mOwnerPlayerId = 0;
    int mEffectGuid = 0;
    std::vector<int> buffIdList;
    float aliveTime = 1.f;       // [Unit: s]
    float checkInterval = 0.1f;  // [Unit: s]
    float paintRadius = 2.5f;    // [Unit: m]
    float paintNextTime = 0.f;   // [Unit: s]
    bool running = false;
    std::vector<TrapTriggerItem> triggerItemList;

    void Initialize(int inEffectGuid, int inPlayerId, CombatCamp inCamp,
                    const cfg::Ferrowick::CombatItem* inItemData, float inPaintRadius);
    void PaintAtTrapPosition();
    void AddBuffToCharacter(int inCharacterId);

    void OnFrame() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
};

}  // namespace Marrowfen::Quillory
