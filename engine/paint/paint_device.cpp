#include "engine/paint/paint_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/log/log.h"
#include "engine/paint/projected_lists.h"

namespace eng {

struct ReadbackRequest::FrameState {
    std::function<std::int64_t()> source;
    std::int64_t manual = 0;
    std::int64_t Now() const {
        if (source)
            return source();
        if (Engine* e = Engine::Current())
            return e->Clock().FrameCount();
        return manual;
    }
};

void ReadbackRequest::Finish() {
    if (done_)
        return;
    done_ = true;
    if (!fails_)
        data_ = std::move(pending_);
    pending_.clear();
}

bool ReadbackRequest::Done() {
    if (!done_ && frames_ && frames_->Now() >= dueFrame_)
        Finish();
    return done_;
}

bool ReadbackRequest::HasError() {
    return Done() && fails_;
}

namespace {

// One edge of a triangle in texel space, from its canonically ordered endpoints (lower y
// first, then lower x) so the two triangles of a shared edge get the same bits.
struct RasterEdge {
    double x0, y0, y1, dx, dy;  // dx = x1 - x0, dy = y1 - y0
    double perY;                // 1 / dy, for a first guess at the crossing
    bool flat;                  // dy == 0
};

// One triangle in texel space of a target, with its world mapping.
struct RasterTri {
    // Texel-space vertices (u*W, v*H).
    double px[3], py[3];
    RasterEdge edges[3];  // edge e runs from vertex e to vertex (e + 1) % 3
    // world = a + bx * x + by * y, x and y in texel units.
    glm::dvec3 a, bx, by;
    double perBx[2];     // 1 / bx.x and 1 / bx.z, for first guesses at the box's columns
    int row0, row1;      // rows [row0, row1)
    std::size_t colsAt;  // where its rows start in the cache's list
    float minX, minZ, maxX, maxZ;
    // Inverse of the (x, y) -> (world x, world z) map when it is invertible.
    bool invertible;
    double inv[2][2];
};

RasterEdge MakeEdge(double x0, double y0, double x1, double y1) {
    if (y0 > y1 || (y0 == y1 && x0 > x1)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    RasterEdge e{x0, y0, y1, x1 - x0, y1 - y0, 0.0, y1 == y0};
    e.perY = e.flat ? 0.0 : 1.0 / e.dy;
    return e;
}

// floor and ceil of a finite texel coordinate as an int. Far outside every target (beyond
// 2^30) the value stops there, which keeps each comparison it meets as it would be.
constexpr double kFar = 1073741824.0;

int FloorInt(double v) {
    if (v >= kFar || v <= -kFar)
        return v > 0 ? static_cast<int>(kFar) : -static_cast<int>(kFar);
    const auto t = static_cast<std::int64_t>(v);
    return static_cast<int>(static_cast<double>(t) > v ? t - 1 : t);
}

int CeilInt(double v) {
    if (v >= kFar || v <= -kFar)
        return v > 0 ? static_cast<int>(kFar) : -static_cast<int>(kFar);
    const auto t = static_cast<std::int64_t>(v);
    return static_cast<int>(static_cast<double>(t) < v ? t + 1 : t);
}

// The floor of a value only known to lie within `tol` of v, when no integer is that near.
bool SureFloor(double v, double tol, int& out) {
    const int f = FloorInt(v);
    const double frac = v - f;
    if (!(frac > tol && frac < 1.0 - tol))
        return false;
    out = f;
    return true;
}

// A product's first guess stands within this fraction of the quotient it stands for.
constexpr double kGuess = 1e-12;

// floor(n / d) and ceil(n / d) as the division gives them: from the guess n * perD when that
// cannot be wrong, else from the division itself.
int FloorOfQuotient(double n, double d, double perD) {
    const double guess = n * perD;
    int out;
    if (SureFloor(guess, kGuess * (1.0 + std::fabs(guess)), out))
        return out;
    return FloorInt(n / d);
}

int CeilOfQuotient(double n, double d, double perD) {
    const double guess = n * perD;
    int out;
    if (SureFloor(guess, kGuess * (1.0 + std::fabs(guess)), out))
        return out + 1;
    return CeilInt(n / d);
}

// ceil(x - 0.5) for the crossing x = x0 + (y - y0) * dx / dy of an edge with the row line y.
int CrossingColumn(const RasterEdge& e, double y) {
    const double n = (y - e.y0) * e.dx;
    const double guess = e.x0 + n * e.perY - 0.5;
    int out;
    if (SureFloor(guess, kGuess * (1.0 + std::fabs(guess) + std::fabs(e.x0)), out))
        return out + 1;
    return CeilInt(e.x0 + n / e.dy - 0.5);
}

bool Finite(const glm::dvec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool SameBits(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The columns [i0, i1) of row j that a triangle covers, from the texel centres between its two
// edge crossings (or none: i1 <= i0).
std::pair<int, int> RowColumns(const RasterTri& tri, int j) {
    const double y = j + 0.5;
    int cols[2];
    int n = 0;
    for (int e = 0; e < 3 && n < 2; ++e) {
        const RasterEdge& edge = tri.edges[e];
        if (edge.flat || y < edge.y0 || y >= edge.y1)
            continue;
        cols[n++] = CrossingColumn(edge, y);
    }
    if (n < 2)
        return {0, 0};
    return {std::min(cols[0], cols[1]), std::max(cols[0], cols[1])};
}

// A triangle's row, worked out once: the columns [i0, i1) its texel centres cover (none when
// i1 <= i0) and the world position of the row's column 0 (x = 0.5).
struct RasterRow {
    int i0, i1;
    glm::vec3 base;
};

RasterRow MakeRow(const RasterTri& tri, int j) {
    const auto [i0, i1] = RowColumns(tri, j);
    const double y = j + 0.5;
    return {i0, i1, glm::vec3(tri.a + tri.by * y + tri.bx * 0.5)};
}

// The span of one triangle on row j, limited to the columns near `box` when there is one.
void RowSpan(const RasterTri& tri, int j, const RasterRow& row, int w, const WorldBoxXZ* box,
             std::vector<PaintSpan>& spans, std::uint64_t& spanned) {
    if (row.i1 <= row.i0)
        return;
    int i0 = std::max(0, row.i0);
    int i1 = std::min(w, row.i1);
    if (box) {
        // Columns whose world x and z can fall in the box, one texel of slack.
        const double y = j + 0.5;
        const glm::dvec3 rowBase = tri.a + tri.by * y + tri.bx * 0.5;
        const double bxs[2] = {tri.bx.x, tri.bx.z};
        const double bases[2] = {rowBase.x, rowBase.z};
        const double los[2] = {box->minX, box->minZ}, his[2] = {box->maxX, box->maxZ};
        for (int k = 0; k < 2 && i0 < i1; ++k) {
            if (std::abs(bxs[k]) < 1e-15) {
                if (bases[k] < los[k] - 1e-6 || bases[k] > his[k] + 1e-6)
                    i1 = i0;
                continue;
            }
            // The box's edges in columns, in order (the division by a negative step turns them).
            const bool up = (bxs[k] > 0.0) == (los[k] <= his[k]);
            const double edgeA = up ? los[k] : his[k], edgeB = up ? his[k] : los[k];
            // Edges a texel or more beyond the span's ends leave it be.
            const double xa = bases[k] + bxs[k] * (i0 + 1), xb = bases[k] + bxs[k] * (i1 - 2);
            const bool keepA = los[k] <= his[k] && (bxs[k] > 0.0 ? xa > edgeA : xa < edgeA);
            const bool keepB = los[k] <= his[k] && (bxs[k] > 0.0 ? xb < edgeB : xb > edgeB);
            if (!keepA)
                i0 = std::max(i0, FloorOfQuotient(edgeA - bases[k], bxs[k], tri.perBx[k]) - 1);
            if (!keepB)
                i1 = std::min(i1, CeilOfQuotient(edgeB - bases[k], bxs[k], tri.perBx[k]) + 2);
        }
    }
    if (i1 <= i0)
        return;
    spanned += static_cast<std::uint64_t>(i1 - i0);
    const glm::vec3 step(tri.bx);
    if (!spans.empty()) {
        PaintSpan& last = spans.back();
        // The next columns of the row under the same mapping: one longer span.
        if (last.row == j && last.i1 == i0 && SameBits(last.base, row.base) &&
            SameBits(last.step, step)) {
            last.i1 = i1;
            return;
        }
    }
    spans.push_back({j, i0, i1, row.base, step});
}

// The commands every list runs on the CPU, projected or not: blits and clears.
void RunBlitOrClear(PaintDevice& device, const DrawList::Command& cmd, const TargetPtr& current) {
    if (const auto* bl = std::get_if<DrawList::BlitCmd>(&cmd)) {
        auto src = bl->source.lock();
        auto dst = bl->dest.lock();
        if (src && dst)
            device.Blit(*src, *dst, bl->material.get(), bl->dirtyOnly);
    } else if (const auto* cl = std::get_if<DrawList::ClearCmd>(&cmd)) {
        if (current) {
            const float c[4] = {cl->color.r, cl->color.g, cl->color.b, cl->color.a};
            current->Fill(c);
        }
    }
}

}  // namespace

struct PaintDevice::RasterCache {
    const Mesh* mesh = nullptr;
    // Set when the mesh came held: once it expires the entry is dropped, so neither its rows
    // outlive the mesh nor a later mesh at the same address finds them.
    std::weak_ptr<const Mesh> owner;
    bool owned = false;
    std::uint64_t version = 0;
    glm::mat4 matrix{1.0f};
    int w = 0, h = 0;
    std::vector<RasterTri> tris;
    std::vector<RasterRow> rows;  // see RasterTri::colsAt
    // World grid over the triangles' (x, z) boxes.
    float gx0 = 0, gz0 = 0, cell = 1;
    int nx = 0, nz = 0;
    std::vector<std::vector<std::uint32_t>> buckets;

    void Build(const Mesh& m, const glm::mat4& mat, int width, int height) {
        mesh = &m;
        version = m.Version();
        matrix = mat;
        w = width;
        h = height;
        tris.clear();
        rows.clear();
        buckets.clear();
        if (m.SubMeshCount() == 0 || !m.HasUv0())
            return;
        const auto& idx = m.SubMesh(0);
        const auto& pos = m.Positions();
        const auto& uv = m.Uv0();
        tris.reserve(idx.size() / 3);
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            RasterTri tri{};
            glm::dvec3 wp[3];
            for (int k = 0; k < 3; ++k) {
                const auto v = idx[t + static_cast<std::size_t>(k)];
                tri.px[k] = static_cast<double>(uv[v].x) * w;
                tri.py[k] = static_cast<double>(uv[v].y) * h;
                wp[k] = glm::dvec3(mat * glm::vec4(pos[v], 1.0f));
            }
            const double e1x = tri.px[1] - tri.px[0], e1y = tri.py[1] - tri.py[0];
            const double e2x = tri.px[2] - tri.px[0], e2y = tri.py[2] - tri.py[0];
            const double det = e1x * e2y - e1y * e2x;
            if (std::abs(det) < 1e-12)
                continue;
            // A vertex that is not a finite number maps nothing anywhere.
            if (!std::isfinite(det) || !Finite(wp[0]) || !Finite(wp[1]) || !Finite(wp[2]))
                continue;
            // lambda1 = ((x-x0)*e2y - (y-y0)*e2x)/det, lambda2 = (e1x*(y-y0) - e1y*(x-x0))/det
            const glm::dvec3 d1 = wp[1] - wp[0], d2 = wp[2] - wp[0];
            tri.bx = (d1 * e2y - d2 * e1y) / det;
            tri.by = (d2 * e1x - d1 * e2x) / det;
            tri.a = wp[0] - tri.bx * tri.px[0] - tri.by * tri.py[0];
            const double ymin = std::min({tri.py[0], tri.py[1], tri.py[2]});
            const double ymax = std::max({tri.py[0], tri.py[1], tri.py[2]});
            tri.row0 = std::max(0, CeilInt(ymin - 0.5));
            tri.row1 = std::min(h, CeilInt(ymax - 0.5));
            if (tri.row1 <= tri.row0)
                continue;
            tri.minX = static_cast<float>(std::min({wp[0].x, wp[1].x, wp[2].x}));
            tri.maxX = static_cast<float>(std::max({wp[0].x, wp[1].x, wp[2].x}));
            tri.minZ = static_cast<float>(std::min({wp[0].z, wp[1].z, wp[2].z}));
            tri.maxZ = static_cast<float>(std::max({wp[0].z, wp[1].z, wp[2].z}));
            const double j00 = tri.bx.x, j01 = tri.by.x, j10 = tri.bx.z, j11 = tri.by.z;
            const double jd = j00 * j11 - j01 * j10;
            tri.invertible = std::abs(jd) > 1e-15;
            if (tri.invertible) {
                tri.inv[0][0] = j11 / jd;
                tri.inv[0][1] = -j01 / jd;
                tri.inv[1][0] = -j10 / jd;
                tri.inv[1][1] = j00 / jd;
            }
            for (int e = 0; e < 3; ++e) {
                const int b = (e + 1) % 3;
                tri.edges[e] = MakeEdge(tri.px[e], tri.py[e], tri.px[b], tri.py[b]);
            }
            tri.perBx[0] = tri.bx.x != 0.0 ? 1.0 / tri.bx.x : 0.0;
            tri.perBx[1] = tri.bx.z != 0.0 ? 1.0 / tri.bx.z : 0.0;
            tris.push_back(tri);
        }
        if (tris.empty())
            return;
        // Each triangle's rows, worked out once.
        rows.clear();
        for (RasterTri& t : tris) {
            t.colsAt = rows.size();
            for (int j = t.row0; j < t.row1; ++j)
                rows.push_back(MakeRow(t, j));
        }
        float x0 = tris[0].minX, x1 = tris[0].maxX, z0 = tris[0].minZ, z1 = tris[0].maxZ;
        for (const auto& t : tris) {
            x0 = std::min(x0, t.minX);
            x1 = std::max(x1, t.maxX);
            z0 = std::min(z0, t.minZ);
            z1 = std::max(z1, t.maxZ);
        }
        const int side =
            std::clamp(static_cast<int>(std::sqrt(static_cast<double>(tris.size()))), 1, 256);
        cell = std::max({(x1 - x0) / side, (z1 - z0) / side, 1e-4f});
        gx0 = x0;
        gz0 = z0;
        nx = std::max(1, static_cast<int>(std::ceil((x1 - x0) / cell)) + 1);
        nz = std::max(1, static_cast<int>(std::ceil((z1 - z0) / cell)) + 1);
        buckets.assign(static_cast<std::size_t>(nx) * nz, {});
        for (std::uint32_t t = 0; t < tris.size(); ++t) {
            int cx0, cz0, cx1, cz1;
            CellRange(tris[t].minX, tris[t].minZ, tris[t].maxX, tris[t].maxZ, cx0, cz0, cx1, cz1);
            for (int z = cz0; z <= cz1; ++z)
                for (int x = cx0; x <= cx1; ++x)
                    buckets[static_cast<std::size_t>(z) * nx + x].push_back(t);
        }
    }

    void CellRange(float minX, float minZ, float maxX, float maxZ, int& cx0, int& cz0, int& cx1,
                   int& cz1) const {
        cx0 = std::clamp(static_cast<int>(std::floor((minX - gx0) / cell)), 0, nx - 1);
        cx1 = std::clamp(static_cast<int>(std::floor((maxX - gx0) / cell)), 0, nx - 1);
        cz0 = std::clamp(static_cast<int>(std::floor((minZ - gz0) / cell)), 0, nz - 1);
        cz1 = std::clamp(static_cast<int>(std::floor((maxZ - gz0) / cell)), 0, nz - 1);
    }
};

PaintDevice::PaintDevice() : frames_(std::make_shared<ReadbackRequest::FrameState>()) {}
PaintDevice::~PaintDevice() = default;

void PaintDevice::RegisterShader(std::shared_ptr<const FragmentShader> shader) {
    if (shader)
        shaders_[shader->Name()] = std::move(shader);
}

std::shared_ptr<const FragmentShader> PaintDevice::FindShader(std::string_view name) const {
    auto it = shaders_.find(name);
    return it == shaders_.end() ? nullptr : it->second;
}

void PaintDevice::RegisterProgram(ProgramPtr program) {
    if (program)
        programs_[program->Name()] = std::move(program);
}

ProgramPtr PaintDevice::FindProgram(std::string_view name) const {
    auto it = programs_.find(name);
    return it == programs_.end() ? nullptr : it->second;
}

void PaintDevice::Execute(const DrawList& list) {
    if (list.IsProjected()) {
        ProjectedListRunner* runner = nullptr;
        if (Engine* e = Engine::Current())
            runner = e->GetService<ProjectedListRunner>();
        if (projectedSink_)
            projectedSink_(list);
        else if (runner != nullptr)
            runner->Take(list);
        else
            ExecuteProjected(list);
        return;
    }
    TargetPtr current;
    for (const auto& cmd : list.Commands()) {
        if (const auto* st = std::get_if<DrawList::SetTargetCmd>(&cmd)) {
            current = st->target.lock();
        } else if (const auto* dm = std::get_if<DrawList::DrawMeshCmd>(&cmd)) {
            if (current && current->IsCreated() && dm->mesh && dm->material)
                DrawMesh(*current, *dm->mesh, &dm->mesh, dm->objectToWorld, *dm->material);
        } else if (const auto* dr = std::get_if<DrawList::DrawRendererCmd>(&cmd)) {
            // UV space knows sub-mesh 0 only, as DrawMesh does.
            MeshRenderer* renderer = dr->renderer.Get();
            if (current && current->IsCreated() && renderer != nullptr && dr->material &&
                dr->subMesh == 0)
                if (const auto mesh = renderer->DrawnMesh())
                    DrawMesh(*current, *mesh, &mesh, renderer->GetTransform().LocalToWorldMatrix(),
                             *dr->material);
        } else {
            RunBlitOrClear(*this, cmd, current);
        }
    }
}

void PaintDevice::ExecuteProjected(const DrawList& list) {
    auto& record = projected_[list.Name()];
    record.clear();
    TargetPtr current;
    for (const auto& cmd : list.Commands()) {
        if (const auto* st = std::get_if<DrawList::SetTargetCmd>(&cmd)) {
            current = st->target.lock();
        } else if (const auto* dm = std::get_if<DrawList::DrawMeshCmd>(&cmd)) {
            if (current && dm->mesh)
                record.push_back({current, nullptr, dm->mesh, 0,
                                  dm->material ? dm->material->Name() : std::string()});
        } else if (const auto* dr = std::get_if<DrawList::DrawRendererCmd>(&cmd)) {
            MeshRenderer* renderer = dr->renderer.Get();
            if (current && renderer != nullptr)
                record.push_back({current, renderer, renderer->DrawnMesh(), dr->subMesh,
                                  dr->material ? dr->material->Name() : std::string()});
        } else {
            RunBlitOrClear(*this, cmd, current);
        }
    }
}

const std::vector<PaintDevice::ProjectedDraw>& PaintDevice::ProjectedDraws(
    std::string_view listName) const {
    static const std::vector<ProjectedDraw> kNone;
    const auto it = projected_.find(listName);
    return it == projected_.end() ? kNone : it->second;
}

PaintDevice::RasterCache& PaintDevice::CacheFor(const Mesh& mesh,
                                                const std::shared_ptr<const Mesh>* owner,
                                                const glm::mat4& m, int w, int h) {
    std::erase_if(caches_, [](const auto& c) { return c->owned && c->owner.expired(); });
    for (std::size_t k = 0; k < caches_.size(); ++k) {
        auto& c = *caches_[k];
        if (c.mesh == &mesh && c.version == mesh.Version() && c.w == w && c.h == h &&
            c.matrix == m) {
            if (k != 0)
                std::rotate(caches_.begin(), caches_.begin() + static_cast<std::ptrdiff_t>(k),
                            caches_.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            return *caches_[0];
        }
    }
    constexpr std::size_t kMaxCaches = 8;
    std::unique_ptr<RasterCache> cache;
    if (caches_.size() >= kMaxCaches) {
        cache = std::move(caches_.back());
        caches_.pop_back();
    } else {
        cache = std::make_unique<RasterCache>();
    }
    cache->Build(mesh, m, w, h);
    cache->owned = owner != nullptr && *owner;
    cache->owner = cache->owned ? std::weak_ptr<const Mesh>(*owner) : std::weak_ptr<const Mesh>();
    caches_.insert(caches_.begin(), std::move(cache));
    return *caches_[0];
}

void PaintDevice::DrawMesh(RenderTarget& target, const Mesh& mesh, const glm::mat4& objectToWorld,
                           const Material& material) {
    DrawMesh(target, mesh, nullptr, objectToWorld, material);
}

void PaintDevice::DrawMesh(RenderTarget& target, const Mesh& mesh,
                           const std::shared_ptr<const Mesh>* owner, const glm::mat4& objectToWorld,
                           const Material& material) {
    if (!target.IsCreated() || !material.Shader())
        return;
    RasterCache& cache = CacheFor(mesh, owner, objectToWorld, target.Width(), target.Height());
    WorldBoxXZ box;
    const bool boxed = material.Shader()->WorldBox(material, box);
    spans_.clear();
    triList_.clear();
    if (boxed) {
        if (cache.tris.empty())
            return;
        if (triMarks_.size() < cache.tris.size())
            triMarks_.assign(cache.tris.size(), 0);
        if (++markEpoch_ == 0) {
            std::fill(triMarks_.begin(), triMarks_.end(), 0);
            markEpoch_ = 1;
        }
        int cx0, cz0, cx1, cz1;
        cache.CellRange(box.minX, box.minZ, box.maxX, box.maxZ, cx0, cz0, cx1, cz1);
        for (int z = cz0; z <= cz1; ++z) {
            for (int x = cx0; x <= cx1; ++x) {
                for (std::uint32_t t : cache.buckets[static_cast<std::size_t>(z) * cache.nx + x]) {
                    if (triMarks_[t] == markEpoch_)
                        continue;
                    triMarks_[t] = markEpoch_;
                    const auto& tri = cache.tris[t];
                    if (tri.maxX < box.minX || tri.minX > box.maxX || tri.maxZ < box.minZ ||
                        tri.minZ > box.maxZ)
                        continue;
                    triList_.push_back(t);
                }
            }
        }
        // Ascending triangle order whatever the buckets held: same texels, same order.
        std::sort(triList_.begin(), triList_.end());
    } else {
        triList_.resize(cache.tris.size());
        for (std::uint32_t t = 0; t < cache.tris.size(); ++t)
            triList_[t] = t;
    }
    // Row by row, and within a row the triangles in ascending order: every texel still meets
    // the triangles that cover it in triangle order, and a row's spans come together, so the
    // spans of neighbouring triangles that map the row alike join into one.
    rowTris_.clear();
    for (std::uint32_t t : triList_) {
        const RasterTri& tri = cache.tris[t];
        int r0 = tri.row0, r1 = tri.row1;
        if (boxed && tri.invertible) {
            // Rows the box's pre-image can reach, one texel of slack for rounding.
            double ymin = 1e300, ymax = -1e300;
            const double cxs[2] = {box.minX, box.maxX}, czs[2] = {box.minZ, box.maxZ};
            for (double cx : cxs) {
                for (double cz : czs) {
                    const double rx = cx - tri.a.x, rz = cz - tri.a.z;
                    const double y = tri.inv[1][0] * rx + tri.inv[1][1] * rz;
                    ymin = std::min(ymin, y);
                    ymax = std::max(ymax, y);
                }
            }
            r0 = std::max(r0, FloorInt(ymin - 1.0));
            r1 = std::min(r1, CeilInt(ymax + 1.0));
        }
        // A triangle well inside the box keeps all of its columns: the box cannot narrow them.
        const float m = 1e-5f * (1.0f + std::max({std::fabs(box.minX), std::fabs(box.maxX),
                                                  std::fabs(box.minZ), std::fabs(box.maxZ)}));
        const bool inBox = !boxed || (tri.minX > box.minX + m && tri.maxX < box.maxX - m &&
                                      tri.minZ > box.minZ + m && tri.maxZ < box.maxZ - m);
        if (r1 > r0)
            rowTris_.push_back({r0, r1, t, inBox});
    }
    // Sorted by first row; triangles of one first row stay in ascending order.
    std::stable_sort(rowTris_.begin(), rowTris_.end(),
                     [](const RowTri& a, const RowTri& b) { return a.r0 < b.r0; });
    active_.clear();
    std::size_t next = 0;
    for (int j = rowTris_.empty() ? 0 : rowTris_.front().r0;
         next < rowTris_.size() || !active_.empty(); ++j) {
        std::erase_if(active_, [j](const RowTri& a) { return a.r1 <= j; });
        for (; next < rowTris_.size() && rowTris_[next].r0 == j; ++next)
            active_.insert(
                std::upper_bound(active_.begin(), active_.end(), rowTris_[next],
                                 [](const RowTri& a, const RowTri& b) { return a.t < b.t; }),
                rowTris_[next]);
        if (active_.empty() && next < rowTris_.size()) {
            j = rowTris_[next].r0 - 1;
            continue;
        }
        for (const RowTri& a : active_) {
            const RasterTri& tri = cache.tris[a.t];
            const std::size_t at = tri.colsAt + static_cast<std::size_t>(j - tri.row0);
            // Each triangle keeps its rows in a list of its own: ask for the lines a few rows on.
            if (j + 4 < a.r1)
                __builtin_prefetch(&cache.rows[at + 4]);
            RowSpan(tri, j, cache.rows[at], target.Width(), a.inBox ? nullptr : &box, spans_,
                    stats_.texelsSpanned);
        }
    }
    ++stats_.draws;
    if (!spans_.empty())
        stats_.texelsVisited += material.Shader()->Shade(material, target, spans_);
}

namespace {

// Columns [x0, x1) of row j, same size and place in both.
void CopyRow(const RenderTarget& src, RenderTarget& dst, int j, int x0, int x1) {
    if (src.Format() == TargetFormat::Rgba8 && dst.Format() == TargetFormat::Rgba8) {
        const std::size_t o = (static_cast<std::size_t>(j) * src.Width() + x0) * 4;
        std::memcpy(dst.Bytes() + o, src.Bytes() + o, static_cast<std::size_t>(x1 - x0) * 4);
        return;
    }
    float t[4];
    for (int i = x0; i < x1; ++i) {
        src.ReadTexel(i, j, t);
        dst.WriteTexel(i, j, t);
    }
}

void CopyRect(const RenderTarget& src, RenderTarget& dst, const TexelRect& r) {
    const int w = src.Width();
    if (r.x0 == 0 && r.x1 == w && src.Format() == TargetFormat::Rgba8 &&
        dst.Format() == TargetFormat::Rgba8) {
        // Whole rows lie back to back: one copy.
        const std::size_t o = static_cast<std::size_t>(r.y0) * w * 4;
        std::memcpy(dst.Bytes() + o, src.Bytes() + o,
                    static_cast<std::size_t>(r.y1 - r.y0) * w * 4);
    } else {
        for (int j = r.y0; j < r.y1; ++j)
            CopyRow(src, dst, j, r.x0, r.x1);
    }
    dst.MarkDirty(r);
}

// The texels of the source's rows that changed, each row from its first to its last.
void CopyDirtyRows(const RenderTarget& src, RenderTarget& dst, const TexelRect& r) {
    for (int j = r.y0; j < r.y1; ++j) {
        const auto [x0, x1] = src.DirtyColumns(j);
        if (x0 < x1) {
            CopyRow(src, dst, j, x0, x1);
            dst.MarkDirtyRow(j, x0, x1);
        }
    }
}

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Per channel (a + b + c + d + 2) / 4 of two pairs of neighbouring RGBA8 texels (a b and c d,
// eight bytes each), all four channels at once: the even and the odd bytes of both pairs are
// summed in 16-bit lanes, a texel's lanes folded onto the other's. A lane's sum stays below
// 1024, so nothing carries into the next lane.
std::uint32_t RoundedMean(std::uint64_t ab, std::uint64_t cd) {
    constexpr std::uint64_t kBytes = 0x00FF00FF00FF00FFull;
    const std::uint64_t even = (ab & kBytes) + (cd & kBytes);
    const std::uint64_t odd = ((ab >> 8) & kBytes) + ((cd >> 8) & kBytes);
    constexpr std::uint32_t kLanes = 0x00FF00FFu, kHalf = 0x00020002u;
    const auto e = static_cast<std::uint32_t>(even + (even >> 32)) + kHalf;
    const auto o = static_cast<std::uint32_t>(odd + (odd >> 32)) + kHalf;
    return ((e >> 2) & kLanes) | (((o >> 2) & kLanes) << 8);
}

// Bilinear sample of a created target at (u, v), clamped at the edges, as floats 0..1.
void SampleBilinear(const RenderTarget& src, double u, double v, float out[4]) {
    const double x = u * src.Width() - 0.5, y = v * src.Height() - 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    float a[4], b[4], c[4], d[4];
    auto rd = [&](int i, int j, float o[4]) {
        src.ReadTexel(std::clamp(i, 0, src.Width() - 1), std::clamp(j, 0, src.Height() - 1), o);
    };
    rd(x0, y0, a);
    rd(x0 + 1, y0, b);
    rd(x0, y0 + 1, c);
    rd(x0 + 1, y0 + 1, d);
    for (int k = 0; k < 4; ++k) {
        const double top = a[k] + (b[k] - a[k]) * fx;
        const double bot = c[k] + (d[k] - c[k]) * fx;
        out[k] = static_cast<float>(top + (bot - top) * fy);
    }
}

}  // namespace

void PaintDevice::Blit(RenderTarget& source, RenderTarget& dest, Material* material,
                       bool dirtyOnly) {
    if (!source.IsCreated() || !dest.IsCreated())
        return;
    ++stats_.blits;
    const int dw = dest.Width(), dh = dest.Height();
    if (material && material->Shader()) {
        static const int mainTex = PropertyId("_MainTex");
        // Shared by the callers of this material, as a GPU blit binds its source.
        material->SetTexture(mainTex, TargetRef(source.shared_from_this()));
        // Every row whole; kept from the last blit of the same size.
        if (blitRows_.size() != static_cast<std::size_t>(dh) || blitRows_.front().i1 != dw) {
            blitRows_.clear();
            for (int j = 0; j < dh; ++j)
                blitRows_.push_back({j, 0, dw, glm::vec3(0.0f), glm::vec3(0.0f)});
        }
        material->Shader()->Shade(*material, dest, blitRows_);
        return;
    }
    if (source.Width() == dw && source.Height() == dh) {
        if (!dirtyOnly)
            CopyRect(source, dest, {0, 0, dw, dh});
        else if (const auto d = source.PeekDirtyRect())
            CopyDirtyRows(source, dest, *d);
        return;
    }
    const bool point = source.Desc().filter == TargetFilter::Point;
    const int sw = source.Width(), sh = source.Height();
    if (!point && source.Format() == TargetFormat::Rgba8 && dest.Format() == TargetFormat::Rgba8 &&
        sw % dw == 0 && sh % dh == 0 && (sw / dw) % 2 == 0 && (sh / dh) % 2 == 0) {
        // Even integer reduction: each destination centre falls midway between four source
        // texels, so bilinear filtering is their rounded mean.
        const int kx = sw / dw, ky = sh / dh;
        const std::uint8_t* s = std::as_const(source).Bytes();
        std::uint8_t* d = dest.Bytes();
        for (int j = 0; j < dh; ++j) {
            const std::uint8_t* r0 = s + static_cast<std::size_t>(ky * j + ky / 2 - 1) * sw * 4;
            const std::uint8_t* r1 = r0 + static_cast<std::size_t>(sw) * 4;
            std::uint8_t* out = d + static_cast<std::size_t>(j) * dw * 4;
            for (int i = 0; i < dw; ++i) {
                const std::size_t c = static_cast<std::size_t>(kx * i + kx / 2 - 1) * 4;
                const std::uint32_t t = RoundedMean(Load64(r0 + c), Load64(r1 + c));
                std::memcpy(out + static_cast<std::size_t>(i) * 4, &t, 4);
            }
        }
        dest.MarkAllDirty();
        return;
    }
    float t[4];
    for (int j = 0; j < dh; ++j) {
        for (int i = 0; i < dw; ++i) {
            const double u = (i + 0.5) / dw, v = (j + 0.5) / dh;
            if (point) {
                source.ReadTexel(std::min(static_cast<int>(u * sw), sw - 1),
                                 std::min(static_cast<int>(v * sh), sh - 1), t);
            } else {
                SampleBilinear(source, u, v, t);
            }
            dest.WriteTexel(i, j, t);
        }
    }
    dest.MarkAllDirty();
}

ReadbackPtr PaintDevice::MakeRequest(std::vector<std::uint8_t> snapshot,
                                     std::function<void(ReadbackRequest&)> callback) {
    auto req = std::make_shared<ReadbackRequest>();
    req->frames_ = frames_;
    req->dueFrame_ = CurrentFrame() + latency_;
    bool fail = false;
    if (failNext_ > 0) {
        --failNext_;
        fail = true;
    } else if (failPred_) {
        fail = failPred_();
    }
    req->fails_ = fail;
    if (!fail)
        req->pending_ = std::move(snapshot);
    req->callback_ = std::move(callback);
    inFlight_.push_back(req);
    return req;
}

ReadbackPtr PaintDevice::RequestReadback(const DeviceBuffer& buffer,
                                         std::function<void(ReadbackRequest&)> callback) {
    std::vector<std::uint8_t> snap(buffer.Data(), buffer.Data() + buffer.ByteSize());
    return MakeRequest(std::move(snap), std::move(callback));
}

ReadbackPtr PaintDevice::RequestReadback(const RenderTarget& target,
                                         std::function<void(ReadbackRequest&)> callback) {
    std::vector<std::uint8_t> snap;
    if (target.IsCreated()) {
        const auto* p = target.HoldsBytes()
                            ? target.Bytes()
                            : reinterpret_cast<const std::uint8_t*>(target.Floats());
        snap.assign(p, p + target.ByteSize());
    }
    return MakeRequest(std::move(snap), std::move(callback));
}

bool PaintDevice::CanRenderTo(TargetFormat format) const {
    return CanRenderToFormat(format) && std::find(refusedFormats_.begin(), refusedFormats_.end(),
                                                  format) == refusedFormats_.end();
}

bool PaintDevice::CanRenderTo(TargetDepth depth) const {
    return std::find(refusedDepths_.begin(), refusedDepths_.end(), depth) == refusedDepths_.end();
}

bool PaintDevice::CreateTarget(RenderTarget& target) {
    auto it = std::find(failCreates_.begin(), failCreates_.end(), target.Name());
    if (it != failCreates_.end()) {
        failCreates_.erase(it);
        return false;
    }
    return target.Create();
}

void PaintDevice::Tick() {
    const std::int64_t now = CurrentFrame();
    // Callbacks may request more; take the due ones out first.
    std::vector<ReadbackPtr> due;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
        if ((*it)->dueFrame_ <= now) {
            due.push_back(*it);
            it = inFlight_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : due) {
        r->Finish();
        if (r->callback_ && !r->callbackCalled_) {
            r->callbackCalled_ = true;
            auto cb = std::move(r->callback_);
            try {
                cb(*r);
            } catch (const std::exception& e) {
                LogException(e);
            }
        }
    }
}

void PaintDevice::SetFrameSource(std::function<std::int64_t()> source) {
    frames_->source = std::move(source);
}

void PaintDevice::AdvanceFrame() {
    ++frames_->manual;
}

std::int64_t PaintDevice::CurrentFrame() const {
    return frames_->Now();
}

TargetPtr PaintDevice::GlobalTexture(const std::string& name) const {
    auto it = globalTextures_.find(name);
    return it == globalTextures_.end() ? nullptr : it->second.lock();
}

glm::vec4 PaintDevice::GlobalVector(const std::string& name) const {
    auto it = globalVectors_.find(name);
    return it == globalVectors_.end() ? glm::vec4(0.0f) : it->second;
}

float PaintDevice::GlobalFloat(const std::string& name) const {
    auto it = globalFloats_.find(name);
    return it == globalFloats_.end() ? 0.0f : it->second;
}

}  // namespace eng
