#include "engine/camera/gradient_noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

// A shuffle of 0..63, written down once.
constexpr std::array<std::uint8_t, 64> kPermutation = {
    41, 36, 28, 30, 4,  10, 62, 60, 35, 27, 2,  34, 24, 46, 29, 17, 61, 8,  18, 42, 39, 13,
    40, 25, 56, 54, 32, 52, 31, 6,  37, 58, 33, 50, 15, 0,  20, 12, 53, 47, 11, 5,  57, 49,
    22, 26, 3,  7,  38, 19, 63, 44, 14, 1,  21, 59, 55, 48, 45, 23, 9,  51, 16, 43};

// Slopes at the lattice points; the largest swing (+1 then −1) peaks at 0.5 between them.
constexpr std::array<float, 8> kGradients = {1.f, -1.f, 0.75f, -0.75f, 0.5f, -0.5f, 0.25f, -0.25f};

float Gradient(std::int64_t cell) {
    return kGradients[kPermutation[static_cast<std::size_t>(cell & 63)] & 7u];
}

}  // namespace

float GradientNoise(double x) {
    const double cell = std::floor(x);
    const auto i = static_cast<std::int64_t>(cell);
    const float f = static_cast<float>(x - cell);
    const float v0 = Gradient(i) * f;
    const float v1 = Gradient(i + 1) * (f - 1.f);
    // Quintic fade: smooth in value, slope and curvature at the lattice points.
    const float u = f * f * f * (f * (f * 6.f - 15.f) + 10.f);
    return std::clamp(2.f * (v0 + (v1 - v0) * u), -1.f, 1.f);
}

}  // namespace eng
