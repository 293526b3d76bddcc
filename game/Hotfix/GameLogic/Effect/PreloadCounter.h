#pragma once

#include <map>
#include <mutex>
#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"

namespace Marrowfen::Quillory {

// A recorder of what a match preloads; nothing records into it yet.
class PreloadCounter {
public:
    static PreloadCounter& Instance() {
        static PreloadCounter instance;
        return instance;
    }

    std::map<int, int> RoleIdCountDic;
    std::map<std::string, std::map<CombatCamp, int>> EffectIdCampDic;
    std::mutex locker;

    void StartRecord() {}
    void OnAddLoadRecord(const std::string& /*inEffectId*/, CombatCamp /*inCamp*/) {}
    void EndRecord() {}
};

}  // namespace Marrowfen::Quillory
