#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/fx/material_slot.h"

namespace eng {

class GameObject;

// A ribbon left behind a moving object, as data: the emitting flag and the points laid so far.
class Trail : public Component {
public:
    float time = 0.5f;  // seconds a point lives
    float startWidth = 0.2f;
    float endWidth = 0.f;
    Color color = Color::White();
    // While set, movement lays new points.
    bool emitting = true;
    // The material the ribbon is drawn with ("material" in scene data); its colour is the
    // renderer colour, apart from `color`, the ribbon's own tint.
    MaterialSlot rendererMaterial{};

    // The main colour of the renderer's material (white without one); setting it changes only
    // this trail's own copy.
    Color RendererColor() const { return rendererMaterial.GetColor(); }
    void SetRendererColor(const Color& c) { rendererMaterial.SetColor(c); }

    void AddPoint(const glm::vec3& point) { points_.push_back(point); }
    // Removes every point laid so far (and counts it, so a display copy drops its own).
    void Clear() {
        points_.clear();
        ++clears_;
    }
    std::uint64_t ClearCount() const { return clears_; }
    int PointCount() const { return static_cast<int>(points_.size()); }
    const std::vector<glm::vec3>& Points() const { return points_; }

private:
    std::vector<glm::vec3> points_;
    std::uint64_t clears_ = 0;
};

// Every trail of an object and its descendants (inactive ones only when asked); none for null.
std::vector<Trail*> TrailsUnder(const GameObject* root, bool includeInactive);
void ClearTrailsUnder(const GameObject* root, bool includeInactive);
void SetTrailsEmittingUnder(const GameObject* root, bool emitting, bool includeInactive);

}  // namespace eng
