/*
 * Steers an object along a path planned on a Detour navigation mesh. Enabling attaches the agent
 * to the nearest polygon, SetDestination fills the corridor with polygons, and Step pulls corners
 * out of that corridor, adjusts the velocity toward the first one, slides the position along the
 * mesh and writes it to the transform. The mesh is held weakly, so planning and stepping lock it
 * first and treat a vanished one as being off the mesh. The position and the corridor must change
 * together, and placed_ is how Step notices that other code has moved the object.
 */
#include "engine/nav/nav_agent.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/nav/navigation.h"

namespace eng {

namespace {
// Polygons a planned path may cross: more than an arena's mesh holds.
constexpr int kMaxPath = 256;
// A destination is found within this box around the asked point.
constexpr glm::vec3 kDestinationExtents{2.0f, 4.0f, 2.0f};
// Other code moved the object when it stands this far from where the agent left it.
constexpr float kMovedBy = 1e-3f;
// The agent is at the end of its path this close to it, whatever the stopping distance.
constexpr float kArrived = 1e-3f;
// Turning follows the velocity only above this horizontal speed.
constexpr float kTurnSpeed = 0.01f;

const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
}  // namespace

NavAgent::NavAgent() : corridor_(std::make_unique<dtPathCorridor>()) {
    corridor_->init(kMaxPath);
}

// Defined here because the header only forward-declares dtPathCorridor, and unique_ptr needs the
// full type to delete it.
NavAgent::~NavAgent() = default;

std::shared_ptr<const NavMesh> NavAgent::LiveMesh() const {
    return onMesh_ ? mesh_.lock() : nullptr;
}

bool NavAgent::IsOnNavMesh() const {
    return IsActiveAndEnabled() && LiveMesh() != nullptr;
}

void NavAgent::SetStopped(bool stopped) {
    stopped_ = stopped;
}

void NavAgent::OnEnabled() {
    if (Engine* engine = Engine::Current())
        engine->Navigation().Add(*this);
    // A fresh attach: whatever stopped or routed the agent before is forgotten.
    stopped_ = false;
    hasPath_ = false;
    velocity_ = glm::vec3(0.0f);
    AttachAt(GetTransform().Position() - kUp * baseOffset_);
}

void NavAgent::OnDisabled() {
    if (Engine* engine = Engine::Current())
        engine->Navigation().Remove(*this);
    Detach();
}

void NavAgent::Detach() {
    onMesh_ = false;
    hasPath_ = false;
    mesh_.reset();
    velocity_ = glm::vec3(0.0f);
}

bool NavAgent::AttachAt(const glm::vec3& feet) {
    // Recorded before the search, so after a failed attach Step does not search again every frame;
    // it waits until the object moves more than kMovedBy.
    placed_ = GetTransform().Position();
    Engine* engine = Engine::Current();
    std::shared_ptr<const NavMesh> mesh;
    std::optional<NavMeshPoint> p;
    if (engine)
        p = engine->Navigation().FindNearest(feet, glm::vec3(radius_, height_, radius_), &mesh);
    if (!p || !mesh) {
        Detach();
        return false;
    }
    mesh_ = mesh;
    onMesh_ = true;
    position_ = p->position;
    // This shrinks the corridor to a single polygon but leaves hasPath_ alone, so a caller that
    // had a path must plan again.
    corridor_->reset(p->poly, &position_.x);
    return true;
}

bool NavAgent::SetDestination(const glm::vec3& point) {
    if (!IsActiveAndEnabled())
        return false;
    auto mesh = LiveMesh();
    if (!mesh)
        return false;
    auto end = mesh->FindNearest(point, kDestinationExtents);
    if (!end)
        return false;
    dtPolyRef path[kMaxPath];
    int count = 0;
    const NavStatus status = NavStatusFrom(
        mesh->Query()->findPath(corridor_->getFirstPoly(), end->poly, &position_.x,
                                &end->position.x, mesh->Filter(), path, &count, kMaxPath));
    if (!status.Ok() || count == 0) {
        LogWarning(fmt::format("NavAgent on {}: no path to ({}, {}, {}): {}", GetObject().Name(),
                               point.x, point.y, point.z, status.Text()));
        return false;
    }
    glm::vec3 target = end->position;
    // A partial path ends at the reachable point nearest the destination.
    if (path[count - 1] != end->poly)
        mesh->Query()->closestPointOnPoly(path[count - 1], &end->position.x, &target.x, nullptr);
    corridor_->setCorridor(&target.x, path, count);
    // The full destination is kept even when the path is partial, so a later Replan tries for it
    // again rather than for the reachable point.
    destination_ = end->position;
    hasPath_ = true;
    return true;
}

// A failed SetDestination leaves hasPath_ set, but the callers have already reset the corridor to
// one polygon, so the flag is cleared here.
bool NavAgent::Replan() {
    const glm::vec3 to = destination_;
    if (!SetDestination(to)) {
        hasPath_ = false;
        return false;
    }
    return true;
}

void NavAgent::ResetPath() {
    hasPath_ = false;
    if (onMesh_)
        corridor_->reset(corridor_->getFirstPoly(), &position_.x);
}

// The lookup comes before any change, so a failed warp leaves agent and object where they were. It
// also works from off the mesh, and still returns true when replanning fails and the path is
// dropped.
bool NavAgent::Warp(const glm::vec3& point) {
    if (!IsActiveAndEnabled())
        return false;
    Engine* engine = Engine::Current();
    if (!engine)
        return false;
    std::shared_ptr<const NavMesh> mesh;
    auto p = engine->Navigation().FindNearest(point, glm::vec3(radius_, height_, radius_), &mesh);
    if (!p || !mesh)
        return false;
    mesh_ = mesh;
    onMesh_ = true;
    position_ = p->position;
    corridor_->reset(p->poly, &position_.x);
    velocity_ = glm::vec3(0.0f);
    GetTransform().SetPosition(position_ + kUp * baseOffset_);
    placed_ = GetTransform().Position();
    if (hasPath_)
        Replan();
    return true;
}

int NavAgent::Corners(const NavMesh& mesh) const {
    if (!hasPath_)
        return 0;
    std::vector<float>& verts = cornerVerts_;
    std::vector<unsigned char>& flags = cornerFlags_;
    // A path of 10 polygons gets room for 12 corners, and a short one for at least 4.
    const int max = std::max(4, corridor_->getPathCount() + 2);
    verts.resize(static_cast<std::size_t>(max) * 3);
    flags.resize(static_cast<std::size_t>(max));
    cornerPolys_.resize(static_cast<std::size_t>(max));
    const int n = corridor_->findCorners(verts.data(), flags.data(), cornerPolys_.data(), max,
                                         mesh.Query(), mesh.Filter());
    if (n > 0)
        return n;
    // The library drops corners within a centimetre; the last one still counts here, so the
    // agent ends its walk on the end point itself.
    const float* target = corridor_->getTarget();
    const glm::vec3 end(target[0], target[1], target[2]);
    if (glm::distance(end, position_) <= kArrived)
        return 0;
    verts[0] = end.x;
    verts[1] = end.y;
    verts[2] = end.z;
    flags[0] = DT_STRAIGHTPATH_END;
    return 1;
}

float NavAgent::RemainingDistance() const {
    auto mesh = LiveMesh();
    return mesh ? CornerPathLength(Corners(*mesh)) : 0.0f;
}

float NavAgent::CornerPathLength(int n) const {
    float sum = 0.0f;
    glm::vec3 from = position_;
    for (int i = 0; i < n; ++i) {
        const glm::vec3 c(cornerVerts_[i * 3], cornerVerts_[i * 3 + 1], cornerVerts_[i * 3 + 2]);
        sum += glm::distance(from, c);
        from = c;
    }
    return sum;
}

void NavAgent::TurnToward(const glm::vec3& velocity, float dt) {
    const glm::vec2 flat(velocity.x, velocity.z);
    if (glm::length(flat) <= kTurnSpeed)
        return;
    Transform& t = GetTransform();
    const glm::vec3 forward = t.Forward();
    const float current = glm::degrees(std::atan2(forward.x, forward.z));
    const float wanted = glm::degrees(std::atan2(flat.x, flat.y));
    // Takes the short way round: from 170 to -170 degrees the difference of -340 becomes 20. At
    // 720 degrees/s and dt 0.02 the clamp then allows 14.4 of it.
    float turn = std::remainder(wanted - current, 360.0f);
    const float most = angularSpeed_ * dt;
    turn = std::clamp(turn, -most, most);
    // Built from yaw alone, so any pitch or roll on the object is replaced.
    t.SetRotation(glm::angleAxis(glm::radians(current + turn), kUp));
}

void NavAgent::Step(float dt) {
    if (!IsActiveAndEnabled())
        return;
    Transform& t = GetTransform();
    // The mesh under the agent went with its scene: look for another where it stands.
    const bool meshGone = onMesh_ && mesh_.expired();
    if (meshGone || glm::distance(t.Position(), placed_) > kMovedBy) {
        // A revival, a dash, a teleport: stand where the object now is and route from there.
        const bool hadPath = hasPath_;
        if (AttachAt(t.Position() - kUp * baseOffset_) && hadPath) {
            hasPath_ = true;
            Replan();
        }
    }
    auto mesh = LiveMesh();
    // The dt test is written as a negation so that NaN also stops here.
    if (!mesh || stopped_ || !hasPath_ || !(dt > 0.0f)) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    const int n = Corners(*mesh);
    const float remaining = CornerPathLength(n);
    // Measured along the path, not straight to the end. hasPath_ stays true after arrival, so an
    // agent pushed beyond the stopping distance plans again and walks back.
    if (n == 0 || remaining <= std::max(stoppingDistance_, kArrived)) {
        velocity_ = glm::vec3(0.0f);
        return;
    }
    const glm::vec3 corner(cornerVerts_[0], cornerVerts_[1], cornerVerts_[2]);
    const glm::vec3 toCorner = corner - position_;
    const float cornerDistance = glm::length(toCorner);
    const glm::vec3 dir = cornerDistance > 0.0f ? toCorner / cornerDistance : glm::vec3(0.0f);
    float wantedSpeed = speed_;
    if (autoBraking_ && acceleration_ > 0.0f) {
        // With speed 3.5 and acceleration 40, braking starts 12.25 / 80 = 0.153 m before the end;
        // halfway into that, the wanted speed is 1.75.
        const float brake = speed_ * speed_ / (2.0f * acceleration_);
        if (remaining < brake)
            wantedSpeed = speed_ * remaining / brake;
    }
    glm::vec3 change = dir * wantedSpeed - velocity_;
    // At acceleration 40 and dt 0.02 the velocity may change by 0.8 m/s, so reaching 3.5 from rest
    // takes five steps.
    const float most = std::max(0.0f, acceleration_) * dt;
    const float changeLength = glm::length(change);
    if (changeLength > most)
        change *= most / changeLength;
    velocity_ += change;
    // Saved for TurnToward, since arriving zeroes velocity_ below.
    const glm::vec3 moved = velocity_;
    glm::vec3 target = position_ + velocity_ * dt;
    // The last corner is the end: never step past it.
    const bool last = n == 1 || (cornerFlags_[0] & DT_STRAIGHTPATH_END) != 0;
    const bool arrives = last && glm::length(velocity_ * dt) >= cornerDistance;
    if (arrives)
        target = corner;
    // The corridor keeps the move on the mesh surface, so the position is read back from it
    // instead of using target.
    corridor_->movePosition(&target.x, mesh->Query(), mesh->Filter());
    const float* p = corridor_->getPos();
    position_ = glm::vec3(p[0], p[1], p[2]);
    if (arrives)
        velocity_ = glm::vec3(0.0f);
    t.SetPosition(position_ + kUp * baseOffset_);
    // Read back from the transform, so that rounding there is not taken for a move by other code.
    placed_ = t.Position();
    if (updateRotation_)
        TurnToward(moved, dt);
}

}  // namespace eng
