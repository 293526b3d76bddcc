/*
 * Checks the build settings field by field against inclusive limits and reports the first one that
 * fails as text; an empty string means that all passed.
 */
#include "engine/nav/nav_build_settings.h"

#include <cmath>

#include <fmt/format.h>

namespace eng {

namespace {
// NaN and infinity fail here, whichever bounds are given.
bool Within(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}
}  // namespace

// Stops at the first bad field, so a second mistake shows up only after the first is corrected.
// cellHeight is checked before agentHeight, whose lower limit is computed from it.
std::string NavBuildSettings::Check() const {
    auto bad = [](const char* name, double value, const char* limits) {
        // A cellSize of 12.5 gives "cellSize = 12.5 is outside 0.01..10 m".
        return fmt::format("{} = {} is outside {}", name, value, limits);
    };
    if (!Within(cellSize, 0.01f, 10.0f))
        return bad("cellSize", cellSize, "0.01..10 m");
    if (!Within(cellHeight, 0.01f, 10.0f))
        return bad("cellHeight", cellHeight, "0.01..10 m");
    if (!Within(agentRadius, 0.0f, 50.0f))
        return bad("agentRadius", agentRadius, "0..50 m");
    // The lower limit moves with cellHeight: 0.1 m cells need about 0.3 m, 0.5 m cells need 1.5 m.
    if (!Within(agentHeight, 3.0f * cellHeight, 100.0f))
        return bad("agentHeight", agentHeight, "3 cell heights..100 m");
    if (!Within(maxClimb, 0.0f, 50.0f))
        return bad("maxClimb", maxClimb, "0..50 m");
    if (!Within(maxSlope, 0.0f, 89.9f))
        return bad("maxSlope", maxSlope, "0..89.9 degrees");
    if (minRegionArea < 0 || minRegionArea > 1000000)
        return bad("minRegionArea", minRegionArea, "0..1000000 cells");
    if (mergeRegionArea < 0 || mergeRegionArea > 1000000)
        return bad("mergeRegionArea", mergeRegionArea, "0..1000000 cells");
    if (!Within(edgeMaxLength, 0.0f, 1000.0f))
        return bad("edgeMaxLength", edgeMaxLength, "0..1000 m");
    if (!Within(edgeMaxError, 0.1f, 10.0f))
        return bad("edgeMaxError", edgeMaxError, "0.1..10 cells");
    if (vertsPerPoly < 3 || vertsPerPoly > 6)
        return bad("vertsPerPoly", vertsPerPoly, "3..6");
    if (!Within(detailSampleDistance, 0.0f, 100.0f))
        return bad("detailSampleDistance", detailSampleDistance, "0..100 cell sizes");
    if (!Within(detailSampleMaxError, 0.0f, 100.0f))
        return bad("detailSampleMaxError", detailSampleMaxError, "0..100 cell heights");
    return {};
}

}  // namespace eng
