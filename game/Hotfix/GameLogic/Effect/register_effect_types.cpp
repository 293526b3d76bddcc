/*
 * Registers the particle scaler and its per-system settings, together with the engine's effect and
 * physics types. The settings struct comes first, then a list of it, and then the scaler whose
 * field holds that list.
 */
#include "Hotfix/GameLogic/Effect/register_effect_types.h"

#include "Hotfix/GameLogic/Effect/MultiParticleScaler.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/fx/register_fx_types.h"
#include "engine/physics/collider.h"

namespace Marrowfen::Quillory {

void RegisterEffectTypes(eng::TypeRegistry& types) {
    // Runs ahead of the early return, so the engine types are requested on every call, even when
    // the scaler is already known. It also has to come before the particle system lookup below.
    eng::RegisterFxTypes(types);
    // Bullets and the beam carry colliders.
    eng::RegisterPhysicsTypes(types);
    if (types.Of<MultiParticleScaler>() != nullptr)
        return;
    using K = eng::FieldKind;
    const eng::TypeInfo* particleSystem = types.Of<eng::ParticleSystem>();
    // Only the reference and the two switches come from data. The original curve, the original
    // length and the captured flag are filled at run time, so they are left out.
    auto& config =
        types.Register<ParticleControlConfig>("Marrowfen.Quillory.ParticleControlConfig")
            .Field("particleSystem", &ParticleControlConfig::particleSystem, K::ComponentRef,
                   particleSystem)
            .Field("controlShapeLength", &ParticleControlConfig::controlShapeLength, K::Bool)
            .Field("controlSizeOverLifeZ", &ParticleControlConfig::controlSizeOverLifeZ, K::Bool)
            .Info();
    auto& configs = eng::RegisterListType<ParticleControlConfig>(
        types, "Marrowfen.Quillory.ParticleControlConfigList", K::Struct, &config);
    types.Register<MultiParticleScaler>("Marrowfen.Quillory.MultiParticleScaler")
        .Field("particleConfigs", &MultiParticleScaler::particleConfigs, K::List, &configs);
}

}  // namespace Marrowfen::Quillory
