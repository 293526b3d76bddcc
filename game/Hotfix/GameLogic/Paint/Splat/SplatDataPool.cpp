/*
 * Collects the renderers and the splat commands for painting in one shared pool. A hit is turned
 * into commands by posing the manager's decal transform once per splat and storing its inverse
 * matrix with a colour and an atlas tile. Neither list is emptied here, so entries pile up until
 * their user clears them.
 */
#include "Hotfix/GameLogic/Paint/Splat/SplatDataPool.h"

#include <cmath>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "Hotfix/GameLogic/Paint/Splat/SplatManager.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/platform/random.h"

namespace Blotmere {

SplatDataPool& SplatDataPool::Instance() {
    static SplatDataPool pool;
    return pool;
}

void SplatDataPool::AddRenderer(Marrowfen::Quillory::PaintMeshRenderer& renderer) {
    SplatGOs.emplace_back(&renderer);
}

void SplatDataPool::AddCommand(const glm::vec3& hitPos, const glm::vec3& hitNormal,
                               float splatScale, const eng::Color& splatColor,
                               std::uint8_t /*camp*/) {
    SplatManager* manager = SplatManager::Instance;
    eng::Engine* engine = eng::Engine::Current();
    if (manager == nullptr || manager->SplatDecalTF == nullptr || engine == nullptr)
        return;
    eng::Random& random = engine->Rng();
    eng::Transform& decal = *manager->SplatDecalTF;
    const float len = glm::length(hitNormal);
    // A normal too short to normalise falls back to straight up, which avoids a division by zero.
    const glm::vec3 normal = len > 1e-6f ? hitNormal / len : glm::vec3(0.f, 1.f, 0.f);
    const glm::ivec2 tiles = glm::max(manager->tileCount, glm::ivec2(1));
    for (int i = 0; i < 4; ++i) {
        const float s = random.Range(0.5f, 1.5f);
        const int degrees = random.Range(-180, 180);
        // This tilts the box's Y axis onto the normal and needs unit vectors. The random turn
        // about the normal is applied after it, so it spins the splat without tilting it off the
        // surface.
        const glm::quat up = glm::rotation(glm::vec3(0.f, 1.f, 0.f), normal);
        const glm::quat turn = glm::angleAxis(glm::radians(static_cast<float>(degrees)), normal);
        // The decal transform serves as scratch space: the matrix is read after all three setters,
        // and the transform is left at the last splat's pose.
        decal.SetPosition(hitPos);
        decal.SetRotation(turn * up);
        // Y lies along the normal and gets half the size: s = 1 with splatScale 2 gives a box
        // scale of 2 by 1 by 2.
        decal.SetLocalScale(glm::vec3(s * splatScale, 0.5f * s * splatScale, s * splatScale));
        // The factor 0.99 keeps the result below the tile count: with 4 tiles the draw ends at
        // 3.96, so the column is 0 to 3.
        const int column =
            static_cast<int>(std::floor(random.Range(0.f, 0.99f * static_cast<float>(tiles.x))));
        const int row =
            static_cast<int>(std::floor(random.Range(0.f, 0.99f * static_cast<float>(tiles.y))));
        SplatCommand command;
        command.matrix = decal.WorldToLocalMatrix();
        command.color = glm::vec4(splatColor.r, splatColor.g, splatColor.b, splatColor.a);
        // For column 2 and row 1 of a 4 by 4 atlas this is (0.25, 0.25, 0.5, 0.25).
        command.scaleBias =
            glm::vec4(1.f / static_cast<float>(tiles.x), 1.f / static_cast<float>(tiles.y),
                      static_cast<float>(column) / static_cast<float>(tiles.x),
                      static_cast<float>(row) / static_cast<float>(tiles.y));
        SplatCommands.push_back(command);
    }
}

}  // namespace Blotmere
