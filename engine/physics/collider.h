#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"
#include "engine/physics/mesh.h"

class btCollisionObject;
class btCollisionShape;
class btTriangleIndexVertexArray;

namespace eng {

class PhysicsWorld;
class TypeRegistry;
// Collider classes and their saved fields.
void RegisterPhysicsTypes(TypeRegistry& types);

// World-space axis-aligned box.
struct WorldBounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
};

// A collision shape on an object. It is in the physics world while it is enabled and its object
// active in the hierarchy; its pose and lossy scale come from the object's transform and its
// layer is the object's layer at query time. Ids follow creation order and are never reused.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    int Id() const { return id_; }
    bool IsTrigger() const { return isTrigger_; }
    virtual void SetTrigger(bool trigger) { isTrigger_ = trigger; }
    int Layer() const;
    bool InWorld() const { return world_ != nullptr; }
    virtual bool IsConvex() const { return true; }

    // Exact world box from our own shape data (no collision margins).
    virtual WorldBounds Bounds() const = 0;
    glm::vec3 ClosestPointOnBounds(const glm::vec3& p) const;
    // Whether a world point lies inside the shape (convex shapes only).
    virtual bool Contains(const glm::vec3&) const { return false; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

protected:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes(TypeRegistry& types);
    // The shape at this lossy scale, in the collider's local frame (centre applied by the pose).
    virtual std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) = 0;
    virtual glm::vec3 LocalCenter() const { return glm::vec3(0.0f); }
    // Marks the shape for a rebuild at the next sync (a size changed).
    void ShapeChanged() { shapeDirty_ = true; }
    void LeaveWorld();

    int id_;
    bool isTrigger_ = false;
    bool shapeDirty_ = true;
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCollisionObject> object_;
    std::unique_ptr<btCollisionShape> shape_;
    glm::mat4 syncedMatrix_{0.0f};
    glm::vec3 syncedScale_{0.0f};
};

class BoxCollider : public Collider {
public:
    glm::vec3 Center() const { return center_; }
    glm::vec3 Size() const { return size_; }
    void SetCenter(const glm::vec3& c) { center_ = c, ShapeChanged(); }
    void SetSize(const glm::vec3& s) { size_ = s, ShapeChanged(); }
    WorldBounds Bounds() const override;
    bool Contains(const glm::vec3& p) const override;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;
    glm::vec3 LocalCenter() const override { return center_; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& types);
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
public:
    glm::vec3 Center() const { return center_; }
    float Radius() const { return radius_; }
    void SetCenter(const glm::vec3& c) { center_ = c, ShapeChanged(); }
    void SetRadius(float r) { radius_ = r, ShapeChanged(); }
    WorldBounds Bounds() const override;
    bool Contains(const glm::vec3& p) const override;
    float WorldRadius() const;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;
    glm::vec3 LocalCenter() const override { return center_; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& types);
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
};

// Upright capsule (Y axis); height is the total height, caps included.
class CapsuleCollider : public Collider {
public:
    glm::vec3 Center() const { return center_; }
    float Radius() const { return radius_; }
    float Height() const { return height_; }
    void SetCenter(const glm::vec3& c) { center_ = c, ShapeChanged(); }
    void SetRadius(float r) { radius_ = r, ShapeChanged(); }
    void SetHeight(float h) { height_ = h, ShapeChanged(); }
    WorldBounds Bounds() const override;
    bool Contains(const glm::vec3& p) const override;
    // World centres of the two cap spheres and the world radius.
    void WorldSegment(glm::vec3& a, glm::vec3& b, float& r) const;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;
    glm::vec3 LocalCenter() const override { return center_; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& types);
    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

// Static triangle mesh with its UVs. Never a trigger.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    const std::shared_ptr<const Mesh>& GetMesh() const { return mesh_; }
    // Scene data names the mesh asset; it is taken when the collider wakes.
    void OnWake() override;
    // Refused with an error log: a triangle mesh is always solid.
    void SetTrigger(bool trigger) override;
    bool IsConvex() const override { return false; }
    WorldBounds Bounds() const override;
    // Texture coordinate of a world point on triangle `tri` (sub-mesh 0), by barycentrics.
    glm::vec2 UvAt(int tri, const glm::vec3& worldPoint) const;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) override;

private:
    friend void RegisterPhysicsTypes(TypeRegistry& types);
    std::shared_ptr<const Mesh> mesh_;
    AssetObject meshAsset_;
    // Kept alive for Bullet: scaled vertices and indices.
    std::vector<float> bakedVerts_;
    std::vector<int> bakedIndices_;
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
};

}  // namespace eng
