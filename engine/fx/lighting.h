#pragma once

#include <atomic>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/physics/mesh.h"

namespace eng {

class Scene;

enum class LightKind { Directional = 0, Point = 1, Spot = 2 };

// A light as data: what a renderer would need, and whether it casts real-time shadows.
class Light : public Component {
public:
    LightKind kind = LightKind::Directional;
    Color color = Color::White();
    float intensity = 1.f;
    float range = 10.f;  // point and spot lights, units
    bool realtimeShadows = true;
};

// How shadows are drawn across the game (a quality setting).
enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };

// The lighting settings of the whole game; the engine owns them (Engine::Lighting()). Safe to
// read from any thread.
class LightingSettings {
public:
    ShadowQuality Shadows() const { return shadows_.load(std::memory_order_relaxed); }
    void SetShadows(ShadowQuality quality) { shadows_.store(quality, std::memory_order_relaxed); }

private:
    std::atomic<ShadowQuality> shadows_{ShadowQuality::All};
};

// The ambient light intensity of the active scene (each scene keeps its own); 1 without an
// engine.
float ActiveSceneAmbientIntensity();
void SetActiveSceneAmbientIntensity(float intensity);

// Holds a mesh deformed by a skeleton. There is no skinning yet, so its current pose is the
// bind pose.
class SkinnedMesh : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    // A copy of the mesh in its current pose into `out` (emptied without a mesh); with
    // `useScale` the positions are multiplied by the object's own local scale.
    void BakeMesh(Mesh& out, bool useScale = false) const;
};

}  // namespace eng
