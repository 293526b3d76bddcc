#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ref.h"

namespace eng {

class GameObject;

// Position, rotation and scale of an object, relative to its parent, and the hierarchy.
//
// Convention for all content: Y is up, +Z forward, +X right (left-handed). Euler angles are in
// degrees and applied Z first, then X, then Y (rotation = Ry * Rx * Rz). A positive angle about
// +Y turns +Z towards +X; about +X it turns +Z towards -Y.
class Transform : public WorldItem {
public:
    explicit Transform(GameObject& object) : object_(&object) {}

    GameObject& GetObject() const { return *object_; }

    // Hierarchy ---------------------------------------------------------------------------
    Transform* Parent() const { return parent_; }
    // Re-parents; worldPositionStays keeps the world pose (else the local one). A parent inside
    // this transform's own subtree, or on another world, is refused with an ArgumentError.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // Null when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // A descendant by "/"-separated names, inactive ones included; null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    // Index among the parent's children (or the scene's roots).
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Local pose ---------------------------------------------------------------------------
    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }

    // World pose ---------------------------------------------------------------------------
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    // Product of the scales up the chain (exact without rotated, non-uniform parents).
    glm::vec3 LossyScale() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    // Local point → world point (scale, rotation, translation) and back.
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    // Direction: rotation only.
    glm::vec3 TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    // Vector: rotation and scale, no translation.
    glm::vec3 TransformVector(const glm::vec3& v) const;

    // Turns about a world axis through a world point by degrees.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    // Turns by Euler degrees in local space.
    void Rotate(const glm::vec3& eulerDegrees);

    // Euler conversion shared by every caller: degrees in [0, 360).
    static glm::quat EulerToQuat(const glm::vec3& degrees);
    static glm::vec3 QuatToEuler(const glm::quat& q);

private:
    friend class World;
    GameObject* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
};

}  // namespace eng
