#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

// Triangle mesh data: positions, UV channel 0 and sub-meshes of triangle indices. Indices are
// stored widened to 32 bits; `IndexBits` remembers what the source carried.
class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    void SetPositions(std::vector<glm::vec3> positions) {
        positions_ = std::move(positions);
        ++version_;
    }
    void SetUv0(std::vector<glm::vec2> uv) {
        uv0_ = std::move(uv);
        ++version_;
    }
    // Adds a sub-mesh; answers false (and keeps nothing) when an index is out of range or the
    // count is not a multiple of three.
    bool AddSubMesh(std::vector<std::uint32_t> indices, int indexBits = 32);
    void ClearSubMeshes() {
        subMeshes_.clear();
        indexBits_.clear();
        ++version_;
    }

    const std::vector<glm::vec3>& Positions() const { return positions_; }
    const std::vector<glm::vec2>& Uv0() const { return uv0_; }
    int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    const std::vector<std::uint32_t>& SubMesh(int index) const { return subMeshes_.at(index); }
    int IndexBits(int index) const { return indexBits_.at(index); }
    bool HasUv0() const { return !uv0_.empty() && uv0_.size() == positions_.size(); }

    // Changes on every edit, so caches keyed by a mesh can tell it changed.
    std::uint64_t Version() const { return version_; }

    // A flat grid on y = 0 centred on the origin: cells x cells quads, UVs spanning the square
    // inset by `uvInset` on each side.
    static Mesh FlatGrid(std::string name, float sizeX, float sizeZ, int cellsX, int cellsZ,
                         float uvInset = 0.0f);

private:
    std::string name_;
    std::vector<glm::vec3> positions_;
    std::vector<glm::vec2> uv0_;
    std::vector<std::vector<std::uint32_t>> subMeshes_;
    std::vector<int> indexBits_;
    std::uint64_t version_ = 0;
};

}  // namespace eng
