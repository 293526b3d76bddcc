#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "Hotfix/GameLogic/Paint/Splat/SplatCommand.h"
#include "engine/core/color.h"
#include "engine/core/ref.h"

namespace Blotmere {

// What the splat prototype paints: the renderers to unwrap and the pending splats.
class SplatDataPool {
public:
    static SplatDataPool& Instance();

    std::vector<eng::Ref<Marrowfen::Quillory::PaintMeshRenderer>> SplatGOs;
    std::vector<SplatCommand> SplatCommands;

    void AddRenderer(Marrowfen::Quillory::PaintMeshRenderer& renderer);
    // Queues four splats at a hit, each with its own size, turn and atlas tile. `camp` is not
    // looked at. Without a manager (it owns the decal transform) nothing is queued.
    void AddCommand(const glm::vec3& hitPos, const glm::vec3& hitNormal, float splatScale,
                    const eng::Color& splatColor, std::uint8_t camp);
};

}  // namespace Blotmere
