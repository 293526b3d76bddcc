#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_status.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace eng {

// A polygon of a navigation mesh; 0 names none. Valid only with the mesh it came from.
using NavPolyRef = std::uint32_t;

class NavMesh;
struct NavBuildResult;
NavBuildResult BuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings);

struct NavMeshPoint {
    NavPolyRef poly = 0;
    glm::vec3 position{0.0f};
};

// One built single-tile navigation mesh with its query object. Immutable once built; queries
// run on the main thread.
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The polygon whose nearest point to `point` lies inside the box `point` ± `halfExtents`
    // (metres, each > 0), with that point; every area counts. Nothing when no polygon is in
    // the box.
    std::optional<NavMeshPoint> FindNearest(const glm::vec3& point,
                                            const glm::vec3& halfExtents) const;

    int PolygonCount() const { return polygonCount_; }
    // Triangles the build read (walkable and blocking).
    int InputTriangleCount() const { return inputTriangles_; }
    double BuildMilliseconds() const { return buildMs_; }
    // The serialised tile: equal input and settings give equal bytes.
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    // Every polygon's vertex loop in world space, in the tile's order.
    std::vector<std::vector<glm::vec3>> Polygons() const;

    // For the navigation layer's own agents and benchmarks, which drive the library directly.
    dtNavMeshQuery* Query() const { return query_; }
    const dtQueryFilter* Filter() const { return filter_.get(); }

private:
    friend NavBuildResult BuildNavMesh(const NavGeometry&, const NavBuildSettings&);
    NavMesh();

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<unsigned char> bytes_;
    int polygonCount_ = 0;
    int inputTriangles_ = 0;
    double buildMs_ = 0.0;
};

struct NavBuildResult {
    // Null when the build failed.
    std::shared_ptr<const NavMesh> mesh;
    // The step that failed ("input", "settings", "heightfield", "rasterise", "compact",
    // "erode", "distance field", "regions", "contours", "polygon mesh", "detail mesh",
    // "tile data", "mesh init", "query init") and why; both "" on success.
    std::string step;
    std::string error;
    int inputTriangles = 0;
    double milliseconds = 0.0;

    bool Ok() const { return mesh != nullptr; }
};

// Builds one tile over the whole geometry, single-threaded: the same geometry and settings
// give the same bytes. Fails at "input" when no triangle is walkable.
NavBuildResult BuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings);

}  // namespace eng
