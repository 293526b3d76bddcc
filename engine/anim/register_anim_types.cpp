/*
 * Adds the animator and the base type of state behaviours to the type registry, taking the
 * animator's own entry as the sign that this was done before.
 */
#include "engine/anim/register_anim_types.h"

#include "engine/anim/animator.h"
#include "engine/anim/state_behaviour_types.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"

namespace eng {

void RegisterAnimTypes(TypeRegistry& types) {
    if (types.Of<Animator>() != nullptr)
        return;
    StateBehaviourType(types);
    const TypeInfo& asset = RegisterAssetObjectType(types);
    types.Register<Animator>("eng.Animator")
        .Field("graph", &Animator::graphAsset, FieldKind::Custom, &asset)
        .Field("speed", &Animator::speed, FieldKind::Float);
}

}  // namespace eng
