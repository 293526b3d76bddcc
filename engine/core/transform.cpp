/*
 * Stores each object's pose relative to its parent and works out world values on demand by walking
 * up the parent chain, so nothing is cached and moving a parent carries its subtree along. World
 * setters convert the given value into the parent's space and write only local fields.
 * Re-parenting and reordering edit the child lists or the scene's roots, after telling the world
 * that the tree changes. Euler getters and setters share one pair of conversions, so they agree on
 * the rotation order.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/errors.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace eng {

namespace {
// fmod keeps the sign of its input, so -90 stays -90 and gains 360 to give 270, while 725 gives 5.
// A tiny negative such as -1e-6 becomes exactly 360 when added in float.
float NormalizeDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d < 0.f)
        d += 360.f;
    // Rounding can land exactly on 360.
    if (d >= 360.f)
        d -= 360.f;
    return d;
}
}  // namespace

glm::quat Transform::EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
    // R = Ry * Rx * Rz: m12 = -sin x, m02 / m22 give y, m10 / m11 give z (row, column).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    float sx = std::clamp(-at(1, 2), -1.f, 1.f);
    float x = std::asin(sx);
    float y;
    float z;
    // Both arguments of each atan2 below carry a factor cos x, which vanishes near x = 90 or -90
    // degrees and leaves y and z undetermined. The limit is reached at about 89.74 degrees.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: put the whole turn into y.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0.f;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    // asin confines x to -90..90, so angles may read back as another triple for the same rotation:
    // (120, 0, 0) returns as about (60, 180, 180).
    return {NormalizeDegrees(d.x), NormalizeDegrees(d.y), NormalizeDegrees(d.z)};
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// An empty path returns this transform, and empty names are skipped, so "a//b" equals "a/b".
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (Transform* child : t->children_)
            if (child->GetObject().Name() == name) {
                // The first match in sibling order is final: if two children are named "a" and
                // only the second holds "b", "a/b" finds nothing.
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which is how SetParent also refuses to make it its own
// parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_)
        return;
    GameObject& object = *object_;
    World& world = object.GetWorld();
    // Both refusals come before any change, so a throw leaves the hierarchy as it was.
    if (parent && parent->IsChildOf(*this))
        throw ArgumentError("cannot parent '" + object.Name() + "' under its own descendant");
    if (parent && &parent->GetObject().GetWorld() != &world)
        throw ArgumentError("cannot parent '" + object.Name() + "' across worlds");
    world.TreeChanged("object re-parented");

    // The world pose is computed through parent_, so it must be read before the links change.
    glm::vec3 worldPos = Position();
    glm::quat worldRot = Rotation();
    glm::vec3 worldScale = LossyScale();
    Scene* scene = object.GetScene();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        world.RemoveRoot(object);
    }
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else {
        // A detached object becomes a root of the scene it was in, or of the active scene if it
        // had none.
        world.AddRoot(scene ? *scene : world.ActiveScene(), object);
    }

    if (worldPositionStays) {
        if (parent) {
            glm::quat parentRot = parent->Rotation();
            glm::vec3 parentScale = parent->LossyScale();
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parentRot) * worldRot);
            // World scale 2 under a parent scale of 4 becomes local 0.5; an axis the parent scales
            // to zero gets 0 instead of a division by zero.
            auto safeDiv = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
            localScale_ = {safeDiv(worldScale.x, parentScale.x),
                           safeDiv(worldScale.y, parentScale.y),
                           safeDiv(worldScale.z, parentScale.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    world.RefreshActive(object);
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (Scene* scene = object_->scene_) {
        auto& roots = scene->roots_;
        auto it = std::find(roots.begin(), roots.end(), object_);
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    // Generic because children are listed as transforms but scene roots as game objects.
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end())
            return;
        list.erase(it);
        // The index counts positions after the item is taken out: moving A to 2 in A, B, C gives
        // B, C, A.
        int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + clamped, item);
    };
    object_->GetWorld().TreeChanged("sibling order changed");
    if (parent_)
        move(parent_->children_, this);
    else if (Scene* scene = object_->scene_)
        move(scene->roots_, object_);
}

void Transform::SetAsLastSibling() {
    // Any index past the end is clamped to it, so a huge one means last.
    SetSiblingIndex(1 << 30);
}

void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(localRotation_);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = EulerToQuat(degrees);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    // The rightmost factor acts first: scale, then rotation, then translation, and after that the
    // parent's matrix.
    glm::mat4 local = glm::translate(glm::mat4(1.f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.f), localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::Position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const glm::vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

glm::quat Transform::Rotation() const {
    // Normalizing at each level keeps rounding errors from building up along a deep chain.
    return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    glm::quat n = glm::normalize(q);
    // Undoing the parent's rotation on the left makes Rotation() yield n again.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * n) : n;
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.f));
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(Rotation()) * d;
}

glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    // With w = 0 the matrix's translation column drops out.
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(v, 0.f));
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    // A zero axis has no direction and would normalize to NaN.
    if (glm::length(axis) == 0.f)
        return;
    glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point, not the position itself: (2, 0, 0) about (1, 0, 0) by 90
    // degrees around +Y lands on (1, 0, -1).
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
    // Multiplying on the right turns about the transform's own axes; RotateAround multiplies on
    // the left for a world axis.
    localRotation_ = glm::normalize(localRotation_ * EulerToQuat(eulerDegrees));
}

}  // namespace eng
