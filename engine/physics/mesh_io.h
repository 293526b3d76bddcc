#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/physics/mesh.h"

namespace eng {

// Mesh files (".mesh.json"): {"name", "positions": [x, y, z, ...], "uv0": [u, v, ...],
// "subMeshes": [{"indexBits": 16 | 32, "indices": [...]}]}. Floats are written so that they
// read back bit-exact.
std::string MeshToJson(const Mesh& mesh);
// None with a message naming `source` when the text is not a valid mesh.
std::optional<Mesh> MeshFromJson(std::string_view text, const std::string& source,
                                 std::string* error);

// Loads the "mesh" asset kind as a const Mesh.
void RegisterMeshAssetLoader();

}  // namespace eng
