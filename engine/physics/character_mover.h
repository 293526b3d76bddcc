#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics/collider.h"

namespace eng {

// What a move touched (bits, combined).
enum MoverContact : std::uint32_t {
    kMoverTouchedNothing = 0,
    kMoverTouchedSides = 1u << 0,  // a wall: a surface steeper than the slope limit
    kMoverTouchedAbove = 1u << 1,  // a ceiling
    kMoverTouchedBelow = 1u << 2,  // ground within the slope limit
};

// An upright capsule that walks under gravity and slides along what it meets. While enabled on
// an active object it is a solid capsule collider of the world on its object's layer (rays,
// overlaps and trigger volumes see it); disabled, it is out of the world and does not move.
// It keeps no position of its own: the object may be placed directly at any time.
class CharacterMover : public CapsuleCollider {
public:
    static constexpr float kGravity = 9.81f;  // m/s², downward
    static constexpr int kMaxSweeps = 4;

    // Centre (0, 1, 0), radius 0.4 m, height 2 m.
    CharacterMover();

    // Gap kept between the capsule and what it meets. [Unit: m, >= 0]
    float SkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float metres) { skinWidth_ = metres; }
    // Steepest ground; steeper surfaces are walls. [Unit: degrees, 0 to 90]
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }

    // Moves the object by `velocity` (m/s; its y is ignored) over the frame's scaled delta,
    // plus the vertical speed gravity builds while not grounded; at most once per frame (a
    // second call in the same frame does nothing). First pushes the capsule out of any solid it
    // overlaps. Answers what the move touched.
    std::uint32_t MoveWithGravity(const glm::vec3& velocity);

    bool IsGrounded() const { return grounded_; }
    // The last move's displacement over its delta. [Unit: m/s]
    glm::vec3 Velocity() const { return velocity_; }
    std::uint32_t CollisionFlags() const { return contacts_; }
    // Downward speed kept between moves (0 while grounded). [Unit: m/s]
    float VerticalSpeed() const { return verticalSpeed_; }

private:
    friend void RegisterPhysicsTypes(TypeRegistry& types);
    // Separates the capsule (offset from its pose by `offset`) from the solids it overlaps.
    void PushOut(PhysicsWorld& world, glm::vec3& offset, const glm::vec3& a, const glm::vec3& b,
                 float r);

    float skinWidth_ = 0.02f;
    float slopeLimit_ = 45.0f;
    bool grounded_ = false;
    float verticalSpeed_ = 0.0f;
    glm::vec3 velocity_{0.0f};
    std::uint32_t contacts_ = kMoverTouchedNothing;
    std::int64_t lastMoveFrame_ = -1;
};

}  // namespace eng
