/*
 * Describes the overlay, background, camera-order and tips components to the type registry, so
 * that their public fields can be reached by name. The toolkit's own types go in first, then the
 * descriptions that reference fields need are looked up, and the components follow with their
 * fields. Private run state, such as the frame counters, is not listed.
 */
#include "Hotfix/UI/Common/register_ui_common_types.h"

#include "Hotfix/UI/Common/TipsManager.h"
#include "Hotfix/UI/Common/UICommonMgr.h"
#include "engine/core/type_registry.h"
#include "engine/ui/register_ui_types.h"

void RegisterUICommonTypes(eng::TypeRegistry& types) {
    using K = eng::FieldKind;
    // Has to precede the lookups below, because Of finds types that are already registered and the
    // results become the targets of the ComponentRef fields.
    eng::ui::RegisterUiTypes(types);
    const eng::TypeInfo* camera = types.Of<eng::ui::Camera>();
    const eng::TypeInfo* label = types.Of<eng::ui::Label>();
    const eng::TypeInfo* image = types.Of<eng::ui::Image>();
    const eng::TypeInfo* canvas = types.Of<eng::ui::Canvas>();
    types.Register<UICommonMgr>("UICommonMgr")
        .Field("UICamera", &UICommonMgr::UICamera, K::ComponentRef, camera)
        .Field("UIBG", &UICommonMgr::UIBG, K::ObjectRef)
        .Field("TextShowFPS", &UICommonMgr::TextShowFPS, K::ComponentRef, label)
        .Field("ScreenSpace_OverlayCanvas", &UICommonMgr::ScreenSpace_OverlayCanvas,
               K::ComponentRef, canvas)
        .Field("GlobalLoadingGO", &UICommonMgr::GlobalLoadingGO, K::ObjectRef)
        .Field("ProgRoot", &UICommonMgr::ProgRoot, K::ObjectRef)
        .Field("TxtLoadingTip", &UICommonMgr::TxtLoadingTip, K::ComponentRef, label)
        .Field("ImgLoadingProg", &UICommonMgr::ImgLoadingProg, K::ComponentRef, image)
        .Field("HealthyGameAdv", &UICommonMgr::HealthyGameAdv, K::ObjectRef)
        .Field("MShowFps", &UICommonMgr::MShowFps, K::Bool);
    types.Register<UIBGCanvasMgr>("UIBGCanvasMgr");
    // The private recorded_ flag and main camera reference are left out, so they are not reachable
    // as registered fields.
    types.Register<UIBGCamera>("UIBGCamera")
        .Field("bgCamera", &UIBGCamera::bgCamera, K::ComponentRef, camera);
    types.Register<TestCameraOrder>("TestCameraOrder")
        .Field("needChangeCamera", &TestCameraOrder::needChangeCamera, K::ComponentRef, camera);
    types.Register<TipsManager>("TipsManager")
        .Field("tipPrefab", &TipsManager::tipPrefab, K::ObjectRef)
        .Field("tipPrefabTwo", &TipsManager::tipPrefabTwo, K::ObjectRef)
        .Field("spacing", &TipsManager::spacing, K::Float);
}
