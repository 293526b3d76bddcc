/*
 * Adds the game-mode singleton, the combat types and the match screens to the type registry in one
 * batch, which runs once per registry.
 */
#include "Hotfix/GameLogic/GamePlay/register_game_mode_types.h"

#include "Hotfix/GameLogic/Combat/Base/KpBulletLogicAgent.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/Role03SkillTrigger.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/UI/Logic/register_combat_screen_types.h"
#include "Hotfix/UI/Logic/register_guide_arena_screen_types.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

void RegisterGameModeTypes(eng::TypeRegistry& types) {
    // GameLogicSingleton marks the whole batch. It is the first type registered below, so finding
    // it means the rest must not be added again; keep it first.
    if (types.Of<GameLogicSingleton>() != nullptr)
        return;
    using K = eng::FieldKind;
    types.Register<GameLogicSingleton>("Marrowfen.Quillory.GameLogicSingleton");
    types.Register<CombatLogicSingleton>("Marrowfen.Quillory.CombatLogicSingleton");
    types.Register<BulletManager>("Marrowfen.Quillory.BulletManager");
    RegisterCombatTypes(types);
    types.Register<Role03SkillTrigger>("Marrowfen.Quillory.Role03SkillTrigger");
    // Each field pairs a text name with a member pointer and a kind. The name is a plain string,
    // so renaming the C++ member leaves the registered name as it was.
    types.Register<KpBulletLogicAgent>("Marrowfen.Quillory.KpBulletLogicAgent")
        .Field("maxLifeTime", &KpBulletLogicAgent::maxLifeTime, K::Float)
        .Field("IsVariant", &KpBulletLogicAgent::IsVariant, K::Bool)
        .Field("CheckBuffId", &KpBulletLogicAgent::CheckBuffId, K::Int)
        .Field("NormalRoot", &KpBulletLogicAgent::NormalRoot, K::ObjectRef)
        .Field("VariantRoot", &KpBulletLogicAgent::VariantRoot, K::ObjectRef)
        .Field("CameraShakeId", &KpBulletLogicAgent::CameraShakeId, K::Int);
    // The match scenes open these first.
    Hotfix::UI::RegisterCombatScreenTypes(types);
    // OpenMatchScreen looks for a class under Hotfix.UI. and falls back to the bare name when the
    // registry has none.
    Hotfix::UI::RegisterGuideArenaScreenTypes(types);
}

}  // namespace Marrowfen::Quillory
