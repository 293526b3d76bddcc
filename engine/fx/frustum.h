#pragma once
// What a camera can see of a renderer: the world box of its mesh and the test of that box
// against the camera's view volume, so the presenter skips what lies out of view.

#include <glm/glm.hpp>

#include "engine/physics/collider.h"

namespace eng {

class Mesh;

// The box of the mesh's vertices under `objectToWorld` (a point at the object's origin for a
// mesh without vertices, or none).
WorldBounds MeshWorldBounds(const Mesh* mesh, const glm::mat4& objectToWorld);

// A box of an object's own space through `objectToWorld`: the world box of its eight corners.
WorldBounds TransformBounds(const WorldBounds& local, const glm::mat4& objectToWorld);

// Whether the box meets the view volume of `viewProjection` (world to GL clip space). The test
// is conservative: a box beside a corner of the volume may pass, a box in view never fails.
bool BoundsMeetFrustum(const glm::mat4& viewProjection, const WorldBounds& bounds);

}  // namespace eng
