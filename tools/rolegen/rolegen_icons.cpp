// Buff sprites: a disc in the camp's tint with a white glyph, transparent around it.
#include <cmath>
#include <cstdint>

#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "rolegen.h"

namespace rolegen::detail {

namespace {

// Whether the glyph covers the point (x, y in -1..1, y up).
bool Glyph(const std::string& glyph, double x, double y) {
    if (glyph == "arrow") {
        // Two chevrons pointing up.
        for (double base : {-0.45, 0.05}) {
            const double d = y - base - (0.45 - std::fabs(x));
            if (std::fabs(x) < 0.5 && d > 0.0 && d < 0.18)
                return true;
        }
        return false;
    }
    if (glyph == "blade") {
        const bool blade = std::fabs(x) < 0.1 && y > -0.25 && y < 0.6;
        const bool guard = std::fabs(x) < 0.35 && y > -0.35 && y < -0.25;
        const bool grip = std::fabs(x) < 0.06 && y > -0.6 && y <= -0.35;
        return blade || guard || grip;
    }
    // No glyph named: a dot.
    return x * x + y * y < 0.1;
}

std::uint8_t Byte(double v) {
    const double c = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
    return static_cast<std::uint8_t>(std::lround(c * 255.0));
}

}  // namespace

std::string IconPng(int size, const std::string& glyph, const Rgba& tint) {
    eng::HostImage image(size, size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const double x = (i + 0.5) / size * 2.0 - 1.0;
            const double y = (j + 0.5) / size * 2.0 - 1.0;
            std::uint8_t rgba[4] = {0, 0, 0, 0};
            if (x * x + y * y <= 1.0) {
                const bool mark = Glyph(glyph, x, y);
                for (int k = 0; k < 3; ++k)
                    rgba[k] = mark ? 255 : Byte(tint[k]);
                rgba[3] = 255;
            }
            image.SetPixelBytes(i, j, rgba);
        }
    return eng::EncodePng(image);
}

}  // namespace rolegen::detail
