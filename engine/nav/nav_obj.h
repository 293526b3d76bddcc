#pragma once

#include <filesystem>
#include <string>

namespace eng {

class NavMesh;

// Writes the mesh's polygons as a Wavefront OBJ (one face per polygon); "" when written, else
// the reason.
std::string WriteNavMeshObj(const NavMesh& mesh, const std::filesystem::path& file);

}  // namespace eng
