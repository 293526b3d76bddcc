/*
 * Fills one type registry by calling the registration function of each engine and game module in
 * turn. Engine modules come first, then the shared interface and framework types, then the game's
 * screens, data, match and effect types. Control runs straight through with no branches, so an
 * exception from one call leaves the earlier groups registered and the later ones absent. The
 * registry is passed by reference and stays the caller's.
 */
#include "register_game_types.h"

#include "ChannelSdks/UnhandledErrors.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Combat/AI/PatrolPointManager.h"
#include "Hotfix/GameLogic/Combat/Brawl/register_trap_and_circle_types.h"
#include "Hotfix/GameLogic/Combat/Guide/register_guide_match_types.h"
#include "Hotfix/GameLogic/Effect/register_effect_component_types.h"
#include "Hotfix/GameLogic/Effect/register_effect_types.h"
#include "Hotfix/GameLogic/GamePlay/register_game_mode_types.h"
#include "Hotfix/GameLogic/Paint/register_paint_types.h"
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Tabrel/Loader/TabrelLoader.h"
#include "Hotfix/Timeline/CombatCameraContrl/register_combat_camera_types.h"
#include "Hotfix/Timeline/register_hub_timeline_types.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Common/register_ui_common_types.h"
#include "Hotfix/UI/Logic/register_combat_screen_types.h"
#include "Hotfix/UI/Logic/register_guide_arena_screen_types.h"
#include "Hotfix/UI/Logic/register_main_city_menu_types.h"
#include "Hotfix/UI/Logic/register_main_city_screen_types.h"
#include "Hotfix/UI/Logic/register_match_screen_types.h"
#include "Hotfix/UI/Logic/register_role_screen_types.h"
#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"
#include "Hotfix/register_startup_types.h"
#include "Other/GameConfig.h"
#include "Other/register_devlog_types.h"
#include "PatchLogic/PatchEventDefine.h"
#include "PatchLogic/PatchWindow.h"
#include "engine/camera/register_camera_types.h"
#include "engine/input/register_input_types.h"
#include "engine/nav/register_nav_types.h"
#include "engine/physics/collider.h"
#include "engine/timeline/register_timeline_types.h"
#include "engine/ui/events.h"
#include "engine/ui/register_ui_types.h"
#include "register_framework_types.h"

// Apart from the error sink, each statement only adds to the given registry. The sink is set
// without reference to that registry, and its lambda captures nothing, so it does not depend on
// how long the registry lives.
void RegisterGameTypes(eng::TypeRegistry& types) {
    eng::ui::RegisterUiTypes(types);
    // The on-screen controls of the combat screens.
    eng::input::RegisterInputTypes(types);
    // Match scenes carry colliders and their navigation surface.
    eng::RegisterPhysicsTypes(types);
    eng::RegisterNavTypes(types);
    // Match and hub scenes carry timeline players, follow cameras and camera brains.
    eng::RegisterTimelineTypes(types);
    eng::RegisterCameraTypes(types);
    // The game's own timeline types follow the engine's. Timeline assets are checked against this
    // same registry during a package build, so track and clip types left out here are unknown to
    // that check as well.
    Marrowfen::Quillory::RegisterHubTimelineTypes(types);
    // A failing UI handler reaches the same notice as any other unhandled error.
    eng::ui::SetErrorSink(
        [](std::exception_ptr error) { ChannelSdks::RaiseUnhandledError(error); });
    RegisterUICommonTypes(types);
    // Brings in CombatCamp, UIGuideId and SkinType along with the interface messages. Keep it
    // ahead of any group whose fields name one of these enumerations.
    RegisterGameFrameworkTypes(types);
    // After the framework's enumerations, which the guides' fields name.
    Marrowfen::Quillory::RegisterGuideTypes(types);
    Marrowfen::Quillory::RegisterUIMgrTypes(types);
    // Screens are registered in groups, one function for each area. These four come here, and the
    // guide arena and combat screens follow near the end, after the game mode, effect and match
    // types.
    Hotfix::UI::RegisterMainCityScreenTypes(types);
    Hotfix::UI::RegisterMainCityMenuTypes(types);
    Hotfix::UI::RegisterMatchScreenTypes(types);
    Hotfix::UI::RegisterRoleScreenTypes(types);
    RegisterGameConfigTypes(types);
    RegisterPatchEventTypes(types);
    RegisterPatchWindowTypes(types);
    // From here on most groups live in Marrowfen::Quillory, while a few are global functions. The
    // qualifier has to match the module's own header, so check it there when adding or moving a
    // call.
    Marrowfen::Quillory::RegisterTabrelTypes(types);
    RegisterDevelopmentLogTypes(types);
    Marrowfen::Quillory::RegisterPaintTypes(types);
    Marrowfen::Quillory::RegisterGameAudioTypes(types);
    Marrowfen::Quillory::RegisterGameModeTypes(types);
    RegisterStartupTypes(types);
    // Effects are split over two functions from two headers, and both calls are needed for the
    // full set.
    Marrowfen::Quillory::RegisterEffectTypes(types);
    Marrowfen::Quillory::RegisterEffectComponentTypes(types);
    Marrowfen::Quillory::RegisterPatrolPointTypes(types);
    Marrowfen::Quillory::RegisterCombatCameraTypes(types);
    Marrowfen::Quillory::RegisterTrapAndCircleTypes(types);
    Marrowfen::Quillory::RegisterGuideMatchTypes(types);
    // The remaining two screen groups. A new screen group needs its own call in this function,
    // since including its header alone registers nothing here.
    Hotfix::UI::RegisterGuideArenaScreenTypes(types);
    Hotfix::UI::RegisterCombatScreenTypes(types);
    Marrowfen::Quillory::RegisterAvatarSilhouetteTypes(types);
}
