#include "Hotfix/GameLogic/Paint/TexturePaintDraw.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"

namespace Marrowfen::Quillory::TexturePaint {

Stamp ReadStamp(const eng::Material& m) {
    const PaintPropertyIds& id = PaintPropIds();
    Stamp s{};
    const glm::vec4 p = m.GetVector(id.position);
    const double a = static_cast<double>(m.GetFloat(id.angle)) * 3.14159265358979323846 / 180.0;
    s.px = p.x;
    s.pz = p.z;
    s.sinA = static_cast<float>(std::sin(a));
    s.cosA = static_cast<float>(std::cos(a));
    s.circle = m.GetInt(id.graphType) == 0;
    s.radius = m.GetFloat(id.radius);
    s.width = m.GetFloat(id.width);
    s.lengthP = m.GetFloat(id.length) * m.GetFloat(id.lengthRatio);
    s.halfWidth = s.width * 0.5f;
    s.hardness = m.GetFloat(id.hardness);
    s.strength = m.GetFloat(id.strength);
    const bool finite = std::isfinite(s.px) && std::isfinite(s.pz) && std::isfinite(s.sinA) &&
                        std::isfinite(s.cosA) && std::isfinite(s.radius) &&
                        std::isfinite(s.lengthP) && std::isfinite(s.width) &&
                        std::isfinite(s.hardness) && std::isfinite(s.strength);
    s.valid = finite && (s.circle ? s.radius > 0.0f : (s.lengthP > 0.0f && s.width > 0.0f));
    return s;
}

// The largest squared distance a circle of `radius` covers: sqrt(d2) / radius > 1 exactly
// when d2 exceeds it, both steps rounded as floats. Both steps are monotonic in d2, so the
// bound is found by stepping through neighbouring floats from radius squared, and no texel
// needs the root.
float CircleReachSquared(float radius) {
    auto outside = [radius](std::uint32_t bits) {
        float t;
        std::memcpy(&t, &bits, 4);
        return std::sqrt(t) / radius > 1.0f;
    };
    constexpr std::uint32_t kInf = 0x7f800000u;  // the bits of +inf; +0 is 0
    const float guess = radius * radius;
    std::uint32_t lo;
    if (guess > 0.0f && guess < std::numeric_limits<float>::infinity()) {
        std::memcpy(&lo, &guess, 4);
        while (lo > 0 && outside(lo))
            --lo;
        while (lo + 1 < kInf && !outside(lo + 1))
            ++lo;
    } else {
        // Far from the usual sizes: search all the non-negative floats.
        std::uint32_t a = 0, b = kInf;
        while (b - a > 1) {
            const std::uint32_t mid = a + (b - a) / 2;
            (outside(mid) ? b : a) = mid;
        }
        lo = a;
    }
    float t;
    std::memcpy(&t, &lo, 4);
    return t;
}

}  // namespace Marrowfen::Quillory::TexturePaint
