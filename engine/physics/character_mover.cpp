#include "engine/physics/character_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {
constexpr int kPushOutPasses = 4;
// Shorter remainders are done.
constexpr float kLeftover = 1e-6f;
// A grounded mover snaps down only when the floor lies this many skin widths below.
constexpr float kSnapAbove = 1.5f;
// Overlaps shallower than this are contact noise, not a body stuck in a solid. [m]
constexpr float kPenetrationSlop = 1e-4f;
}  // namespace

CharacterMover::CharacterMover() {
    SetCenter({0.0f, 1.0f, 0.0f});
    SetRadius(0.4f);
    SetHeight(2.0f);
}

void CharacterMover::PushOut(PhysicsWorld& world, glm::vec3& offset, const glm::vec3& a,
                             const glm::vec3& b, float r) {
    const int layer = Layer();
    for (int pass = 0; pass < kPushOutPasses; ++pass) {
        const auto found = world.Penetrations(a + offset, b + offset, r, layer, this);
        // Deepest first; the list is sorted by id, so ties keep the lower id.
        const Penetration* deepest = nullptr;
        for (const Penetration& p : found)
            if (p.depth > kPenetrationSlop && (!deepest || p.depth > deepest->depth))
                deepest = &p;
        if (!deepest)
            return;
        offset += deepest->normal * deepest->depth;
    }
}

std::uint32_t CharacterMover::MoveWithGravity(const glm::vec3& velocity) {
    Engine* engine = Engine::Current();
    if (!engine || !IsActiveAndEnabled() || !world_)
        return kMoverTouchedNothing;
    const std::int64_t frame = engine->Clock().FrameCount();
    if (frame == lastMoveFrame_)
        return contacts_;
    lastMoveFrame_ = frame;
    const float dt = static_cast<float>(engine->Clock().DeltaTime());
    if (!(dt > 0.0f)) {
        velocity_ = glm::vec3(0.0f);
        return contacts_;
    }
    PhysicsWorld& world = *world_;
    world.SyncAll();
    const int layer = Layer();
    const float skin = std::max(0.0f, skinWidth_);
    const float groundY = std::cos(glm::radians(std::clamp(slopeLimit_, 0.0f, 90.0f)));
    glm::vec3 a, b;
    float r;
    WorldSegment(a, b, r);

    glm::vec3 offset(0.0f);
    PushOut(world, offset, a, b, r);

    verticalSpeed_ = grounded_ ? 0.0f : verticalSpeed_ - kGravity * dt;
    glm::vec3 remaining(velocity.x * dt, verticalSpeed_ * dt, velocity.z * dt);
    std::uint32_t contacts = kMoverTouchedNothing;
    bool grounded = false;
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        const float length = glm::length(remaining);
        if (!(length > kLeftover))
            break;
        const glm::vec3 dir = remaining / length;
        // Cast a skin further, so a surface within the skin stops the move too.
        const auto hit = world.Sweep(a + offset, b + offset, r, dir * (length + skin), layer, this);
        if (!hit) {
            offset += remaining;
            remaining = glm::vec3(0.0f);
            break;
        }
        const float travel = std::clamp(hit->distance - skin, 0.0f, length);
        offset += dir * travel;
        glm::vec3 n = hit->normal;
        if (n.y >= groundY) {
            contacts |= kMoverTouchedBelow;
            grounded = true;
            verticalSpeed_ = 0.0f;
        } else if (n.y <= -groundY) {
            contacts |= kMoverTouchedAbove;
            verticalSpeed_ = std::min(verticalSpeed_, 0.0f);
        } else {
            contacts |= kMoverTouchedSides;
            // A wall blocks sideways only: sliding along it never lifts the mover.
            const glm::vec3 flat(n.x, 0.0f, n.z);
            if (glm::length(flat) > 1e-3f)
                n = glm::normalize(flat);
        }
        const glm::vec3 rest = dir * (length - travel);
        remaining = rest - glm::dot(rest, n) * n;
    }
    // A grounded mover stays grounded over a flat floor it is not pressed into.
    if (!grounded && grounded_) {
        const auto hit = world.Sweep(a + offset, b + offset, r, glm::vec3(0.0f, -2.0f * skin, 0.0f),
                                     layer, this);
        if (hit && hit->normal.y >= groundY) {
            grounded = true;
            contacts |= kMoverTouchedBelow;
            if (hit->distance > kSnapAbove * skin)
                offset.y -= hit->distance - skin;
        }
    }
    grounded_ = grounded;
    if (grounded_)
        verticalSpeed_ = 0.0f;
    contacts_ = contacts;
    velocity_ = offset / dt;
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + offset);
    return contacts_;
}

}  // namespace eng
