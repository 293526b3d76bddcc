/*
 * Tells the type registry which collider and mover members can be filled from data, under which
 * names and as which kinds. Each Field call ties a name to a member pointer, and the layer
 * settings are registered along with the components.
 */
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"

namespace eng {

// Fields are written into the members before the first wake; shapes are built when the
// collider joins the world.
void RegisterPhysicsTypes(TypeRegistry& types) {
    // BoxCollider stands for the whole group: once it is known, a repeated call changes nothing.
    if (types.Of<BoxCollider>())
        return;
    using K = FieldKind;
    // Needed before the mesh collider, whose "mesh" field refers to this type.
    const TypeInfo& assetType = RegisterAssetObjectType(types);
    // isTrigger_ is declared in Collider, so its member pointer has the base class type; the cast
    // turns it into one of the registered class.
    types.Register<BoxCollider>("eng.BoxCollider")
        .Field("isTrigger", static_cast<bool BoxCollider::*>(&Collider::isTrigger_), K::Bool)
        .Field("center", &BoxCollider::center_, K::Vec3)
        .Field("size", &BoxCollider::size_, K::Vec3);
    types.Register<SphereCollider>("eng.SphereCollider")
        .Field("isTrigger", static_cast<bool SphereCollider::*>(&Collider::isTrigger_), K::Bool)
        .Field("center", &SphereCollider::center_, K::Vec3)
        .Field("radius", &SphereCollider::radius_, K::Float);
    types.Register<CapsuleCollider>("eng.CapsuleCollider")
        .Field("isTrigger", static_cast<bool CapsuleCollider::*>(&Collider::isTrigger_), K::Bool)
        .Field("center", &CapsuleCollider::center_, K::Vec3)
        .Field("radius", &CapsuleCollider::radius_, K::Float)
        .Field("height", &CapsuleCollider::height_, K::Float);
    // A solid body: no trigger field.
    types.Register<CharacterMover>("eng.CharacterMover")
        .Field("center", static_cast<glm::vec3 CharacterMover::*>(&CapsuleCollider::center_),
               K::Vec3)
        .Field("radius", static_cast<float CharacterMover::*>(&CapsuleCollider::radius_), K::Float)
        .Field("height", static_cast<float CharacterMover::*>(&CapsuleCollider::height_), K::Float)
        .Field("skinWidth", &CharacterMover::skinWidth_, K::Float)
        .Field("slopeLimit", &CharacterMover::slopeLimit_, K::Float);
    // No trigger field: a triangle mesh is always solid.
    types.Register<MeshCollider>("eng.MeshCollider")
        .Field("mesh", &MeshCollider::meshAsset_, K::Custom, &assetType);
    // Has its own guard, so it may also have been called separately before.
    RegisterPhysicsLayerTypes(types);
}

}  // namespace eng
