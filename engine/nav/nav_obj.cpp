/*
 * Writes a navigation mesh as Wavefront OBJ text. Vertices and faces grow in two separate strings,
 * so that in the file every vertex precedes the faces that use it.
 */
#include "engine/nav/nav_obj.h"

#include <fstream>

#include <fmt/format.h>

#include "engine/nav/nav_mesh.h"

namespace eng {

std::string WriteNavMeshObj(const NavMesh& mesh, const std::filesystem::path& file) {
    std::string text = fmt::format("# navigation mesh: {} polygons from {} triangles\n",
                                   mesh.PolygonCount(), mesh.InputTriangleCount());
    std::string faces;
    // OBJ numbers vertices from 1 across the whole file. Shared corners are written again for each
    // polygon, so two quads use 1 to 4 and 5 to 8.
    int next = 1;
    for (const auto& loop : mesh.Polygons()) {
        faces += "f";
        for (const glm::vec3& v : loop) {
            text += fmt::format("v {} {} {}\n", v.x, v.y, v.z);
            faces += fmt::format(" {}", next++);
        }
        faces += "\n";
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot write " + file.string();
    out << text << faces;
    // Closing flushes the buffer, so a late write error shows in the test below.
    out.close();
    if (!out)
        return "cannot write " + file.string();
    return {};
}

}  // namespace eng
