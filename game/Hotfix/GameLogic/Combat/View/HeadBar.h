#pragma once

#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// A fighter's overhead bar: health, name and buff icons. The bar itself comes with the view;
// until then it records the health and the buff icons it was asked for.
class HeadBar : public eng::Component {
public:
    void SetHealth(int health, int maxHealth) {
        Health = health;
        MaxHealth = maxHealth;
    }
    void OnAddBuff(int buffId, CombatCamp camp, int count) {
        BuffCalls.push_back({true, buffId, camp, count});
    }
    void OnRemoveBuff(int buffId, int count) {
        BuffCalls.push_back({false, buffId, CombatCamp::None, count});
    }
    void ClearAllBuff() { ++ClearCount; }

    struct BuffCall {
        bool add = false;
        int buffId = 0;
        CombatCamp camp = CombatCamp::None;
        int count = 0;
    };
    int Health = 0;
    int MaxHealth = 0;
    std::vector<BuffCall> BuffCalls;
    int ClearCount = 0;
};

}  // namespace Marrowfen::Quillory
