#pragma once

#include <cstddef>
#include <type_traits>

#include <glm/glm.hpp>

namespace Blotmere {

// One splat as the painting kernel reads it (buffer stride 96 bytes). The matrix is
// column-major, as glm keeps it.
struct SplatCommand {
    glm::mat4 matrix{1.f};                    // world to the decal box's local space
    glm::vec4 color{1.f};                     // r, g, b, a
    glm::vec4 scaleBias{1.f, 1.f, 0.f, 0.f};  // 1/tiles across, 1/tiles down, tile offsets
};
static_assert(std::is_standard_layout_v<SplatCommand>);
static_assert(sizeof(SplatCommand) == 96);
static_assert(offsetof(SplatCommand, color) == 64);
static_assert(offsetof(SplatCommand, scaleBias) == 80);

}  // namespace Blotmere
