/*
 * Looks up the paint shaders' property names on the first call and hands later callers the same
 * table of ids.
 */
#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"

#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

const PaintPropertyIds& PaintPropIds() {
    // The initialisers are positional and must follow the struct's member order: all members are
    // int, so two swapped names would still compile.
    static const PaintPropertyIds ids{
        eng::PropertyId("_PrepareUV"),       eng::PropertyId("_MainTex"),
        eng::PropertyId("_PainterPosition"), eng::PropertyId("_PainterColor"),
        eng::PropertyId("_BrushTex"),        eng::PropertyId("_RotationAngle"),
        eng::PropertyId("_Strength"),        eng::PropertyId("_GraphType"),
        eng::PropertyId("_Radius"),          eng::PropertyId("_Hardness"),
        eng::PropertyId("_Width"),           eng::PropertyId("_Length"),
        eng::PropertyId("_LengthRatio"),     eng::PropertyId("_OffsetUV"),
        eng::PropertyId("_UVIslands"),
    };
    return ids;
}

}  // namespace Marrowfen::Quillory
