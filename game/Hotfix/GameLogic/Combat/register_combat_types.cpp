#include "Hotfix/GameLogic/Combat/register_combat_types.h"

#include "Hotfix/AutoBornPointByCamp.h"
#include "Hotfix/BornPointsMgr.h"
#include "Hotfix/GameLogic/Combat/PauseCombatHandler.h"
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"
#include "Hotfix/GameLogic/Combat/View/HeadBuffIcon.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDieExplodeAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerDiveTriggerAgent.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/RoleView.h"
#include "Hotfix/UI/UINewSkinBody.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/register_fx_types.h"
#include "engine/ui/register_ui_types.h"

namespace Marrowfen::Quillory {

void RegisterCombatTypes(eng::TypeRegistry& types) {
    if (types.Of<PlayerView>() != nullptr)
        return;
    using K = eng::FieldKind;
    eng::ui::RegisterUiTypes(types);
    eng::RegisterFxTypes(types);
    const eng::TypeInfo* image = types.Of<eng::ui::Image>();
    const eng::TypeInfo* label = types.Of<eng::ui::Label>();

    const eng::TypeInfo& icon = types.Register<HeadBuffIcon>("Marrowfen.Quillory.HeadBuffIcon")
                                    .Field("Icon", &HeadBuffIcon::Icon, K::ComponentRef, image)
                                    .Field("Num", &HeadBuffIcon::Num, K::ComponentRef, label)
                                    .Info();
    (void)icon;
    const eng::TypeInfo& bar = types.Register<HeadBar>("Marrowfen.Quillory.HeadBar")
                                   .Field("imgMe", &HeadBar::imgMe, K::ComponentRef, image)
                                   .Field("imgFill", &HeadBar::imgFill, K::ComponentRef, image)
                                   .Field("textName", &HeadBar::textName, K::ComponentRef, label)
                                   .Field("buffRoot", &HeadBar::buffRoot, K::ObjectRef)
                                   .Info();
    const eng::TypeInfo& die =
        types.Register<PlayerDieExplodeAgent>("Marrowfen.Quillory.PlayerDieExplodeAgent").Info();
    const eng::TypeInfo& dive =
        types.Register<PlayerDiveTriggerAgent>("Marrowfen.Quillory.PlayerDiveTriggerAgent").Info();
    types.Register<PlayerView>("Marrowfen.Quillory.PlayerView")
        .Field("headBar", &PlayerView::headBar, K::ComponentRef, &bar)
        .Field("dieAgent", &PlayerView::dieAgent, K::ComponentRef, &die)
        .Field("diveTriggerAgent", &PlayerView::diveTriggerAgent, K::ComponentRef, &dive)
        .Field("HP_RoleRoot", &PlayerView::HP_RoleRoot, K::ObjectRef);
    types.Register<RoleView>("Marrowfen.Quillory.RoleView");
    types.Register<PauseCombatHandler>("Marrowfen.Quillory.PauseCombatHandler");
    types.Register<UINewSkinBody>("Marrowfen.Quillory.UINewSkinBody")
        .Field("HPR_Head", &UINewSkinBody::HPR_Head, K::ObjectRef)
        .Field("HPR_Weapon", &UINewSkinBody::HPR_Weapon, K::ObjectRef);

    const eng::TypeInfo& points = eng::RegisterListType<eng::Ref<eng::GameObject>>(
        types, "Marrowfen.Quillory.ObjectRefList", K::ObjectRef);
    types.Register<BornPointsMgr>("Marrowfen.Quillory.BornPointsMgr")
        .Field("BornPoints", &BornPointsMgr::BornPoints, K::List, &points);
    const eng::TypeInfo& markers = eng::RegisterListType<eng::Ref<eng::MeshRenderer>>(
        types, "Marrowfen.Quillory.MeshRendererRefList", K::ComponentRef,
        types.Of<eng::MeshRenderer>());
    const eng::MaterialTypes materials = eng::RegisterMaterialTypes(types);
    types.Register<AutoBornPointByCamp>("Marrowfen.Quillory.AutoBornPointByCamp")
        .Field("renderers", &AutoBornPointByCamp::renderers, K::List, &markers)
        .Field("mats", &AutoBornPointByCamp::mats, K::List, materials.materialList);
}

}  // namespace Marrowfen::Quillory
