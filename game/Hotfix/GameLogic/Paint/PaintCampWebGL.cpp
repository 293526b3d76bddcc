/*
 * Keeps a square grid of camp ids over the floor, so that paint shares and dive tests can be
 * worked out on the CPU without reading a texture. One of the two Init calls must come first, as
 * it fixes the grid size and the camp colours; the paintable mask is then built from the floor's
 * texture coordinates or, failing that, from downward rays. Stamps turn a colour into a camp id
 * and a world position into grid units, then write the cells their shape covers. In the two-camp
 * mode each write also adjusts running counts, from which the shares are derived. The mask is
 * indexed with the current grid size, so it has to be rebuilt when that size changes.
 */
#include "Hotfix/GameLogic/Paint/PaintCampWebGL.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

namespace Marrowfen::Quillory {

namespace {

// The upper limit is applied last, so it wins if the limits cross.
int ClampInt(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}

// Fraction of the floor's width a position may lie outside and still map to its edge cells.
constexpr float kBoundsSlack = 0.05f;

}  // namespace

// Two active camps select the two-colour comparison in ResolveTeamFromPaintColor and switch on the
// counting that feeds the shares.
void PaintCampWebGL::InitCombat(const eng::Color& campColor1, const eng::Color& campColor2,
                                int mapSize, float colorTolerance) {
    _campColors.fill(eng::Color::Clear());
    _campColors[1] = campColor1;
    _campColors[2] = campColor2;
    _activeCampMax = 2;
    _trackCampRatios = true;
    InitCore(mapSize, colorTolerance);
}

// Without a live GameDataMgr the colours stay clear and count as unregistered, so later stamps
// resolve to no camp. Shares are not tracked in this mode and stay at zero.
void PaintCampWebGL::InitBrawl(int mapSize, float colorTolerance) {
    _campColors.fill(eng::Color::Clear());
    if (GameDataMgr::isInstanceAlive()) {
        const GameDataMgr& data = GameDataMgr::Instance();
        for (int camp = 1; camp <= MaxCampCellId; ++camp)
            _campColors[camp] =
                data.GetPaintCampRepresentativeColor(static_cast<CombatCamp>(camp), 0);
    }
    _activeCampMax = MaxCampCellId;
    _trackCampRatios = false;
    InitCore(mapSize, colorTolerance);
}

// Starts a round with empty cells and zero shares. The requested size is held within 32 to 256, so
// 10 becomes 32 and 500 becomes 256. The paintable mask and its area are left alone and carry over
// to the new round.
void PaintCampWebGL::InitCore(int mapSize, float colorTolerance) {
    _colorTolerance = colorTolerance;
    const int size = ClampInt(mapSize, 32, 256);
    const std::size_t cells = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    // The cell count is compared as well because Release empties the cells but keeps the size;
    // filling alone would then leave the grid empty.
    if (size == _mapSize && _cells.size() == cells)
        std::fill(_cells.begin(), _cells.end(), CellEmpty);
    else
        _cells.assign(cells, CellEmpty);
    _mapSize = size;
    _paintableLayerMask = 64;
    _cachedCount1 = 0;
    _cachedCount2 = 0;
    camp1Ratio_ = 0.0f;
    camp2Ratio_ = 0.0f;
}

// Emptying the cells is what disables the rest: stamps and dive tests return early and Cell
// reports empty until the next Init.
void PaintCampWebGL::Release() {
    _cells.clear();
    _paintableMask.clear();
    _campColors.fill(eng::Color::Clear());
    _paintableAreaCount = 0;
    _cachedCount1 = 0;
    _cachedCount2 = 0;
    camp1Ratio_ = 0.0f;
    camp2Ratio_ = 0.0f;
    _activeCampMax = 2;
    _trackCampRatios = true;
}

std::uint8_t PaintCampWebGL::Cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= _mapSize || row >= _mapSize || _cells.empty())
        return CellEmpty;
    return _cells[static_cast<std::size_t>(column + row * _mapSize)];
}

bool PaintCampWebGL::IsPaintable(int column, int row) const {
    if (column < 0 || row < 0 || column >= _mapSize || row >= _mapSize)
        return false;
    // Before a mask is built, every cell inside the grid accepts paint.
    if (_paintableMask.empty())
        return true;
    return _paintableMask[static_cast<std::size_t>(column + row * _mapSize)];
}

// Colours ------------------------------------------------------------------------------------

bool PaintCampWebGL::IsNearColor(const eng::Color& a, const eng::Color& b, float tolerance) {
    // Alpha is ignored and the limit is strict, so a difference equal to the tolerance does not
    // match.
    return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
           std::fabs(a.b - b.b) < tolerance;
}

// Alpha counts here, so opaque black is a usable camp colour while a slot with all channels at
// zero is skipped.
bool PaintCampWebGL::IsCampColorRegistered(const eng::Color& c) {
    return c.r > 0.02f || c.g > 0.02f || c.b > 0.02f || c.a > 0.02f;
}

// Camp 1 is tried first and wins when a colour lies within tolerance of both. No registration test
// is made here, unlike in the overload for many camps.
int PaintCampWebGL::ResolveTeamId(const eng::Color& color, const eng::Color& camp1,
                                  const eng::Color& camp2, float tolerance) {
    if (IsNearColor(color, camp1, tolerance))
        return 1;
    if (IsNearColor(color, camp2, tolerance))
        return 2;
    return 0;
}

int PaintCampWebGL::ResolveTeamId(const eng::Color& color, std::span<const eng::Color> campColors,
                                  int maxCamp, float tolerance) {
    // Slot 0 is no camp, so a span of 5 colours covers ids 1 to 4 at most, and an empty span skips
    // the loop.
    const int last = std::min({maxCamp, MaxCampCellId, static_cast<int>(campColors.size()) - 1});
    // The lowest matching id wins, so camp colours closer together than the tolerance allows
    // resolve to the earlier slot.
    for (int camp = 1; camp <= last; ++camp) {
        const eng::Color& c = campColors[static_cast<std::size_t>(camp)];
        if (IsCampColorRegistered(c) && IsNearColor(color, c, tolerance))
            return camp;
    }
    return 0;
}

int PaintCampWebGL::ResolveTeamFromPaintColor(const eng::Color& c) const {
    if (_activeCampMax < 3)
        return ResolveTeamId(c, _campColors[1], _campColors[2], _colorTolerance);
    return ResolveTeamId(c, _campColors, _activeCampMax, _colorTolerance);
}

// Geometry -----------------------------------------------------------------------------------

float PaintCampWebGL::Sign(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3) {
    // The result is twice the signed area of the triangle: positive when the points run
    // counter-clockwise, negative when clockwise, zero when they lie on one line.
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
}

// The point is inside when no two edge values have opposite signs, so either winding works and
// points on an edge count. For (0,0), (4,0), (0,4) the point (1.5,1.5) gives 6, 4 and 6, hence
// inside.
bool PaintCampWebGL::PointInTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const float d1 = Sign(p, a, b);
    const float d2 = Sign(p, b, c);
    const float d3 = Sign(p, c, a);
    const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}

// Paintable mask -----------------------------------------------------------------------------

std::vector<bool> PaintCampWebGL::NewMask() const {
    return std::vector<bool>(
        static_cast<std::size_t>(_mapSize) * static_cast<std::size_t>(_mapSize), false);
}

void PaintCampWebGL::MarkCell(int column, int row) {
    if (column < 0 || row < 0 || column >= _mapSize || row >= _mapSize)
        return;
    const auto index = static_cast<std::size_t>(column + row * _mapSize);
    // The area grows just on the first marking, so overlapping triangles and repeated ray hits do
    // not inflate the divisor of the shares.
    if (!_paintableMask[index]) {
        _paintableMask[index] = true;
        ++_paintableAreaCount;
    }
}

void PaintCampWebGL::MarkUv(glm::vec2 uv) {
    const float n = static_cast<float>(_mapSize);
    // Truncation toward zero, then limited to the grid.
    const int column = ClampInt(static_cast<int>(uv.x * n), 0, _mapSize - 1);
    // On a 64-cell grid 0.5 lands in cell 32, while 1.0 gives 64 and is limited to 63.
    const int row = ClampInt(static_cast<int>(uv.y * n), 0, _mapSize - 1);
    MarkCell(column, row);
}

// Needs a grid size from Init. It replaces the mask, and with a renderer also sets the world
// rectangle that stamps and dive tests use to turn positions into cells.
void PaintCampWebGL::BuildPaintableMaskFromMesh(const PaintMeshRenderer* renderer) {
    if (_mapSize <= 0)
        return;
    _paintableMask = NewMask();
    // MarkCell only adds to this count, so it has to restart together with the mask.
    _paintableAreaCount = 0;
    // With no floor to measure, the whole grid is paintable, a cell counts as one metre, and
    // positions are located by raycast because no world rectangle is known.
    if (renderer == nullptr) {
        std::fill(_paintableMask.begin(), _paintableMask.end(), true);
        _paintableAreaCount = _mapSize * _mapSize;
        _worldMetersPerCellX = 1.0f;
        _worldMetersPerCellZ = 1.0f;
        _hasWorldBounds = false;
        return;
    }
    const eng::WorldBounds bounds = renderer->Bounds();
    _boundsMinX = bounds.center.x - bounds.extents.x;
    _boundsMinZ = bounds.center.z - bounds.extents.z;
    // The minimum width keeps the divisions by these widths finite for a floor with no extent
    // along an axis.
    _boundsWidthX = std::max(bounds.extents.x * 2.0f, 0.01f);
    _boundsWidthZ = std::max(bounds.extents.z * 2.0f, 0.01f);
    _worldMetersPerCellX = _boundsWidthX / static_cast<float>(_mapSize);
    _worldMetersPerCellZ = _boundsWidthZ / static_cast<float>(_mapSize);
    _hasWorldBounds = true;
    if (!renderer->mesh) {
        BuildByRaycasts(*renderer);
        return;
    }
    // Marks made before the mesh route gave up are kept, and the raycasts add to them.
    if (!BuildFromMeshData(*renderer))
        BuildByRaycasts(*renderer);
    // Cells painted earlier may have become unpaintable or paintable again, so the counts are
    // taken afresh against the new mask.
    if (_trackCampRatios)
        RecalculateRatiosFromCells();
}

// Rasterises each triangle in texture space, with coordinates scaled to cell units. It returns
// false when there is no usable data, no cell was marked, or an exception was caught, which sends
// the caller to the raycasts.
bool PaintCampWebGL::BuildFromMeshData(const PaintMeshRenderer& renderer) {
    try {
        const eng::Mesh& mesh = *renderer.mesh;
        const auto& uvs = mesh.Uv0();
        if (mesh.Positions().empty() || uvs.empty())
            return false;
        // This throw and the one for bad indices are caught at the end of this function, so they
        // become a warning and a false result.
        if (uvs.size() != mesh.Positions().size())
            throw std::runtime_error("UV channel 0 does not match the vertex count of " +
                                     mesh.Name());
        const float n = static_cast<float>(_mapSize);
        for (int sub = 0; sub < mesh.SubMeshCount(); ++sub) {
            const auto& idx = mesh.SubMesh(sub);
            // One or two indices left over at the end of a submesh are ignored.
            for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
                if (idx[t] >= uvs.size() || idx[t + 1] >= uvs.size() || idx[t + 2] >= uvs.size())
                    throw std::out_of_range("index out of range in " + mesh.Name());
                const glm::vec2 a = uvs[idx[t]] * n;
                const glm::vec2 b = uvs[idx[t + 1]] * n;
                const glm::vec2 c = uvs[idx[t + 2]] * n;
                const glm::vec2 lo = glm::min(a, glm::min(b, c));
                const glm::vec2 hi = glm::max(a, glm::max(b, c));
                // The box is limited to the grid, but the test below uses the unclamped corners,
                // so a triangle lying outside does not get smeared onto the edge cells.
                const int c0 = ClampInt(static_cast<int>(std::floor(lo.x)), 0, _mapSize - 1);
                const int c1 = ClampInt(static_cast<int>(std::ceil(hi.x)), 0, _mapSize - 1);
                const int r0 = ClampInt(static_cast<int>(std::floor(lo.y)), 0, _mapSize - 1);
                const int r1 = ClampInt(static_cast<int>(std::ceil(hi.y)), 0, _mapSize - 1);
                // A cell is marked when its centre lies in the triangle: column 3 is tested at
                // 3.5. A sliver passing between centres marks nothing.
                for (int row = r0; row <= r1; ++row)
                    for (int column = c0; column <= c1; ++column)
                        if (PointInTriangle({column + 0.5f, row + 0.5f}, a, b, c))
                            MarkCell(column, row);
            }
        }
        return _paintableAreaCount > 0;
    } catch (const std::exception& e) {
        eng::LogWarning(std::string("PaintCampWebGL: ReadOnlyMeshData 失败: ") + e.what());
        return false;
    }
}

// Casts a lattice of 65 x 65 downward rays over the bounds and marks the cells at the texture
// coordinates they hit. Without a physics world it marks nothing.
void PaintCampWebGL::BuildByRaycasts(const PaintMeshRenderer& renderer) {
    eng::Engine* engine = eng::Engine::Current();
    eng::PhysicsWorld* physics = engine != nullptr ? &engine->Physics() : nullptr;
    if (physics == nullptr)
        return;
    constexpr int kSamples = 64;
    const eng::WorldBounds b = renderer.Bounds();
    const float minX = b.center.x - b.extents.x;
    const float minZ = b.center.z - b.extents.z;
    const float top = b.center.y + b.extents.y;
    const float stepX = std::max(b.extents.x * 2.0f / kSamples, 0.01f);
    const float stepZ = std::max(b.extents.z * 2.0f / kSamples, 0.01f);
    // Rays start 2 above the top and run the height plus 5, so they end 3 below the bottom of the
    // bounds.
    const float length = b.extents.y * 2.0f + 5.0f;
    const float cell = 1.0f / static_cast<float>(_mapSize);
    for (int i = 0; i <= kSamples; ++i) {
        for (int j = 0; j <= kSamples; ++j) {
            const glm::vec3 origin(minX + i * stepX, top + 2.0f, minZ + j * stepZ);
            const auto hit = physics->Raycast(origin, glm::vec3(0.0f, -1.0f, 0.0f), length,
                                              static_cast<std::uint32_t>(_paintableLayerMask));
            if (!hit)
                continue;
            // Each hit also marks the next cell along both axes, narrowing the gaps between
            // samples: on a 64-cell grid a hit at (0.5, 0.5) marks (32,32), (33,32) and (32,33).
            MarkUv(hit->textureCoord);
            MarkUv(hit->textureCoord + glm::vec2(cell, 0.0f));
            MarkUv(hit->textureCoord + glm::vec2(0.0f, cell));
        }
    }
}

// Stamps -------------------------------------------------------------------------------------

bool PaintCampWebGL::RayCellCentre(const glm::vec3& pos, glm::vec2& uvCentre) const {
    eng::Engine* engine = eng::Engine::Current();
    eng::PhysicsWorld* physics = engine != nullptr ? &engine->Physics() : nullptr;
    if (physics == nullptr)
        return false;
    // The ray starts 3 above the position and is 10 long, so it finds a floor down to 7 below it.
    const auto hit =
        physics->Raycast(pos + glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 10.0f,
                         static_cast<std::uint32_t>(_paintableLayerMask));
    if (!hit)
        return false;
    // The result is in fractional cell units and is not limited to the grid; callers clamp where
    // they need an index.
    uvCentre = hit->textureCoord * static_cast<float>(_mapSize);
    return true;
}

// Maps X and Z linearly through the world rectangle when the position lies within it or its slack,
// and otherwise asks the raycast. On 100 cells a fraction of -0.03 gives -3, from where a wide
// stamp can still reach the edge cells.
bool PaintCampWebGL::CellCentre(const glm::vec3& pos, glm::vec2& centre) const {
    if (_hasWorldBounds) {
        const float fx = (pos.x - _boundsMinX) / _boundsWidthX;
        const float fz = (pos.z - _boundsMinZ) / _boundsWidthZ;
        if (fx >= -kBoundsSlack && fx <= 1.0f + kBoundsSlack && fz >= -kBoundsSlack &&
            fz <= 1.0f + kBoundsSlack) {
            centre = {fx * static_cast<float>(_mapSize), fz * static_cast<float>(_mapSize)};
            return true;
        }
    }
    return RayCellCentre(pos, centre);
}

// Keeps the running counts in step with the grid: repainting a camp 1 cell for camp 2 takes one
// from the first count and adds one to the second. Writes that skip this method would make the
// shares drift.
void PaintCampWebGL::PaintCell(int column, int row, std::uint8_t camp) {
    if (!IsPaintable(column, row))
        return;
    std::uint8_t& cell = _cells[static_cast<std::size_t>(column + row * _mapSize)];
    if (cell == camp)
        return;
    if (_trackCampRatios) {
        if (cell == CellCamp1)
            --_cachedCount1;
        else if (cell == CellCamp2)
            --_cachedCount2;
        if (camp == CellCamp1)
            ++_cachedCount1;
        else if (camp == CellCamp2)
            ++_cachedCount2;
    }
    cell = camp;
}

// Finds the camp and the centre, walks a box of cells around the centre, and paints those whose
// centres pass the shape's test. An unknown colour, a negligible strength or a position that
// cannot be located leaves the grid untouched.
void PaintCampWebGL::StampPaint(const PaintParams& p) {
    const int camp = ResolveTeamFromPaintColor(p.PaintColor);
    if (camp == 0 || _cells.empty() || p.Strength <= 0.001f)
        return;
    glm::vec2 centre;
    if (!CellCentre(p.Position, centre))
        return;
    const float cellX = _worldMetersPerCellX;
    const float cellZ = _worldMetersPerCellZ;
    const int ccx = static_cast<int>(std::nearbyint(centre.x));  // halves to even
    const int ccz = static_cast<int>(std::nearbyint(centre.y));
    const auto value = static_cast<std::uint8_t>(camp);
    // Offsets are passed to the shape test in metres rather than cells, so a disc stays round on
    // the floor even when cells are not square.
    auto visit = [&](int reachX, int reachZ, auto&& inside) {
        const int c0 = std::max(ccx - reachX, 0);
        const int c1 = std::min(ccx + reachX, _mapSize - 1);
        const int r0 = std::max(ccz - reachZ, 0);
        const int r1 = std::min(ccz + reachZ, _mapSize - 1);
        for (int row = r0; row <= r1; ++row) {
            const float dz = (static_cast<float>(row) + 0.5f - centre.y) * cellZ;
            for (int column = c0; column <= c1; ++column) {
                const float dx = (static_cast<float>(column) + 0.5f - centre.x) * cellX;
                if (inside(dx, dz))
                    PaintCell(column, row, value);
            }
        }
    };
    // Comparing as float before the cast keeps a huge reach from overflowing int; the grid size is
    // enough to cover everything. A reach of 1.3 with cells of 0.5 gives 3.
    auto cells = [this](float reach, float cellSize) {
        const float c = std::ceil(reach / cellSize);
        return c >= static_cast<float>(_mapSize) ? _mapSize : static_cast<int>(c);
    };
    if (p.ShapeIndex == 0) {
        const float r = std::max(p.Radius, 0.001f);
        visit(cells(r, cellX), cells(r, cellZ),
              [r](float dx, float dz) { return dx * dx + dz * dz <= r * r; });
    } else {
        // The minimums keep length above zero, which the fan test divides by. Width is halved
        // because the test measures sideways from the centre line.
        float length = std::max(p.Length, 0.001f) * std::max(p.Ratio, 0.001f);
        float half = std::max(p.Width, 0.001f) * 0.5f;
        // Shape 2 is the fan; other non-zero values take the rectangle test.
        const bool fan = p.ShapeIndex == 2;
        if (fan) {
            length *= FanLengthInwardScale;
            half *= FanAngleInwardScale;
        }
        const float a = glm::radians(p.RotationAngle);
        const float sa = std::sin(a);
        const float ca = std::cos(a);
        // These are the half extents of a box holding the rotated shape: at 0 degrees Z reaches
        // the length and X the half width, at 90 degrees the two swap.
        const float reachZ = half * std::fabs(sa) + length * std::fabs(ca);
        const float reachX = half * std::fabs(ca) + length * std::fabs(sa);
        visit(cells(reachX, cellX), cells(reachZ, cellZ), [=](float dx, float dz) {
            // Rotates the offset into the shape's own axes: angle 0 points along +Z and 90 degrees
            // along -X. The shape starts at the stamp position and extends forward from it, so
            // negative values fall outside.
            const float forward = ca * dz - sa * dx;
            const float side = std::fabs(sa * dz + ca * dx);
            if (forward < 0.0f || forward > length)
                return false;
            // The fan widens linearly from a point: with length 4 and half width 2, a cell 1 ahead
            // may lie up to 0.5 to the side.
            return fan ? side <= half * forward / length : side <= half;
        });
    }
    // Painting keeps the counts current, so the division is done once per stamp instead of once
    // per cell.
    if (_trackCampRatios)
        RecomputeRatios();
}

// Shares and the dive test -------------------------------------------------------------------

void PaintCampWebGL::RecomputeRatios() {
    // Without a counted paintable area the whole grid is the divisor, and with no cells either
    // both shares are zero. For example, 512 cells of 4096 give 0.125.
    int area = _paintableAreaCount;
    if (area <= 0)
        area = static_cast<int>(_cells.size());
    if (area <= 0) {
        camp1Ratio_ = camp2Ratio_ = 0.0f;
        return;
    }
    camp1Ratio_ = static_cast<float>(_cachedCount1) / static_cast<float>(area);
    camp2Ratio_ = static_cast<float>(_cachedCount2) / static_cast<float>(area);
}

// Counts the whole grid again, for use after the mask changes, because PaintCell's running counts
// assume that the set of paintable cells stays the same.
void PaintCampWebGL::RecalculateRatiosFromCells() {
    if (!_trackCampRatios || _cells.empty())
        return;
    _cachedCount1 = 0;
    _cachedCount2 = 0;
    for (int row = 0; row < _mapSize; ++row)
        for (int column = 0; column < _mapSize; ++column) {
            if (!IsPaintable(column, row))
                continue;
            const std::uint8_t c = _cells[static_cast<std::size_t>(column + row * _mapSize)];
            _cachedCount1 += c == CellCamp1;
            _cachedCount2 += c == CellCamp2;
        }
    RecomputeRatios();
}

// Looks at the cell and its eight neighbours, skipping those beyond the grid, so standing one cell
// beside a camp's paint still counts. The caller must have checked that the cells exist.
bool PaintCampWebGL::AnyCampAround(int column, int row, int camp) const {
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
            const int c = column + dx;
            const int r = row + dz;
            if (c >= 0 && r >= 0 && c < _mapSize && r < _mapSize &&
                _cells[static_cast<std::size_t>(c + r * _mapSize)] == camp)
                return true;
        }
    return false;
}

// Tries the cell given by the world rectangle first and, if no own paint is near it, the cell
// given by the texture coordinate under the position. Either one finding the camp is enough, which
// matters where the two mappings disagree.
bool PaintCampWebGL::CheckDiveOnOwnPaint(const glm::vec3& worldPos,
                                         const eng::Color& playerCampColor) const {
    const int camp = ResolveTeamFromPaintColor(playerCampColor);
    if (camp == 0 || _cells.empty())
        return false;
    const float n = static_cast<float>(_mapSize);
    if (_hasWorldBounds) {
        const float fx = (worldPos.x - _boundsMinX) / _boundsWidthX;
        const float fz = (worldPos.z - _boundsMinZ) / _boundsWidthZ;
        if (fx >= -kBoundsSlack && fx <= 1.0f + kBoundsSlack && fz >= -kBoundsSlack &&
            fz <= 1.0f + kBoundsSlack) {
            // Positions in the slack end up on the border: on 64 cells a fraction of 1.02 floors
            // to 65 and is limited to 63, and a negative one becomes 0.
            const int column = ClampInt(static_cast<int>(std::floor(fx * n)), 0, _mapSize - 1);
            const int row = ClampInt(static_cast<int>(std::floor(fz * n)), 0, _mapSize - 1);
            if (AnyCampAround(column, row, camp))
                return true;
        }
    }
    glm::vec2 uvCell;
    if (!RayCellCentre(worldPos, uvCell))
        return false;
    const int column = ClampInt(static_cast<int>(std::floor(uvCell.x)), 0, _mapSize - 1);
    const int row = ClampInt(static_cast<int>(std::floor(uvCell.y)), 0, _mapSize - 1);
    return AnyCampAround(column, row, camp);
}

}  // namespace Marrowfen::Quillory
