#pragma once

namespace eng {

// Easing curves of the tweens: each maps progress t in [0, 1] to an eased fraction, 0 at t = 0
// and exactly 1 at t = 1.
enum class EaseKind { Linear, OutQuad, InQuad, InOutQuad, OutCirc, OutExpo };

// The tweens' default where nothing else is asked for.
inline constexpr EaseKind kDefaultEase = EaseKind::OutQuad;

// Pure: Linear t; OutQuad 1 - (1 - t)^2; InQuad t^2; InOutQuad 2t^2 below 0.5, else
// 1 - (2 - 2t)^2 / 2; OutCirc sqrt(1 - (t - 1)^2); OutExpo 1 - 2^(-10t), 1 at t = 1. t is
// clamped to [0, 1] first (NaN reads as 0).
float Ease(EaseKind kind, float t);

}  // namespace eng
