/*
 * Ties colliders to the physics world and works out their geometry. Enabling a collider adds it to
 * the current engine's world; disabling or destroying it takes it out through the world pointer it
 * holds. Bounds and containment are computed on the spot from the object's transform, without
 * Bullet, while MakeShape builds the Bullet shape from a scale alone and leaves the pose out. Both
 * paths repeat the same size formulas, so a change to one needs the same change in the other.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <btBulletCollisionCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {
std::atomic<int> g_nextColliderId{1};

// Sizes take the absolute scale so a mirrored object keeps positive ones; centres use the signed
// scale, since mirroring does move them.
glm::vec3 AbsScale(const Transform& t) {
    return glm::abs(t.LossyScale());
}

// World box of a local box (centre, half size) under rotation q at position p.
WorldBounds RotatedBox(const glm::vec3& p, const glm::quat& q, const glm::vec3& c,
                       const glm::vec3& half) {
    const glm::mat3 r = glm::mat3_cast(q);
    WorldBounds b;
    b.center = p + r * c;
    // Absolute axes add up how far each half size reaches along a world axis. Half sizes (1, 1, 1)
    // turned 45 degrees about Y reach 0.707 + 0.707 = 1.414 in x and z, and 1 in y.
    const glm::mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    b.extents = a * half;
    return b;
}
}  // namespace

Collider::Collider() : id_(g_nextColliderId.fetch_add(1)) {}

// Leaves in the body because object_ and shape_ are released only after it has run.
Collider::~Collider() {
    LeaveWorld();
}

void Collider::LeaveWorld() {
    if (world_)
        world_->Remove(this);
}

int Collider::Layer() const {
    return GetObject().Layer();
}

// Measures against the box, not the shape, so the answer can lie off a sphere's surface; a point
// inside the box comes back unchanged.
glm::vec3 Collider::ClosestPointOnBounds(const glm::vec3& p) const {
    const WorldBounds b = Bounds();
    return glm::clamp(p, b.Min(), b.Max());
}

// With no current engine the collider stays out, and nothing here tries again.
void Collider::OnEnabled() {
    if (Engine* engine = Engine::Current())
        engine->Physics().Add(this);
}

void Collider::OnDisabled() {
    // Disabled on its way out: its pairs must end while it still exists.
    if (world_)
        world_->Remove(this, IsPendingDestroy() || GetObject().IsPendingDestroy());
}

void Collider::OnDestroyed() {
    if (world_)
        world_->Remove(this, /*destroying=*/true);
}

WorldBounds BoxCollider::Bounds() const {
    const Transform& t = GetTransform();
    const glm::vec3 s = t.LossyScale();
    return RotatedBox(t.Position(), t.Rotation(), center_ * s, glm::abs(size_ * s) * 0.5f);
}

bool BoxCollider::Contains(const glm::vec3& p) const {
    const Transform& t = GetTransform();
    const glm::vec3 s = t.LossyScale();
    // Undoes the pose but not the scale, so a zero scale needs no division. The test below is
    // strict: a point on a face is outside.
    const glm::vec3 local = glm::inverse(t.Rotation()) * (p - t.Position()) - center_ * s;
    const glm::vec3 half = glm::abs(size_ * s) * 0.5f;
    return glm::all(glm::lessThan(glm::abs(local), half));
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const glm::vec3& scale) {
    const glm::vec3 h = glm::abs(size_ * scale) * 0.5f;
    return std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
}

// A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3) gives 1.5.
float SphereCollider::WorldRadius() const {
    const glm::vec3 s = AbsScale(GetTransform());
    return std::abs(radius_) * std::max({s.x, s.y, s.z});
}

WorldBounds SphereCollider::Bounds() const {
    const Transform& t = GetTransform();
    const float r = WorldRadius();
    return {t.Position() + t.Rotation() * (center_ * t.LossyScale()), glm::vec3(r)};
}

bool SphereCollider::Contains(const glm::vec3& p) const {
    const WorldBounds b = Bounds();
    return glm::length(p - b.center) < WorldRadius();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const glm::vec3& scale) {
    const glm::vec3 s = glm::abs(scale);
    return std::make_unique<btSphereShape>(std::abs(radius_) * std::max({s.x, s.y, s.z}));
}

void CapsuleCollider::WorldSegment(glm::vec3& a, glm::vec3& b, float& r) const {
    const Transform& t = GetTransform();
    const glm::vec3 s = AbsScale(t);
    r = std::abs(radius_) * std::max(s.x, s.z);
    // Distance from the middle to a cap centre: radius 0.4 and height 2 at scale 1 give 1 - 0.4 =
    // 0.6. A capsule shorter than its two caps clamps to 0 and becomes a sphere.
    const float half = std::max(0.0f, std::abs(height_) * s.y * 0.5f - r);
    const glm::vec3 c = t.Position() + t.Rotation() * (center_ * t.LossyScale());
    const glm::vec3 up = t.Rotation() * glm::vec3(0, 1, 0);
    a = c - up * half;
    b = c + up * half;
}

WorldBounds CapsuleCollider::Bounds() const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    const glm::vec3 lo = glm::min(a, b) - glm::vec3(r), hi = glm::max(a, b) + glm::vec3(r);
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool CapsuleCollider::Contains(const glm::vec3& p) const {
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Nearest point of the segment as a fraction from a to b; the ends coincide when the capsule
    // has shrunk to a sphere, hence the test before dividing.
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t)) < r;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale) {
    const glm::vec3 s = glm::abs(scale);
    const float r = std::abs(radius_) * std::max(s.x, s.z);
    // Bullet's height runs between the cap centres.
    const float h = std::max(0.0f, std::abs(height_) * s.y - 2.0f * r);
    return std::make_unique<btCapsuleShape>(r, h);
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() {
    // The shape refers to the arrays: drop it first.
    LeaveWorld();
    shape_.reset();
}

void MeshCollider::OnWake() {
    // A mesh set before waking wins over the asset.
    if (!mesh_ && meshAsset_.value) {
        if (auto mesh = meshAsset_.As<Mesh>())
            SetMesh(std::move(mesh));
        else
            LogError("MeshCollider on " + GetObject().Name() + ": the asset is not a mesh");
    }
}

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
    // Bounds and UvAt read the new mesh at once, while Bullet's shape waits for its rebuild.
    mesh_ = std::move(mesh);
    ShapeChanged();
}

void MeshCollider::SetTrigger(bool trigger) {
    if (trigger)
        LogError("MeshCollider: a triangle mesh cannot be a trigger; it stays solid");
    isTrigger_ = false;
}

WorldBounds MeshCollider::Bounds() const {
    if (!mesh_ || mesh_->Positions().empty())
        return {GetTransform().Position(), glm::vec3(0.0f)};
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    // Each call walks all vertices, including those no triangle uses.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const auto& p : mesh_->Positions()) {
        const glm::vec3 w = glm::vec3(m * glm::vec4(p, 1.0f));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

glm::vec2 MeshCollider::UvAt(int tri, const glm::vec3& worldPoint) const {
    if (!mesh_ || mesh_->SubMeshCount() == 0 || !mesh_->HasUv0() || tri < 0)
        return glm::vec2(0.0f);
    const auto& idx = mesh_->SubMesh(0);
    const std::size_t base = static_cast<std::size_t>(tri) * 3;
    if (base + 2 >= idx.size())
        return glm::vec2(0.0f);
    const glm::dmat4 m(GetTransform().LocalToWorldMatrix());
    glm::dvec3 v[3];
    glm::dvec2 uv[3];
    for (int k = 0; k < 3; ++k) {
        const auto i = idx[base + static_cast<std::size_t>(k)];
        v[k] = glm::dvec3(m * glm::dvec4(glm::dvec3(mesh_->Positions()[i]), 1.0));
        uv[k] = glm::dvec2(mesh_->Uv0()[i]);
    }
    const glm::dvec3 e0 = v[1] - v[0], e1 = v[2] - v[0], p = glm::dvec3(worldPoint) - v[0];
    const double d00 = glm::dot(e0, e0), d01 = glm::dot(e0, e1), d11 = glm::dot(e1, e1);
    const double d20 = glm::dot(p, e0), d21 = glm::dot(p, e1);
    const double den = d00 * d11 - d01 * d01;
    // The denominator is the squared length of the edges' cross product, so a triangle without
    // area falls back to its first corner's UV.
    if (std::abs(den) < 1e-30)
        return glm::vec2(uv[0]);
    // Weights of corners 1 and 2; corner 0 gets the rest. Halfway along the first edge they are
    // 0.5 and 0. They are not clamped, so a point outside the triangle extrapolates.
    const double b1 = (d11 * d20 - d01 * d21) / den;
    const double b2 = (d00 * d21 - d01 * d20) / den;
    return glm::vec2(uv[0] * (1.0 - b1 - b2) + uv[1] * b1 + uv[2] * b2);
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const glm::vec3& scale) {
    // The old shape points into the arrays, and the arrays into the baked vectors, so they go in
    // that order.
    shape_.reset();
    arrays_.reset();
    bakedVerts_.clear();
    bakedIndices_.clear();
    if (!mesh_ || mesh_->SubMeshCount() == 0 || mesh_->SubMesh(0).empty())
        return nullptr;
    for (const auto& p : mesh_->Positions()) {
        bakedVerts_.push_back(p.x * scale.x);
        bakedVerts_.push_back(p.y * scale.y);
        bakedVerts_.push_back(p.z * scale.z);
    }
    for (auto i : mesh_->SubMesh(0))
        bakedIndices_.push_back(static_cast<int>(i));
    // Bullet keeps these pointers rather than copying, so both vectors must be full by now and
    // stay untouched while the shape lives. Triangles keep sub-mesh 0's order, which UvAt relies
    // on.
    arrays_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(bakedIndices_.size() / 3), bakedIndices_.data(), 3 * sizeof(int),
        static_cast<int>(mesh_->Positions().size()), bakedVerts_.data(), 3 * sizeof(float));
    return std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
}

}  // namespace eng
