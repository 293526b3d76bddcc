/*
 * Registers the role and skin screens, their list cells, and the components that show a role model
 * or render it through a camera. Screens are entered by name, and components with template data
 * also get a table of fields. Most classes use the Hotfix.UI prefix, but the three model and
 * camera components keep the namespace they are declared in. The list of colours is registered
 * before the skin cell that refers to it, and one screen method is reachable as a named message.
 */
#include "Hotfix/UI/Logic/register_role_screen_types.h"

#include <string>
#include <typeindex>

#include "Hotfix/UI/Logic/UIRole/UIRoleListItem.h"
#include "Hotfix/UI/Logic/UISkin/UISkinItem.h"
#include "Hotfix/UI/UINewSkinRole.h"
#include "Hotfix/UI/UIObtainRole/UIObtainRole.h"
#include "Hotfix/UI/UIRole/UIRole.h"
#include "Hotfix/UI/UIRole3DScene.h"
#include "Hotfix/UI/UIRoleStory/UIRoleStory.h"
#include "Hotfix/UI/UISkin/UISkin.h"
#include "Hotfix/UI/UITryUse/UITryUse.h"
#include "Other/CameraRT/CameraRT.h"
#include "engine/assets/field_io.h"
#include "engine/core/color.h"
#include "engine/core/type_registry.h"
#include "engine/fx/named_messages.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

// UIRole marks the group: it is registered first, so its presence means the rest was entered by an
// earlier call. Image, Label and Button are only looked up below and must be registered before
// this runs.
void RegisterRoleScreenTypes(eng::TypeRegistry& types) {
    if (types.Of<UIRole>() != nullptr)
        return;
    using K = eng::FieldKind;
    types.Register<UIRole>("Hotfix.UI.UIRole");
    using Row = UIRoleListItem;
    // Buttons, labels and images are references to components and name their type; the locked,
    // selected and tip markers are whole objects, so they pass none.
    types.Register<Row>("Hotfix.UI.UIRoleListItem")
        .Field("MBtnMe", &Row::MBtnMe, K::ComponentRef, types.Of<eng::ui::Button>())
        .Field("MRoleName", &Row::MRoleName, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("MIcon", &Row::MIcon, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("MImgFill", &Row::MImgFill, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("MTextPieceNum", &Row::MTextPieceNum, K::ComponentRef, types.Of<eng::ui::Label>())
        .Field("MLocked", &Row::MLocked, K::ObjectRef)
        .Field("MLocked_1", &Row::MLocked_1, K::ObjectRef)
        .Field("MSelected", &Row::MSelected, K::ObjectRef)
        .Field("NegoLevelupTip", &Row::NegoLevelupTip, K::ObjectRef)
        .Field("NegoCanUnlockTip", &Row::NegoCanUnlockTip, K::ObjectRef);
    types.Register<UIObtainRole>("Hotfix.UI.UIObtainRole");
    // The cast is unchecked and relies on the type index given beside the name, so both have to
    // name the same class. The string argument is dropped.
    eng::RegisterNamedMessage(std::type_index(typeid(UIObtainRole)), "OnHideAnimOver",
                              [](eng::Component& c, const std::string&) {
                                  static_cast<UIObtainRole&>(c).OnHideAnimOver();
                              });
    types.Register<UIRoleStory>("Hotfix.UI.UIRoleStory");
    types.Register<UISkin>("Hotfix.UI.UISkin");
    // The element is a plain colour value, so its kind is enough and no element type is passed.
    // Color1 and Color2 of the skin cell both use this one list.
    auto& colors = eng::RegisterListType<eng::Color>(types, "eng.List<eng.Color>", K::Color);
    using Cell = UISkinItem;
    types.Register<Cell>("Hotfix.UI.UISkinItem")
        .Field("Color1", &Cell::Color1, K::List, &colors)
        .Field("Color2", &Cell::Color2, K::List, &colors)
        .Field("BG", &Cell::BG, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("BG2", &Cell::BG2, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("Icon", &Cell::Icon, K::ComponentRef, types.Of<eng::ui::Image>())
        .Field("SelectedFlag", &Cell::SelectedFlag, K::ObjectRef)
        .Field("ImgLocked", &Cell::ImgLocked, K::ObjectRef)
        .Field("Btn", &Cell::Btn, K::ComponentRef, types.Of<eng::ui::Button>());
    types.Register<UITryUse>("Hotfix.UI.UITryUse");
    using Model = Marrowfen::Quillory::UINewSkinRole;
    types.Register<Model>("Marrowfen.Quillory.UINewSkinRole")
        .Field("FreeGORoot", &Model::FreeGORoot, K::ObjectRef)
        .Field("BodyRoot", &Model::BodyRoot, K::ObjectRef);
    using Scene3D = Marrowfen::Quillory::UIRole3DScene;
    // Despite the member's name the field is an object reference, not a reference to a component,
    // so no type is looked up.
    types.Register<Scene3D>("Marrowfen.Quillory.UIRole3DScene")
        .Field("mRoleRootTransform", &Scene3D::mRoleRootTransform, K::ObjectRef);
    using Avatar = Marrowfen::Quillory::CameraRT;
    // The camera's offset and rotation and the shadow's wall angle are Vec3, but the shadow's
    // screen offset is Vec2 and its scale and plane offset are single floats. Each kind has to
    // stay in step with its member's type.
    types.Register<Avatar>("Marrowfen.Quillory.CameraRT")
        .Field("m_Width", &Avatar::m_Width, K::Int)
        .Field("m_Height", &Avatar::m_Height, K::Int)
        .Field("m_AnimRoot", &Avatar::m_AnimRoot, K::ObjectRef)
        .Field("m_RoleRoot", &Avatar::m_RoleRoot, K::ObjectRef)
        .Field("m_CameraOffset", &Avatar::m_CameraOffset, K::Vec3)
        .Field("m_CameraRotation", &Avatar::m_CameraRotation, K::Vec3)
        .Field("m_EnableAvatarShadow", &Avatar::m_EnableAvatarShadow, K::Bool)
        .Field("m_AvatarShadowColor", &Avatar::m_AvatarShadowColor, K::Color)
        .Field("m_AvatarShadowLoseColor", &Avatar::m_AvatarShadowLoseColor, K::Color)
        .Field("m_AvatarShadowScale", &Avatar::m_AvatarShadowScale, K::Float)
        .Field("m_AvatarShadowPlaneOffset", &Avatar::m_AvatarShadowPlaneOffset, K::Float)
        .Field("m_AvatarShadowWallAngle", &Avatar::m_AvatarShadowWallAngle, K::Vec3)
        .Field("m_AvatarShadowScreenOffset", &Avatar::m_AvatarShadowScreenOffset, K::Vec2);
}

}  // namespace Hotfix::UI
