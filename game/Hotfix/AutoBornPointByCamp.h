#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/paint/material.h"

namespace Marrowfen::Quillory {

// Colours the spawn-point markers by the camp of the seat that uses them, once when it starts,
// and then removes itself. Entry k of `renderers` is seat k's marker (entry 0 is not used);
// `mats` holds one marker material per camp number.
class AutoBornPointByCamp : public eng::Component {
public:
    std::vector<eng::Ref<eng::MeshRenderer>> renderers;
    std::vector<std::shared_ptr<const eng::Material>> mats;

    void OnFirstFrame() override;
};

}  // namespace Marrowfen::Quillory
