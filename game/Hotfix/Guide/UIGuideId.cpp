/*
 * Gives a guide id its enumerator's spelling through a switch, with the number as the fallback.
 */
#include "Hotfix/Guide/UIGuideId.h"

#include <string>

namespace Marrowfen::Quillory {

std::string UIGuideIdName(UIGuideId id) {
    switch (id) {
        case UIGuideId::None:
            return "None";
        // Also answers for MainCityOpenSettings, which has the same value; a case of its own would
        // be a duplicate label and not compile.
        case UIGuideId::GuideStart:
            return "GuideStart";
        case UIGuideId::GuideChangeName:
            return "GuideChangeName";
        case UIGuideId::MainCityOpenMatch:
            return "MainCityOpenMatch";
        case UIGuideId::GuideSelectCombatMode:
            return "GuideSelectCombatMode";
        case UIGuideId::GuideSettlement:
            return "GuideSettlement";
        case UIGuideId::MainCityOpenTrophy:
            return "MainCityOpenTrophy";
        case UIGuideId::GuideTrophy:
            return "GuideTrophy";
        case UIGuideId::MainCityOpenRole:
            return "MainCityOpenRole";
        case UIGuideId::GuideRole:
            return "GuideRole";
        case UIGuideId::GuideMax:
            return "GuideMax";
    }
    // Reached only by values without a case, so 42 gives "42".
    return std::to_string(static_cast<int>(id));
}

}  // namespace Marrowfen::Quillory
