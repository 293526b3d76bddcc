#pragma once

#include "Hotfix/GameLogic/Combat/AI/AIBaseController.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

// The brawl bot: the base controller plus the poison edge, the pickups it walks to and the
// boxes it shoots open.
class AIBrawlController : public AIBaseController {
public:
    void SetAIInfo(const cfg::Ferrowick::AICharacter* aiInfo) override;
    void OnFrame() override;

    // The pickup scan: locks the nearest live pickup within 10 m that a 1-m ray can see.
    void getDropItem();
    // The box scan; `direction` gets the unit direction to the box it locked.
    void getCombatBox(glm::vec3& direction);
    // Where to stand while shooting the locked box.
    glm::vec3 getShotBoxPos();

    CombatBox* LockedBox() const { return mLockedCombatBox.Get(); }
    CombatDropItem* LockedDropItem() const { return mLockedDropItem.Get(); }

    float mLostBoxDist = 0.f;
    eng::Ref<CombatBox> mLockedCombatBox;
    eng::Ref<CombatDropItem> mLockedDropItem;
    int mObstacleMask = 67108864;
    float mCheckBrawlItemsDeltaTime = 0.1f;
    float mCheckBoxDeltaTime = 0.1f;
    float checkInPoisonCircleTime = 0.f;

private:
    CombatDropItem* LiveDropItem() const;
    void CheckPoisonEdge(float dt);
    void CheckDropItems(float dt);
    void CheckBoxes(float dt);
};

}  // namespace Marrowfen::Quillory
