/*
 * Registers the splat components under their scene names, with the fields that can be set by name.
 */
#include "Hotfix/GameLogic/Paint/Splat/register_splat_types.h"

#include "Hotfix/GameLogic/Paint/Splat/SplatManager.h"
#include "engine/core/type_registry.h"

namespace Blotmere {

void RegisterSplatTypes(eng::TypeRegistry& types) {
    // SplatManager stands for the whole group: it is registered first, so finding it means an
    // earlier call already ran.
    if (types.Of<SplatManager>() != nullptr)
        return;
    using K = eng::FieldKind;
    types.Register<SplatManager>("Blotmere.SplatManager")
        .Field("smoothWorldPos", &SplatManager::smoothWorldPos, K::Bool);
    // No fields, since its renderer is looked up on wake.
    types.Register<SplatObject>("Blotmere.SplatObject");
    types.Register<SplatTest>("Blotmere.SplatTest")
        .Field("maxDistance", &SplatTest::maxDistance, K::Float)
        .Field("checkLayer", &SplatTest::checkLayer, K::Int)
        .Field("splatScale", &SplatTest::splatScale, K::Float)
        .Field("splatColor", &SplatTest::splatColor, K::Color);
}

}  // namespace Blotmere
