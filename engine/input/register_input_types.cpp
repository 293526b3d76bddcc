/*
 * Describes the on-screen input controls to the type registry, tying each saved field to its
 * member. The UI types go in first because TouchStick's reference fields need the registered
 * RectBox type.
 */
#include "engine/input/register_input_types.h"

#include "engine/core/type_registry.h"
#include "engine/input/screen_controls.h"
#include "engine/input/touch_stick.h"
#include "engine/ui/register_ui_types.h"

namespace eng::input {

void RegisterInputTypes(TypeRegistry& types) {
    // ScreenButton stands for the whole set, since all the types are registered together.
    if (types.Of<ScreenButton>())
        return;
    ui::RegisterUiTypes(types);
    using K = FieldKind;
    const TypeInfo& rectBox = *types.Of<ui::RectBox>();
    types.Register<ScreenButton>("eng.input.ScreenButton")
        .Field("controlPath", static_cast<std::string ScreenButton::*>(&ScreenButton::controlPath_),
               K::String);
    types.Register<ScreenStick>("eng.input.ScreenStick")
        .Field("controlPath", static_cast<std::string ScreenStick::*>(&ScreenStick::controlPath_),
               K::String)
        .Field("movementRange", &ScreenStick::movementRange_, K::Float);
    auto stick = types.Register<TouchStick>("eng.input.TouchStick");
    TouchStick::StickFields(stick, rectBox);
}

}  // namespace eng::input
