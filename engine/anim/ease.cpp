/*
 * Maps tween progress to an eased fraction with one closed formula per kind, after bringing the
 * input into range.
 */
#include "engine/anim/ease.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Ease(EaseKind kind, float t) {
    // Clamping comes first because the formulas assume the range: at t = 2.5 OutCirc would take
    // the root of -1.25.
    t = std::isnan(t) ? 0.f : std::clamp(t, 0.f, 1.f);
    switch (kind) {
        case EaseKind::Linear:
            return t;
        case EaseKind::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
        case EaseKind::InQuad:
            return t * t;
        case EaseKind::InOutQuad: {
            if (t < 0.5f)
                return 2.f * t * t;
            // At t = 0.75, u is 0.5 and the result 0.875.
            const float u = 2.f - 2.f * t;
            return 1.f - u * u / 2.f;
        }
        case EaseKind::OutCirc:
            return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case EaseKind::OutExpo:
            // The formula stops just short of 1 at t = 1.
            return t >= 1.f ? 1.f : 1.f - std::exp2(-10.f * t);
    }
    return t;
}

}  // namespace eng
