#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/nav/nav_mesh.h"

class dtPathCorridor;

namespace eng {

class TypeRegistry;

// Walks its object along a navigation mesh. While enabled it is attached to the polygon
// nearest its object (within radius, height, radius of the feet: position − baseOffset up);
// the engine steps it once per frame after routines (see Engine::Step), in creation order.
// Paths are planned whole when a destination is set; there is no avoidance between agents.
class NavAgent : public Component {
public:
    NavAgent();
    ~NavAgent() override;

    // Top speed. [Unit: m/s, >= 0]
    float Speed() const { return speed_; }
    void SetSpeed(float metresPerSecond) { speed_ = metresPerSecond; }
    // Largest change of velocity. [Unit: m/s², >= 0]
    float Acceleration() const { return acceleration_; }
    void SetAcceleration(float v) { acceleration_ = v; }
    // Fastest turn of the object toward the walking direction. [Unit: degrees/s, >= 0]
    float AngularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float v) { angularSpeed_ = v; }
    // The agent stops this close to the end of its path (1 mm at least). [Unit: m, >= 0]
    float StoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float v) { stoppingDistance_ = v; }
    // Slow down linearly inside the last speed² ÷ (2 × acceleration) metres.
    bool AutoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool on) { autoBraking_ = on; }
    // Size used to find the polygon under the agent. [Unit: m, > 0]
    float Radius() const { return radius_; }
    void SetRadius(float v) { radius_ = v; }
    float Height() const { return height_; }
    void SetHeight(float v) { height_ = v; }
    // Height of the object's origin above the mesh point. [Unit: m]
    float BaseOffset() const { return baseOffset_; }
    void SetBaseOffset(float v) { baseOffset_ = v; }
    // Turn the object toward its velocity while it walks.
    bool UpdateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool on) { updateRotation_ = on; }

    bool IsOnNavMesh() const;
    // A stopped agent keeps its path and leaves its object alone.
    bool IsStopped() const { return stopped_; }
    void SetStopped(bool stopped);
    // Where the agent is headed: the mesh point nearest the last destination set; zero before
    // the first.
    glm::vec3 Destination() const { return destination_; }
    // Plans a path to the mesh point nearest `point` (within 2, 4, 2 m). False, and nothing
    // changed, when the agent is disabled or off the mesh, or no polygon is that close; a
    // point beyond reach gives the path to the closest reachable point.
    bool SetDestination(const glm::vec3& point);
    bool HasPath() const { return hasPath_; }
    // Paths are planned at once: never pending.
    bool PathPending() const { return false; }
    // Along the path's corners to its end; 0 without a path. [Unit: m]
    float RemainingDistance() const;
    // The current velocity. [Unit: m/s]
    glm::vec3 Velocity() const { return velocity_; }
    // Replaces the current velocity; zero stops the agent at once (it accelerates again along
    // its path at the next step unless stopped).
    void SetVelocity(const glm::vec3& v) { velocity_ = v; }
    // Drops the path; the agent stands.
    void ResetPath();
    // Moves the agent and its object to the mesh point nearest `point` (within radius, height,
    // radius) and plans again to its destination when it had a path. False when disabled or no
    // polygon is that close.
    bool Warp(const glm::vec3& point);

    // Engine side: one frame.
    void Step(float deltaSeconds);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend void RegisterNavTypes(TypeRegistry& types);
    // Attaches at the mesh point under `feet`; false (and off the mesh) when there is none.
    bool AttachAt(const glm::vec3& feet);
    bool Replan();
    void Detach();
    // Corners from the position toward the end into the corner buffers; none without a path.
    int Corners(const NavMesh& mesh) const;
    // From the position through the first `count` corners found last.
    float CornerPathLength(int count) const;
    std::shared_ptr<const NavMesh> LiveMesh() const;
    void TurnToward(const glm::vec3& velocity, float deltaSeconds);

    float speed_ = 3.5f;
    float acceleration_ = 40.0f;
    float angularSpeed_ = 720.0f;
    float stoppingDistance_ = 0.0f;
    bool autoBraking_ = true;
    float radius_ = 0.4f;
    float height_ = 2.0f;
    float baseOffset_ = 0.0f;
    bool updateRotation_ = true;

    std::unique_ptr<dtPathCorridor> corridor_;
    std::weak_ptr<const NavMesh> mesh_;
    bool onMesh_ = false;
    bool stopped_ = false;
    bool hasPath_ = false;
    glm::vec3 destination_{0.0f};
    glm::vec3 velocity_{0.0f};
    glm::vec3 position_{0.0f};
    // Where the agent last put (or found) its object; a move by other code re-attaches.
    glm::vec3 placed_{0.0f};
    mutable std::vector<float> cornerVerts_;
    mutable std::vector<unsigned char> cornerFlags_;
    mutable std::vector<NavPolyRef> cornerPolys_;
};

}  // namespace eng
