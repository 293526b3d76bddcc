#pragma once

#include "engine/core/component.h"
#include "engine/fx/material_slot.h"

namespace eng {

// Lays its material's texture onto what lies below it: a box `width` x `height` metres across,
// reaching `projectionDepth` metres along the object's forward axis. The windowed presenter
// draws it; headless it is data. Scene data: "width", "height", "projectionDepth", "material"
// and the component's enabled flag.
class DecalProjector : public Component {
public:
    float width = 1.f;
    float height = 1.f;
    float projectionDepth = 1.f;
    MaterialSlot material;
};

}  // namespace eng
