#pragma once

namespace eng {

// One-dimensional gradient noise in −1..1: smooth, 0 at whole numbers, repeating every 64 units.
// The gradients come from a permutation table fixed in the source, so the same x answers the same
// value on every run and machine (no random draws).
float GradientNoise(double x);

}  // namespace eng
