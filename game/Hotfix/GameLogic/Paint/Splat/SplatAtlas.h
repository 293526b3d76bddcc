#pragma once

#include <cstdint>

#include "engine/paint/render_target.h"

namespace Blotmere {

// The splat atlas: tiles × tiles cells, each a soft white blob of its own shape (coverage in
// alpha). The same arguments give the same pixels.
eng::HostImage MakeBlobAtlas(int tileSize = 64, int tiles = 4, std::uint32_t seed = 1);

}  // namespace Blotmere
