/*
 * Checks triangle lists before a mesh takes them, and builds flat grids through that same check.
 * Positions must be set before a sub-mesh is added, because indices are tested against the current
 * vertex count.
 */
#include "engine/physics/mesh.h"

namespace eng {

bool Mesh::AddSubMesh(std::vector<std::uint32_t> indices, int indexBits) {
    if (indices.size() % 3 != 0)
        return false;
    // Exclusive limit: with 16 bits, 65535 passes and 65536 is refused.
    const std::uint64_t limit = indexBits == 16 ? 0x10000u : 0x100000000ull;
    for (std::uint32_t i : indices) {
        if (i >= positions_.size() || i >= limit)
            return false;
    }
    subMeshes_.push_back(std::move(indices));
    indexBits_.push_back(indexBits == 16 ? 16 : 32);
    ++version_;
    return true;
}

// Both cell counts must be at least 1, since they divide.
Mesh Mesh::FlatGrid(std::string name, float sizeX, float sizeZ, int cellsX, int cellsZ,
                    float uvInset) {
    Mesh mesh(std::move(name));
    std::vector<glm::vec3> pos;
    std::vector<glm::vec2> uv;
    const int nx = cellsX + 1;
    const int nz = cellsZ + 1;
    pos.reserve(static_cast<size_t>(nx) * nz);
    for (int z = 0; z < nz; ++z) {
        for (int x = 0; x < nx; ++x) {
            const float fx = static_cast<float>(x) / cellsX;
            const float fz = static_cast<float>(z) / cellsZ;
            pos.emplace_back((fx - 0.5f) * sizeX, 0.0f, (fz - 0.5f) * sizeZ);
            uv.emplace_back(uvInset + fx * (1.0f - 2.0f * uvInset),
                            uvInset + fz * (1.0f - 2.0f * uvInset));
        }
    }
    std::vector<std::uint32_t> idx;
    idx.reserve(static_cast<size_t>(cellsX) * cellsZ * 6);
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            const auto a = static_cast<std::uint32_t>(z * nx + x);
            const auto b = a + 1;
            const auto c = a + static_cast<std::uint32_t>(nx);
            const auto d = c + 1;
            // Wound so that normals point to +Y. With cellsX = 2, cell (1, 0) has a = 1, b = 2, c
            // = 4, d = 5.
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    }
    // 65536 vertices still fit 16 bits, as the highest index is 65535.
    const int bits = pos.size() <= 0x10000 ? 16 : 32;
    mesh.SetPositions(std::move(pos));
    mesh.SetUv0(std::move(uv));
    mesh.AddSubMesh(std::move(idx), bits);
    return mesh;
}

}  // namespace eng
