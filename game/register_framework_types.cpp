/*
 * Enters a group of the game's enumerations, one component and the interface messages into the
 * type registry, under the full names used to look them up. Each enumeration is a list of name and
 * number pairs, and the component is described by its fields. It is a single pass that keeps
 * nothing itself; RegisterGameTypes calls it before the guide types, whose fields name these
 * enumerations.
 */
#include "register_framework_types.h"

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/DownloadAgent.h"
#include "Hotfix/Guide/UIGuideId.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/SkinType.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/type_registry.h"

// The names and numbers below are written out by hand, not derived from the C++ enumerators. An
// enumerator that is added, renamed or renumbered must be changed here as well, or the registry
// and the code will disagree.
void RegisterGameFrameworkTypes(eng::TypeRegistry& types) {
    using namespace Marrowfen::Quillory;

    // CampMax is one past the last camp, 9 after Camp8, so adding a camp moves it. GuideMax stands
    // in the same relation to GuideRole, 10 after 9.
    types.RegisterEnum<CombatCamp>("Marrowfen.Quillory.CombatCamp", {{"None", 0},
                                                                     {"Camp1", 1},
                                                                     {"Camp2", 2},
                                                                     {"Camp3", 3},
                                                                     {"Camp4", 4},
                                                                     {"Camp5", 5},
                                                                     {"Camp6", 6},
                                                                     {"Camp7", 7},
                                                                     {"Camp8", 8},
                                                                     {"CampMax", 9}});
    // GuideStart comes before MainCityOpenSettings so that a lookup of 1 by value names it the
    // way the profile stores it.
    types.RegisterEnum<UIGuideId>("Marrowfen.Quillory.UIGuideId", {{"None", 0},
                                                                   {"GuideStart", 1},
                                                                   {"MainCityOpenSettings", 1},
                                                                   {"GuideChangeName", 2},
                                                                   {"MainCityOpenMatch", 3},
                                                                   {"GuideSelectCombatMode", 4},
                                                                   {"GuideSettlement", 5},
                                                                   {"MainCityOpenTrophy", 6},
                                                                   {"GuideTrophy", 7},
                                                                   {"MainCityOpenRole", 8},
                                                                   {"GuideRole", 9},
                                                                   {"GuideMax", 10}});
    // Numbering starts at Head, so here 0 is a real part; in the two enumerations above 0 is None.
    types.RegisterEnum<cfg::Ferrowick::SkinType>("cfg.Ferrowick.SkinType",
                                                 {{"Head", 0}, {"Body", 1}, {"Weapon", 2}});

    // The four fields are registered as object references, not plain values. Each string is the
    // name the registry knows the field by, so renaming a C++ member does not require changing it,
    // while changing the string does affect data that uses it.
    types.Register<DownloadAgent>("Marrowfen.Quillory.DownloadAgent")
        .Field("Tip", &DownloadAgent::Tip, eng::FieldKind::ObjectRef)
        .Field("ProgText", &DownloadAgent::ProgText, eng::FieldKind::ObjectRef)
        .Field("ProgImg", &DownloadAgent::ProgImg, eng::FieldKind::ObjectRef)
        .Field("ProgGO", &DownloadAgent::ProgGO, eng::FieldKind::ObjectRef);

    // The messages are registered by their own function, next to their definitions, so a new
    // message is added there and not in this list.
    RegisterUIEventDefineTypes(types);
}
