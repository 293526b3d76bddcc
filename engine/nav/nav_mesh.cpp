/*
 * Builds a single-tile navigation mesh from collected triangles with Recast and Detour, and
 * answers nearest-point and polygon queries on it. BuildNavMesh runs a fixed chain: voxelise the
 * triangles, filter and erode the walkable cells, split them into regions, trace contours, form
 * polygons with height detail, and pack these into the tile that a NavMesh holds beside its query
 * object. Later steps read what earlier ones produced, so the order matters. The first failing
 * step ends the build and is named in the result.
 */
#include "engine/nav/nav_mesh.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <fmt/format.h>

namespace eng {

// The header declares its own reference type to stay free of Detour's headers. A Detour set up for
// 64-bit references stops the compile here.
static_assert(std::is_same_v<dtPolyRef, NavPolyRef>, "polygon references are 32 bits");

namespace {

// Polygon flag of walkable ground; the query filter takes every flag.
constexpr unsigned short kWalkableFlag = 1;
// Search nodes of the query object: enough for paths across a whole arena.
constexpr int kQueryNodes = 2048;
// Larger grids would allocate hundreds of megabytes for one tile.
constexpr int kMaxGridSide = 4096;

// Whole cells in a length, forgiving the float error of quotients such as 0.3 / 0.1.
int CellsUp(float metres, float cell) {
    // A quotient of 3.00005 still gives 3 cells, while 3.2 gives 4.
    return static_cast<int>(std::ceil(metres / cell - 1e-4f));
}
// A quotient of 1.99995 still gives 2 cells, and so does 2.7.
int CellsDown(float metres, float cell) {
    return static_cast<int>(std::floor(metres / cell + 1e-4f));
}

// Keeps the library's last error text for the failing step's message.
class BuildContext : public rcContext {
public:
    // Recast passes messages to doLog only while logging is enabled, which the `true` does. It
    // enables the timers as well, and nothing here reads those.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    // A later error replaces an earlier one; warnings and progress messages are dropped.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR)
            lastError.assign(msg, static_cast<std::size_t>(len));
    }
};

// These deleters release Recast's objects through the library's matching free functions, so every
// early return of the build cleans up.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

}  // namespace

// Defined here, like the destructor, because the header only forward-declares dtQueryFilter and
// unique_ptr needs the full type to delete it.
NavMesh::NavMesh() : filter_(std::make_unique<dtQueryFilter>()) {}

NavMesh::~NavMesh() {
    // The query object points into the mesh, so it goes first. Both calls accept null, which is
    // what a build that stopped partway leaves behind.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::optional<NavMeshPoint> NavMesh::FindNearest(const glm::vec3& point,
                                                 const glm::vec3& halfExtents) const {
    if (!query_ || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return std::nullopt;
    const float centre[3] = {point.x, point.y, point.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    dtPolyRef ref = 0;
    float nearest[3] = {0, 0, 0};
    const NavStatus status =
        NavStatusFrom(query_->findNearestPoly(centre, extents, filter_.get(), &ref, nearest));
    // Detour reports success with reference 0 when the box holds no polygon, so the status alone
    // does not prove a hit.
    if (!status.Ok() || ref == 0)
        return std::nullopt;
    return NavMeshPoint{ref, glm::vec3(nearest[0], nearest[1], nearest[2])};
}

std::vector<std::vector<glm::vec3>> NavMesh::Polygons() const {
    std::vector<std::vector<glm::vec3>> out;
    if (!mesh_)
        return out;
    const dtNavMesh& nav = *mesh_;
    // The loop runs over tile slots, not loaded tiles; a slot without a header is empty.
    for (int t = 0; t < nav.getMaxTiles(); ++t) {
        const dtMeshTile* tile = nav.getTile(t);
        if (!tile || !tile->header)
            continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            // An off-mesh connection is a link between two points and has no area to outline.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            std::vector<glm::vec3>& loop = out.emplace_back();
            for (int k = 0; k < poly.vertCount; ++k) {
                // Vertices are packed as x, y, z, so vertex 5 starts at float 15.
                const float* v = &tile->verts[poly.verts[k] * 3];
                loop.emplace_back(v[0], v[1], v[2]);
            }
        }
    }
    return out;
}

NavBuildResult BuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& s) {
    const auto start = std::chrono::steady_clock::now();
    NavBuildResult result;
    result.inputTriangles = geometry.TriangleCount();
    BuildContext ctx;
    // The reason is the caller's text if given, else the library's last error, else "failed". The
    // mesh pointer is still null whenever this runs, so Ok() is false for the returned result.
    auto fail = [&](const char* step, std::string why) {
        result.step = step;
        result.error = why.empty() ? (ctx.lastError.empty() ? "failed" : ctx.lastError) : why;
        result.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        return result;
    };

    // Empty geometry ends here too, before its first vertex is read below.
    if (geometry.WalkableTriangleCount() == 0)
        return fail("input", "no walkable triangle");
    if (std::string why = s.Check(); !why.empty())
        return fail("settings", why);

    const int nverts = static_cast<int>(geometry.vertices.size());
    const int ntris = geometry.TriangleCount();
    const float* verts = &geometry.vertices[0].x;
    // This layout lets Recast read the vector of vertices as one plain float array.
    static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "vertices are packed floats");

    rcConfig cfg;
    // The fields not set below stay zero, among them the tile and border sizes, which a single
    // tile does not need.
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so the agent in cells is not more capable
    // than the real one: with cells 0.2 high, a height of 1.9 needs 10 cells and a climb of 0.5
    // allows 2.
    cfg.walkableHeight = CellsUp(s.agentHeight, s.cellHeight);
    cfg.walkableClimb = CellsDown(s.maxClimb, s.cellHeight);
    cfg.walkableRadius = CellsUp(s.agentRadius, s.cellSize);
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = s.minRegionArea;
    cfg.mergeRegionArea = s.mergeRegionArea;
    cfg.maxVertsPerPoly = s.vertsPerPoly;
    // A sample distance of 0 turns off the extra height samples. Otherwise the setting counts in
    // cells: 6 with cells of 0.3 samples every 1.8 metres.
    cfg.detailSampleDist =
        s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // The grid size below converts these bounds to integers, which is undefined for an infinite
    // value.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(cfg.bmin[k]) || !std::isfinite(cfg.bmax[k]))
            return fail("input", "a vertex is not a finite number");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // A side of exactly 4096 cells passes, for example 1024 metres at a cell size of 0.25.
    if (cfg.width > kMaxGridSide || cfg.height > kMaxGridSide)
        return fail("heightfield", fmt::format("a grid of {} x {} cells is larger than {} a side",
                                               cfg.width, cfg.height, kMaxGridSide));

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return fail("heightfield", "");

    // Walkable by slope, then every blocking triangle unwalkable whatever its slope.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, geometry.triangles.data(),
                            ntris, areas.data());
    // Blocking triangles are still rasterised, as solid cells that cannot be walked on. Leaving
    // them out would make the obstacles vanish from the mesh.
    for (int i = 0; i < ntris; ++i)
        if (geometry.blocking[static_cast<std::size_t>(i)])
            areas[static_cast<std::size_t>(i)] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, verts, nverts, geometry.triangles.data(), areas.data(), ntris,
                              *solid, cfg.walkableClimb))
        return fail("rasterise", "");
    // This filter makes some unwalkable spans walkable again, so it runs before the other two,
    // which only take walkable spans away. Run last, it could undo their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact", "");
    // The compact form replaces the solid one from here on, so its memory is returned before the
    // next steps allocate theirs.
    solid.reset();
    // Pulling the walkable area in by the agent's radius lets the agent's centre go right up to
    // the edge of the mesh without its body crossing a wall or ledge.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return fail("erode", "");
    // The region step grows its regions from these distances and cannot run without them.
    if (!rcBuildDistanceField(&ctx, *chf))
        return fail("distance field", "");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("regions", "");

    std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours", "");
    // Having no contours is not an error to the library, so it is caught here. It happens, for
    // instance, when erosion has eaten a narrow floor from both sides.
    if (cset->nconts == 0)
        return fail("contours", "no walkable region is left (too small for the agent?)");

    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return fail("polygon mesh", "");
    if (pmesh->npolys == 0)
        return fail("polygon mesh", "no polygon");
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    // Heights are sampled from the compact heightfield again, so it has to live until this step.
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh", "");
    // The query filter rejects a polygon without any flag, so without this loop no query would
    // find anything.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params;
    // Zeroed fields mean no off-mesh connections and a tile at grid position 0, 0.
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // These three are in metres, unlike the cell counts of the Recast configuration.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    // On success the buffer belongs to this function until the mesh takes it over.
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return fail("tile data", "the polygon mesh does not fit one tile");

    // The constructor is private, which rules out make_shared. From here on, a failing return also
    // destroys the partly filled mesh through its destructor.
    std::shared_ptr<NavMesh> mesh(new NavMesh());
    NavMesh& m = *mesh;
    // The copy is taken before init, which writes polygon links into the tile's memory; a later
    // copy would not be the tile as it was created.
    m.bytes_.assign(data, data + dataSize);
    m.mesh_ = dtAllocNavMesh();
    if (!m.mesh_) {
        dtFree(data);
        return fail("mesh init", "out of memory");
    }
    // Once added as its tile the mesh frees `data`; a failed init never added it.
    if (NavStatus st = NavStatusFrom(m.mesh_->init(data, dataSize, DT_TILE_FREE_DATA)); !st.Ok()) {
        dtFree(data);
        return fail("mesh init", st.Text());
    }
    // The mesh owns the tile now, so the failures below must not free `data`.
    m.query_ = dtAllocNavMeshQuery();
    if (!m.query_)
        return fail("query init", "out of memory");
    if (NavStatus st = NavStatusFrom(m.query_->init(m.mesh_, kQueryNodes)); !st.Ok())
        return fail("query init", st.Text());
    m.polygonCount_ = pmesh->npolys;
    m.inputTriangles_ = ntris;
    m.buildMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.milliseconds = m.buildMs_;
    // Set last, so Ok() turns true only after every step has succeeded.
    result.mesh = std::move(mesh);
    return result;
}

}  // namespace eng
