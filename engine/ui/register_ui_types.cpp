/*
 * Describes the UI components, their enums and the padding struct to the type registry, giving
 * each a registered name and a table of fields tied to members. The one function runs from top to
 * bottom in dependency order: a type or enum comes before the fields that refer to its info. Small
 * generic lambdas add the fields that several classes inherit, and the infos kept in local
 * references serve as bases, enum tables and reference targets further down.
 */
#include "engine/ui/register_ui_types.h"

#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace eng::ui {

// Fields are written straight into the members before the first wake; each component's wake
// brings its derived state (positions, placement) up to date.
void RegisterUiTypes(TypeRegistry& types) {
    // RectBox stands for the whole set: once it is known, a repeated call returns before
    // registering anything twice. It must therefore stay registered by this function.
    if (types.Of<RectBox>())
        return;
    using K = FieldKind;
    // Comes first because the image and raw image fields below pass this info along for their
    // sprite and texture.
    const TypeInfo& assetType = RegisterAssetObjectType(types);
    // Inherited saved fields are listed on each class: the field tables do not follow bases.
    auto GraphicFields = []<typename T>(TypeBuilder<T>& b) -> TypeBuilder<T>& {
        // The address of an inherited member has the base class's pointer type, Color Graphic::*.
        // The cast makes it a pointer into T, matching the builder, and compiles only where T is
        // Graphic or derives from it. Returning the builder lets callers go on chaining.
        return b.Field("color", static_cast<Color T::*>(&Graphic::color_), K::Color)
            .Field("hitTarget", static_cast<bool T::*>(&Graphic::hitTarget_), K::Bool);
    };
    auto SelectableFields = []<typename T>(TypeBuilder<T>& b) -> TypeBuilder<T>& {
        // The same cast as for graphics, here for classes deriving from Selectable.
        return b.Field("interactable", static_cast<bool T::*>(&Selectable::interactable_), K::Bool);
    };
    // The values are written as plain numbers, so they must follow the order in which Align is
    // declared. AlignFraction computes with the same numbers: LowerLeft is 6, row 2, column 0. The
    // info is shared by the label and the layout groups.
    auto& align = types.RegisterEnum<Align>("eng.ui.Align", {{"UpperLeft", 0},
                                                             {"UpperCenter", 1},
                                                             {"UpperRight", 2},
                                                             {"MiddleLeft", 3},
                                                             {"MiddleCenter", 4},
                                                             {"MiddleRight", 5},
                                                             {"LowerLeft", 6},
                                                             {"LowerCenter", 7},
                                                             {"LowerRight", 8}});
    // These five members are the inputs of the rectangle; its size and the transform's position
    // are derived from them and not listed. The members are private and reachable here because
    // RectBox names this function a friend.
    types.Register<RectBox>("eng.ui.RectBox")
        .Field("anchorMin", &RectBox::anchorMin_, K::Vec2)
        .Field("anchorMax", &RectBox::anchorMax_, K::Vec2)
        .Field("pivot", &RectBox::pivot_, K::Vec2)
        .Field("anchoredPosition", &RectBox::anchoredPosition_, K::Vec2)
        .Field("sizeDelta", &RectBox::sizeDelta_, K::Vec2);
    // The info is kept because the image, raw image and label name it as their base, and the
    // toggle and input field use it as the type of a reference.
    auto& graphic = types.Register<Graphic>("eng.ui.Graphic")
                        .Field("color", &Graphic::color_, K::Color)
                        .Field("hitTarget", &Graphic::hitTarget_, K::Bool)
                        .Info();
    // Values are cast from the enumerators, so reordering the enum cannot pair a name with the
    // wrong one. A new enumerator still has to be added here by hand.
    auto& imageKind = types.RegisterEnum<Image::Kind>(
        "eng.ui.Image.Kind", {{"Simple", static_cast<int>(Image::Kind::Simple)},
                              {"Sliced", static_cast<int>(Image::Kind::Sliced)},
                              {"Filled", static_cast<int>(Image::Kind::Filled)}});
    // A table of its own, since each enum field passes the info of its exact enum type.
    auto& fillMethod = types.RegisterEnum<Image::FillMethod>(
        "eng.ui.Image.FillMethod", {{"Horizontal", static_cast<int>(Image::FillMethod::Horizontal)},
                                    {"Vertical", static_cast<int>(Image::FillMethod::Vertical)},
                                    {"Radial90", static_cast<int>(Image::FillMethod::Radial90)},
                                    {"Radial180", static_cast<int>(Image::FillMethod::Radial180)},
                                    {"Radial360", static_cast<int>(Image::FillMethod::Radial360)}});
    // The builder needs a name because GraphicFields takes it by non-const reference, which a
    // temporary cannot bind to. The same holds for the other builders kept in variables below.
    auto image = types.Register<Image>("eng.ui.Image");
    // Base names the parent type but does not supply color and hitTarget, so both calls are
    // needed. The sprite is bound to the member holding the asset, and the atlas and its sprite
    // are plain strings beside it.
    GraphicFields(image)
        .Base(graphic)
        .Field("kind", &Image::kind_, K::Enum, &imageKind)
        .Field("fillMethod", &Image::fillMethod_, K::Enum, &fillMethod)
        .Field("fillOrigin", &Image::fillOrigin_, K::Int)
        .Field("fillClockwise", &Image::fillClockwise_, K::Bool)
        .Field("fillAmount", &Image::fillAmount_, K::Float)
        .Field("preserveAspect", &Image::preserveAspect_, K::Bool)
        .Field("sprite", &Image::spriteAsset_, K::Custom, &assetType)
        .Field("atlas", &Image::atlas_, K::String)
        .Field("atlasSprite", &Image::atlasSprite_, K::String);
    auto raw = types.Register<RawImage>("eng.ui.RawImage");
    // The texture uses the same custom kind and asset info as the image's sprite.
    GraphicFields(raw).Base(graphic).Field("texture", &RawImage::textureAsset_, K::Custom,
                                           &assetType);
    auto label = types.Register<Label>("eng.ui.Label");
    // Alignment reuses the nine-way enum registered at the top, so a label and a layout group
    // share the same names for it.
    GraphicFields(label)
        .Base(graphic)
        .Field("text", &Label::text_, K::String)
        .Field("fontSize", &Label::fontSize_, K::Int)
        .Field("alignment", &Label::alignment_, K::Enum, &align)
        .Field("lineSpacing", &Label::lineSpacing_, K::Float);
    // Has to precede the camera, whose clearFlags field takes the address of this info.
    auto& clearFlags = types.RegisterEnum<Camera::ClearFlags>(
        "eng.ui.Camera.ClearFlags",
        {{"ColorAndDepth", static_cast<int>(Camera::ClearFlags::ColorAndDepth)},
         {"DepthOnly", static_cast<int>(Camera::ClearFlags::DepthOnly)},
         {"Nothing", static_cast<int>(Camera::ClearFlags::Nothing)}});
    // Registered ahead of the canvas, which refers to a camera component and needs this info for
    // that field. The culling mask is stored as a plain integer.
    auto& camera = types.Register<Camera>("eng.ui.Camera")
                       .Field("orthographic", &Camera::orthographic, K::Bool)
                       .Field("fieldOfView", &Camera::fieldOfView, K::Float)
                       .Field("orthographicSize", &Camera::orthographicSize, K::Float)
                       .Field("nearClip", &Camera::nearClip, K::Float)
                       .Field("farClip", &Camera::farClip, K::Float)
                       .Field("backgroundColor", &Camera::backgroundColor, K::Color)
                       .Field("clearFlags", &Camera::clearFlags, K::Enum, &clearFlags)
                       .Field("cullingMask", &Camera::cullingMask, K::Int)
                       .Field("depth", &Camera::depth, K::Float)
                       .Info();
    // The name Camera here is a render mode of the canvas and is separate from the camera
    // component registered above.
    auto& renderMode = types.RegisterEnum<Canvas::RenderMode>(
        "eng.ui.Canvas.RenderMode", {{"Overlay", static_cast<int>(Canvas::RenderMode::Overlay)},
                                     {"Camera", static_cast<int>(Canvas::RenderMode::Camera)},
                                     {"World", static_cast<int>(Canvas::RenderMode::World)}});
    auto& scaleMode = types.RegisterEnum<Canvas::ScaleMode>(
        "eng.ui.Canvas.ScaleMode",
        {{"ConstantPixelSize", static_cast<int>(Canvas::ScaleMode::ConstantPixelSize)},
         {"ScaleWithScreenSize", static_cast<int>(Canvas::ScaleMode::ScaleWithScreenSize)}});
    // Some registered names differ from the members: matchWidthOrHeight is match_ and scaleFactor
    // is constantScale_. A member can be renamed freely, but changing the string changes the name
    // the field is known by.
    types.Register<Canvas>("eng.ui.Canvas")
        .Field("renderMode", &Canvas::renderMode_, K::Enum, &renderMode)
        .Field("camera", &Canvas::camera_, K::ComponentRef, &camera)
        .Field("sortOrder", &Canvas::sortOrder_, K::Int)
        .Field("planeDistance", &Canvas::planeDistance_, K::Float)
        .Field("scaleMode", &Canvas::scaleMode_, K::Enum, &scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution_, K::Vec2)
        .Field("matchWidthOrHeight", &Canvas::match_, K::Float)
        .Field("scaleFactor", &Canvas::constantScale_, K::Float);
    // Has no fields to list; registering it still makes the type known under its name.
    types.Register<CanvasHitTester>("eng.ui.CanvasHitTester");
    // Stands alone, with no base given, and its members are public, so their addresses are taken
    // directly.
    types.Register<CanvasGroup>("eng.ui.CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha, K::Float)
        .Field("interactable", &CanvasGroup::interactable, K::Bool)
        .Field("blocksHits", &CanvasGroup::blocksHits, K::Bool)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, K::Bool);
    types.Register<RectMask>("eng.ui.RectMask");
    // The info is kept as the base of the button, toggle, slider and input field below, so this
    // must come before them.
    auto& selectable = types.Register<Selectable>("eng.ui.Selectable")
                           .Field("interactable", &Selectable::interactable_, K::Bool)
                           .Info();
    auto button = types.Register<Button>("eng.ui.Button");
    // A button adds no fields of its own; interactable comes from the shared helper.
    SelectableFields(button).Base(selectable);
    auto toggle = types.Register<Toggle>("eng.ui.Toggle");
    // The checkmark refers to a Graphic, not to one particular subclass such as Image.
    SelectableFields(toggle)
        .Base(selectable)
        .Field("isOn", &Toggle::isOn_, K::Bool)
        .Field("checkmark", &Toggle::checkmark_, K::ComponentRef, &graphic);
    auto& direction = types.RegisterEnum<Slider::Direction>(
        "eng.ui.Slider.Direction",
        {{"LeftToRight", static_cast<int>(Slider::Direction::LeftToRight)},
         {"RightToLeft", static_cast<int>(Slider::Direction::RightToLeft)},
         {"BottomToTop", static_cast<int>(Slider::Direction::BottomToTop)},
         {"TopToBottom", static_cast<int>(Slider::Direction::TopToBottom)}});
    // The RectBox registration above did not keep its info, so it is looked up here. The pointer
    // is dereferenced without a test, which holds as long as RectBox is registered earlier in this
    // function.
    const TypeInfo& rectBox = *types.Of<RectBox>();
    auto slider = types.Register<Slider>("eng.ui.Slider");
    // The members are bound directly, so writing these fields runs none of the slider's setters.
    // The fill is a reference to a RectBox, which is why the lookup above comes first.
    SelectableFields(slider)
        .Base(selectable)
        .Field("minValue", &Slider::min_, K::Float)
        .Field("maxValue", &Slider::max_, K::Float)
        .Field("value", &Slider::value_, K::Float)
        .Field("wholeNumbers", &Slider::whole_, K::Bool)
        .Field("direction", &Slider::direction_, K::Enum, &direction)
        .Field("fillRect", &Slider::fill_, K::ComponentRef, &rectBox);
    // The enum info is used by the movementType field just below, whose member is called movement.
    auto& movement = types.RegisterEnum<ScrollView::Movement>(
        "eng.ui.ScrollView.Movement",
        {{"Unrestricted", static_cast<int>(ScrollView::Movement::Unrestricted)},
         {"Elastic", static_cast<int>(ScrollView::Movement::Elastic)},
         {"Clamped", static_cast<int>(ScrollView::Movement::Clamped)}});
    // Is given no selectable base and no interactable field, unlike the controls around it.
    // Content and viewport are references to RectBox components, sharing the info the slider uses.
    types.Register<ScrollView>("eng.ui.ScrollView")
        .Field("content", &ScrollView::content_, K::ComponentRef, &rectBox)
        .Field("viewport", &ScrollView::viewport_, K::ComponentRef, &rectBox)
        .Field("horizontal", &ScrollView::horizontal, K::Bool)
        .Field("vertical", &ScrollView::vertical, K::Bool)
        .Field("movementType", &ScrollView::movement, K::Enum, &movement)
        .Field("elasticity", &ScrollView::elasticity, K::Float)
        .Field("inertia", &ScrollView::inertia, K::Bool)
        .Field("decelerationRate", &ScrollView::decelerationRate, K::Float);
    // Kept for the contentKind field of the input field, which is bound to the member kind_.
    auto& contentKind = types.RegisterEnum<InputField::ContentKind>(
        "eng.ui.InputField.ContentKind",
        {{"Standard", static_cast<int>(InputField::ContentKind::Standard)},
         {"Integer", static_cast<int>(InputField::ContentKind::Integer)}});
    auto input = types.Register<InputField>("eng.ui.InputField");
    // The label reference must be a Label, looked up from its registration above, while the
    // placeholder is typed as any Graphic. Label therefore has to be registered before this point.
    SelectableFields(input)
        .Base(selectable)
        .Field("label", &InputField::label_, K::ComponentRef, types.Of<Label>())
        .Field("placeholder", &InputField::placeholder_, K::ComponentRef, &graphic)
        .Field("characterLimit", &InputField::limit_, K::Int)
        .Field("contentKind", &InputField::kind_, K::Enum, &contentKind);
    // A plain struct, not a component. It is registered so that a layout group's padding field can
    // point to this info and describe its four sides as a nested value.
    auto& padding = types.Register<Padding>("eng.ui.Padding")
                        .Field("left", &Padding::left, K::Float)
                        .Field("right", &Padding::right, K::Float)
                        .Field("top", &Padding::top, K::Float)
                        .Field("bottom", &Padding::bottom, K::Float)
                        .Info();
    // Inherited saved fields again, on each class.
    auto GroupFields = [&]<typename T>(TypeBuilder<T>& b) -> TypeBuilder<T>& {
        // Uses the padding and align infos through captured references, so both must be registered
        // before this lambda is defined. The casts work as in the graphic helper, from LayoutGroup
        // to the concrete class T.
        return b
            .Field("padding", static_cast<Padding T::*>(&LayoutGroup::padding), K::Struct, &padding)
            .Field("childAlignment", static_cast<Align T::*>(&LayoutGroup::childAlignment), K::Enum,
                   &align)
            .Field("controlChildWidth", static_cast<bool T::*>(&LayoutGroup::controlChildWidth),
                   K::Bool)
            .Field("controlChildHeight", static_cast<bool T::*>(&LayoutGroup::controlChildHeight),
                   K::Bool)
            .Field("expandChildWidth", static_cast<bool T::*>(&LayoutGroup::expandChildWidth),
                   K::Bool)
            .Field("expandChildHeight", static_cast<bool T::*>(&LayoutGroup::expandChildHeight),
                   K::Bool);
    };
    auto horizontal = types.Register<HorizontalLayout>("eng.ui.HorizontalLayout");
    // Spacing belongs to LineLayout, not to LayoutGroup, so the shared helper cannot add it.
    // Neither of those two classes is registered here, so no base is named and each concrete class
    // lists the field itself.
    GroupFields(horizontal)
        .Field("spacing", static_cast<float HorizontalLayout::*>(&LineLayout::spacing), K::Float);
    auto vertical = types.Register<VerticalLayout>("eng.ui.VerticalLayout");
    // Repeats the spacing field with a cast to this class, because a member pointer into
    // HorizontalLayout would not fit this builder.
    GroupFields(vertical).Field(
        "spacing", static_cast<float VerticalLayout::*>(&LineLayout::spacing), K::Float);
    auto grid = types.Register<GridLayout>("eng.ui.GridLayout");
    // The grid's spacing is a pair, horizontal and vertical, where the line layouts have a single
    // number. Both use the name spacing with different kinds, another reason it stays out of the
    // shared helper.
    GroupFields(grid)
        .Field("cellSize", &GridLayout::cellSize, K::Vec2)
        .Field("spacing", &GridLayout::spacing, K::Vec2)
        .Field("columnCount", &GridLayout::columnCount, K::Int);
    // One table serves both axes of the fitter, as its two fields have the same enum type.
    auto& fit = types.RegisterEnum<ContentFitter::Fit>(
        "eng.ui.ContentFitter.Fit",
        {{"Unconstrained", static_cast<int>(ContentFitter::Fit::Unconstrained)},
         {"MinSize", static_cast<int>(ContentFitter::Fit::MinSize)},
         {"PreferredSize", static_cast<int>(ContentFitter::Fit::PreferredSize)}});
    // The registered names carry a Fit ending that the members horizontal and vertical do not
    // have.
    types.Register<ContentFitter>("eng.ui.ContentFitter")
        .Field("horizontalFit", &ContentFitter::horizontal, K::Enum, &fit)
        .Field("verticalFit", &ContentFitter::vertical, K::Enum, &fit);
    // The six sizes start at -1, meaning not set, so a field that is never written leaves the
    // measured size alone. Writing 0 is different: it overrides the measurement with zero.
    types.Register<LayoutElement>("eng.ui.LayoutElement")
        .Field("minWidth", &LayoutElement::minWidth, K::Float)
        .Field("minHeight", &LayoutElement::minHeight, K::Float)
        .Field("preferredWidth", &LayoutElement::preferredWidth, K::Float)
        .Field("preferredHeight", &LayoutElement::preferredHeight, K::Float)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth, K::Float)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight, K::Float)
        .Field("ignoreLayout", &LayoutElement::ignoreLayout, K::Bool);
    // Nothing above refers to this type and it names no base, so its place in the order is free.
    types.Register<Shadow>("eng.ui.Shadow")
        .Field("effectColor", &Shadow::effectColor, K::Color)
        .Field("effectDistance", &Shadow::effectDistance, K::Vec2);
}

}  // namespace eng::ui
