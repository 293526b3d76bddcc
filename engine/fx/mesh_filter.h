#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/physics/mesh.h"

namespace eng {

// The mesh an object shows, kept apart from how it is drawn.
class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;
};

}  // namespace eng
