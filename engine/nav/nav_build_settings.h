#pragma once

#include <cstdint>
#include <string>

namespace eng {

// How a navigation mesh is voxelised and simplified. Sizes in metres unless a field says cells;
// each field's limits are checked by Check() before a build.
struct NavBuildSettings {
    // Horizontal voxel size. [Limits: 0.01 to 10 m] Smaller follows edges closer and costs
    // more; the grid may have at most 4096 cells on a side.
    float cellSize = 0.2f;
    // Vertical voxel size. [Limits: 0.01 to 10 m]
    float cellHeight = 0.1f;
    // Clearance kept from walls and drops, rounded up to whole cells. [Limits: 0 to 50 m]
    float agentRadius = 0.4f;
    // Headroom a walkable surface needs. [Limits: at least 3 cell heights, at most 100 m]
    float agentHeight = 2.0f;
    // Highest step that stays walkable, rounded down to whole cells. [Limits: 0 to 50 m]
    float maxClimb = 0.3f;
    // Steepest walkable triangle. [Limits: 0 to 89.9 degrees]
    float maxSlope = 45.0f;
    // Regions smaller than this are dropped. [Limits: 0 to 1000000 cells of area]
    int minRegionArea = 8;
    // Regions smaller than this merge into a neighbour. [Limits: 0 to 1000000 cells of area]
    int mergeRegionArea = 20;
    // Longest polygon edge along the border. [Limits: 0 (no limit) to 1000 m]
    float edgeMaxLength = 12.0f;
    // Largest distance of a simplified border from the voxel outline. [Limits: 0.1 to 10 cells]
    float edgeMaxError = 1.3f;
    // Vertices a polygon may have. [Limits: 3 to 6]
    int vertsPerPoly = 6;
    // Spacing of the height samples of the detail mesh, in cell sizes. [Limits: 0 to 100; below
    // 0.9 no samples are taken]
    float detailSampleDistance = 6.0f;
    // Largest height error of the detail mesh, in cell heights. [Limits: 0 to 100]
    float detailSampleMaxError = 1.0f;
    // Layers whose triangle meshes and boxes are walkable input (bit n = layer n; default layer
    // 6).
    std::uint32_t walkableMask = 1u << 6;
    // Layers whose boxes and meshes block: rasterised unwalkable, so their tops never become
    // islands (default layer 26). Wins over walkableMask for a layer in both.
    std::uint32_t obstacleMask = 1u << 26;

    // "" when every field is within its limits; otherwise the first field that is not.
    std::string Check() const;
};

}  // namespace eng
