// Primitive meshes: positions, UVs and one sub-mesh of triangles, wound clockwise seen from
// outside (the engine's left-handed convention).
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/mesh.h"
#include "engine/physics/mesh_io.h"
#include "rolegen.h"

namespace rolegen::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Positions and UVs grow together through Add, so one index addresses the same vertex in both
// lists.
struct Builder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;

    // Answers the new vertex's index, which callers keep to build triangles.
    std::uint32_t Add(double x, double y, double z, double u, double v) {
        positions.emplace_back(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        uvs.emplace_back(static_cast<float>(u), static_cast<float>(v));
        return static_cast<std::uint32_t>(positions.size() - 1);
    }
    // Splits the quad along a-c. Both triangles keep the order of the corners, so the caller's
    // corner order decides which side faces out.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
};

// Corners are not shared between faces: 6 faces of 4 give 24 vertices and 36 indices, which lets
// every face carry the full UV square.
void Box(Builder& m, const Vec3& size) {
    const double hx = size[0] / 2, hy = size[1] / 2, hz = size[2] / 2;
    // Each face: its four corners, counter-clockwise seen from inside.
    const double faces[6][4][3] = {
        {{hx, -hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {hx, -hy, hz}},
        {{-hx, -hy, hz}, {-hx, hy, hz}, {-hx, hy, -hz}, {-hx, -hy, -hz}},
        {{-hx, hy, -hz}, {-hx, hy, hz}, {hx, hy, hz}, {hx, hy, -hz}},
        {{-hx, -hy, hz}, {-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, -hy, hz}},
        {{hx, -hy, hz}, {hx, hy, hz}, {-hx, hy, hz}, {-hx, -hy, hz}},
        {{-hx, -hy, -hz}, {-hx, hy, -hz}, {hx, hy, -hz}, {hx, -hy, -hz}},
    };
    // Matched to the corners by position. On the four upright faces the second corner lies above
    // the first, so v rises with height.
    const double uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& face : faces) {
        std::uint32_t first = 0;
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t i = m.Add(face[k][0], face[k][1], face[k][2], uv[k][0], uv[k][1]);
            if (k == 0)
                first = i;
        }
        // Add appends, so the face's corners have consecutive indices counted from the first.
        m.Quad(first, first + 1, first + 2, first + 3);
    }
}

// Rings of a surface of revolution about y, from the bottom pole to the top pole: each ring a
// height and a radius.
void Revolve(Builder& m, const std::vector<std::array<double, 2>>& rings, int segments) {
    // Indices count from here, so the surface can follow vertices already in the builder.
    const std::uint32_t start = static_cast<std::uint32_t>(m.positions.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const double v = rings.size() > 1 ? double(r) / double(rings.size() - 1) : 0.0;
        // One vertex more than there are segments: the last lies on the first but has u = 1
        // instead of 0. Sharing them would squeeze the whole texture backwards into the last
        // segment.
        for (int s = 0; s <= segments; ++s) {
            const double a = 2 * kPi * s / segments;
            m.Add(rings[r][1] * std::sin(a), rings[r][0], rings[r][1] * std::cos(a),
                  double(s) / segments, v);
        }
    }
    const std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    // Joins each ring to the one above it. Where a ring is a pole its vertices coincide, so one
    // triangle of each quad there has practically no area. Writing r + 1 < size also keeps an
    // empty list from wrapping below zero.
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = start + r * row + s;
            m.Quad(a, a + row, a + row + 1, a + 1);
        }
}

// Gives steps + 1 rings, from low to high for either half, as Revolve expects; the angle therefore
// runs backwards for the lower one. With centre 0, radius 1 and 2 steps the lower half has heights
// -1, -0.707, 0 and radii 0, 0.707, 1.
std::vector<std::array<double, 2>> Hemisphere(double centre, double radius, int steps, bool top) {
    std::vector<std::array<double, 2>> rings;
    for (int i = 0; i <= steps; ++i) {
        const double t = (top ? double(i) : double(steps - i)) / steps * (kPi / 2);
        const double y = top ? centre + radius * std::sin(t) : centre - radius * std::sin(t);
        rings.push_back({y, radius * std::cos(t)});
    }
    return rings;
}

}  // namespace

std::string MeshText(const MeshSpec& spec) {
    Builder m;
    // Rings per half follow the segment count, with at least 2: 12 segments give 6 steps, 3
    // segments give 2.
    const int steps = spec.segments / 2 > 1 ? spec.segments / 2 : 2;
    if (spec.shape == "box") {
        Box(m, spec.size);
    } else if (spec.shape == "sphere") {
        // Both halves contain the equator, so the upper one is added without its first ring; a
        // repeated ring would add a band of zero height.
        auto rings = Hemisphere(0.0, spec.radius, steps, false);
        auto top = Hemisphere(0.0, spec.radius, steps, true);
        rings.insert(rings.end(), top.begin() + 1, top.end());
        Revolve(m, rings, spec.segments);
    } else if (spec.shape == "capsule") {
        const double r = spec.radius;
        // Here both equators stay, since they lie at different heights and the band between them
        // is the straight wall. Radius 0.5 and height 2 put them at 0.5 and 1.5, with the poles at
        // 0 and 2.
        auto rings = Hemisphere(r, r, steps, false);
        auto top = Hemisphere(spec.height - r, r, steps, true);
        rings.insert(rings.end(), top.begin(), top.end());
        Revolve(m, rings, spec.segments);
    } else {  // disc
        // A fan around one centre vertex, facing up only. The rim repeats its first vertex at the
        // end, so the last triangle needs no wrap-around index.
        const std::uint32_t centre = m.Add(0, 0, 0, 0.5, 0.5);
        for (int s = 0; s <= spec.segments; ++s) {
            const double a = 2 * kPi * s / spec.segments;
            m.Add(spec.radius * std::sin(a), 0, spec.radius * std::cos(a), 0.5 + 0.5 * std::sin(a),
                  0.5 + 0.5 * std::cos(a));
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(spec.segments); ++s)
            m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
    eng::Mesh mesh(spec.name);
    mesh.SetPositions(std::move(m.positions));
    mesh.SetUv0(std::move(m.uvs));
    mesh.AddSubMesh(std::move(m.indices), 16);
    return eng::MeshToJson(mesh);
}

}  // namespace rolegen::detail
