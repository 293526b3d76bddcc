#pragma once

#include <string>

namespace Marrowfen::Quillory {

// Hub guides. GuideStart is a second name of 1 and is the name the profile stores it under.
enum class UIGuideId : int {
    None = 0,
    MainCityOpenSettings = 1,
    GuideStart = 1,
    GuideChangeName = 2,
    MainCityOpenMatch = 3,
    GuideSelectCombatMode = 4,
    GuideSettlement = 5,
    MainCityOpenTrophy = 6,
    GuideTrophy = 7,
    MainCityOpenRole = 8,
    GuideRole = 9,
    GuideMax = 10,
};

// The one name of each value ("GuideStart" for 1); a value outside the enumeration reads as its
// decimal number, so a stray id still gets a distinct, stable name.
std::string UIGuideIdName(UIGuideId id);

}  // namespace Marrowfen::Quillory
