// Hits, cones and splashes. Until the damage and paint rules land these record what they were
// asked, so the shooters and the trigger agents can be checked against them.
#include <fmt/format.h>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/TbSkill.h"

namespace Marrowfen::Quillory {

namespace {

std::string Point(glm::vec3 p) {
    return fmt::format("{:.2f},{:.2f},{:.2f}", p.x, p.y, p.z);
}

}  // namespace

void CombatLogicSingleton::SetOtherRoleAtkParams(int atkerId, CombatCamp camp, glm::vec3 position,
                                                 float angle, float distance, int hitCharacterId,
                                                 int damage) {
    DamageCalls.push_back(fmt::format("SetOtherRoleAtkParams({},{},{},{:.2f},{:.2f},{},{})",
                                      atkerId, static_cast<int>(camp), Point(position), angle,
                                      distance, hitCharacterId, damage));
}

void CombatLogicSingleton::MakeFanDamage(int atkerId, const cfg::Ferrowick::Skill* skillCfg) {
    DamageCalls.push_back(
        fmt::format("MakeFanDamage({},{})", atkerId, skillCfg != nullptr ? skillCfg->Id : 0));
}

void CombatLogicSingleton::AdditionPaint(int atkerId, int paintId, glm::vec3 position, float angle,
                                         float paintRadius) {
    DamageCalls.push_back(fmt::format("AdditionPaint({},{},{},{:.2f},{:.2f})", atkerId, paintId,
                                      Point(position), angle, paintRadius));
}

void CombatLogicSingleton::OnCharacterDie(int dieId, int paintId, int brushIndex,
                                          glm::vec3 position) {
    DamageCalls.push_back(
        fmt::format("OnCharacterDie({},{},{},{})", dieId, paintId, brushIndex, Point(position)));
}

void CombatLogicSingleton::OnCharacterDive(int diveId, int paintId, int brushIndex,
                                           glm::vec3 position) {
    DamageCalls.push_back(
        fmt::format("OnCharacterDive({},{},{},{})", diveId, paintId, brushIndex, Point(position)));
}

}  // namespace Marrowfen::Quillory
