#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/asset_handle.h"
#include "engine/core/color.h"
#include "engine/paint/compute.h"
#include "engine/paint/render_target.h"

namespace Marrowfen::Quillory {

// One stamp, filled by its caller (combat).
struct PaintParams {
    int PaintId = 0;
    glm::vec3 Position{0.0f};
    int ShapeIndex = 0;  // 0 circle, 1 rectangle, 2 fan; also the brush list's index
    int BrushIndex = 0;  // taken modulo the shape's brush count
    float RotationAngle = 0.0f;
    float Ratio = 1.0f;
    float Length = 0.0f;
    float Width = 0.0f;
    float Radius = 0.0f;
    float Hardness = 1.0f;
    float Strength = 1.0f;
    eng::Color PaintColor{0, 0, 0, 0};
};

// Brush textures of one shape index.
struct PaintShapeConfig {
    std::vector<eng::TargetPtr> BrushTexs;
    // Scene data: the brush texture assets, turned into BrushTexs when the manager wakes.
    std::vector<eng::AssetObject> BrushAssets;
};

// The two compute programs as one asset; nothing in the game reads it.
struct PaintComputeShaderBundle {
    eng::ProgramPtr colorCounter;
    eng::ProgramPtr diveColorCheck;
};

}  // namespace Marrowfen::Quillory
