/*
 * Describes the box, spawner and pickup components to the type registry, pairing each field name
 * used in files with a member pointer and a kind. Types that a field refers to are looked up or
 * registered first, because the field takes their TypeInfo.
 */
#include "Hotfix/GameLogic/Combat/Brawl/register_brawl_box_types.h"

#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBoxSpawner.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatDropItem.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/fx/mesh_renderer.h"

namespace Marrowfen::Quillory {

void RegisterBrawlBoxTypes(eng::TypeRegistry& types) {
    // CombatBox is registered below in the same pass as the rest, so finding it means an earlier
    // call has done the work.
    if (types.Of<CombatBox>() != nullptr)
        return;
    using K = eng::FieldKind;
    // Registered ahead of CombatBox, whose characterRenderers field points at this list type.
    const eng::TypeInfo& renderers = eng::RegisterListType<eng::Ref<eng::MeshRenderer>>(
        types, "Marrowfen.Quillory.MeshRendererRefList", K::ComponentRef,
        types.Of<eng::MeshRenderer>());
    types.Register<CombatBox>("Marrowfen.Quillory.CombatBox")
        .Field("mHpBar", &CombatBox::mHpBar, K::ComponentRef, types.Of<HeadBar>())
        .Field("mHpBarColor", &CombatBox::mHpBarColor, K::Color)
        .Field("characterRenderers", &CombatBox::characterRenderers, K::List, &renderers)
        .Field("flashDuration", &CombatBox::flashDuration, K::Float)
        .Field("flashInterval", &CombatBox::flashInterval, K::Float)
        .Field("shakeDuration", &CombatBox::shakeDuration, K::Float)
        .Field("shakeInterval", &CombatBox::shakeInterval, K::Float)
        .Field("shakeRange", &CombatBox::shakeRange, K::Float)
        .Field("rotateRange", &CombatBox::rotateRange, K::Float);
    // Registered without fields: a file can name the spawner but has no values to set on it.
    types.Register<CombatBoxSpawner>("Marrowfen.Quillory.CombatBoxSpawner");
    types.Register<CombatDropItem>("Marrowfen.Quillory.CombatDropItem")
        .Field("pickForbidTime", &CombatDropItem::pickForbidTime, K::Float);
}

}  // namespace Marrowfen::Quillory
