/*
 * Turns the screen corners of a target into a hole rectangle, paints that hole into a pixel
 * buffer, tests points against it and picks the place for a tip next to it. The functions keep no
 * state between calls, and the rectangle that HoleAround returns is the form the others take. A
 * turned hole is painted by asking InHole about each candidate pixel, so drawing and hit testing
 * agree on its shape.
 */
#include "Hotfix/Guide/GuideMaskDrawing.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>

namespace Marrowfen::Quillory::GuideMaskDrawing {

namespace {

// Clamping comes before scaling, so a channel outside 0..1 saturates instead of wrapping in the
// byte; 0.5 becomes 127.5 and rounds away from zero to 128.
std::array<std::uint8_t, 4> Bytes(eng::Color c) {
    auto b = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
    };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Nearest whole number, halves to even, whatever rounding mode the process was left in.
int RoundHalfEven(float v) {
    // nearbyint follows the current rounding mode, so the mode is set for this one call and then
    // put back for the caller: 2.5 gives 2 and 3.5 gives 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float r = std::nearbyint(v);
    std::fesetround(saved);
    // Converting a float outside int's range is undefined, so both ends are cut off first. The
    // negated test also catches NaN, which ends up at the lowest int.
    if (!(r > -2147483648.f))
        return -2147483647 - 1;
    if (!(r < 2147483647.f))
        return 2147483647;
    return static_cast<int>(r);
}

// Compares before converting, so huge values never reach the cast; NaN gives lo.
int ClampToInt(double v, int lo, int hi) {
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    return static_cast<int>(v);
}

}  // namespace

// The corners may come in any order, and a tilted target gets its upright bounding box. Corners
// spanning (100,50) to (300,150) with offset (20,10) give x 90, y 45, width 220, height 110.
eng::ui::Rect HoleAround(const std::array<glm::vec2, 4>& c, glm::vec2 offset) {
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const glm::vec2& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX - offset.x / 2.f, minY - offset.y / 2.f, maxX - minX + offset.x,
            maxY - minY + offset.y};
}

bool InHole(glm::vec2 p, const eng::ui::Rect& hole, float rotationDegrees) {
    const float cx = hole.x + hole.width / 2.f;
    const float cy = hole.y + hole.height / 2.f;
    if (rotationDegrees == 0.f) {
        const float left = cx - hole.width / 2.f;
        const float bottom = cy - hole.height / 2.f;
        return left <= p.x && p.x < left + hole.width && bottom <= p.y &&
               p.y < bottom + hole.height;
    }
    // Turns the point back into the hole's own axes and compares it with half the size. For a 40 x
    // 10 hole at 90 degrees, a point 15 above the centre projects to 15 and 0, which is inside.
    const float r = glm::radians(rotationDegrees);
    const float dx = p.x - cx, dy = p.y - cy;
    const float cs = std::cos(r), sn = std::sin(r);
    return std::abs(dx * cs + dy * sn) <= hole.width / 2.f &&
           std::abs(dy * cs - dx * sn) <= hole.height / 2.f;
}

void DrawHole(std::uint8_t* rgba, int width, int height, const eng::ui::Rect& hole,
              float rotationDegrees, eng::Color colour) {
    // An empty image would also give the clamps below an upper bound under their lower one, which
    // is undefined.
    if (width <= 0 || height <= 0)
        return;
    const auto px = Bytes(colour);
    auto put = [&](int col, int row) {
        std::memcpy(rgba + (static_cast<std::size_t>(row) * width + col) * 4, px.data(), 4);
    };
    if (rotationDegrees == 0.f) {
        // The start is clamped first and the size then to what is left, so the loops stay in the
        // buffer: x 90 and width 30 in a 100-pixel row paint 10 columns.
        const int x = std::clamp(RoundHalfEven(hole.x), 0, width - 1);
        const int y = std::clamp(RoundHalfEven(hole.y), 0, height - 1);
        const int w = std::clamp(RoundHalfEven(hole.width), 0, width - x);
        const int h = std::clamp(RoundHalfEven(hole.height), 0, height - y);
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                put(col, row);
        return;
    }
    const float r = glm::radians(rotationDegrees);
    const float cs = std::cos(r), sn = std::sin(r);
    const float cx = hole.x + hole.width / 2.f;
    const float cy = hole.y + hole.height / 2.f;
    float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
    bool first = true;
    for (float sx : {-0.5f, 0.5f}) {
        for (float sy : {-0.5f, 0.5f}) {
            const float dx = sx * hole.width, dy = sy * hole.height;
            const float tx = cx + dx * cs - dy * sn;
            const float ty = cy + dx * sn + dy * cs;
            minX = first ? tx : std::min(minX, tx);
            maxX = first ? tx : std::max(maxX, tx);
            minY = first ? ty : std::min(minY, ty);
            maxY = first ? ty : std::max(maxY, ty);
            first = false;
        }
    }
    // Rounding outwards keeps edge pixels in the box; InHole then decides on each pixel's
    // whole-number coordinates.
    const int c0 = ClampToInt(std::floor(minX), 0, width - 1);
    const int c1 = ClampToInt(std::ceil(maxX), 0, width - 1);
    const int r0 = ClampToInt(std::floor(minY), 0, height - 1);
    const int r1 = ClampToInt(std::ceil(maxY), 0, height - 1);
    for (int row = r0; row <= r1; ++row)
        for (int col = c0; col <= c1; ++col)
            if (InHole({static_cast<float>(col), static_cast<float>(row)}, hole, rotationDegrees))
                put(col, row);
}

// On a screen 1080 high, a hole at y 700 with height 100 has its centre at 750, above 540, so the
// tip goes to y 580.
glm::vec2 TipPoint(const eng::ui::Rect& hole, int screenWidth, int screenHeight) {
    const float cx = hole.x + hole.width / 2.f;
    const float cy = hole.y + hole.height / 2.f;
    const int halfW = screenWidth / 2;
    const int halfH = screenHeight / 2;
    if (cy > halfH)
        return {cx, hole.y - 120.f};
    if (cy < halfH)
        return {cx, hole.y + hole.height + 20.f};
    return {cx > halfW ? hole.x - 220.f : hole.x + hole.width + 20.f, cy};
}

void Fill(std::uint8_t* rgba, std::size_t pixels, eng::Color colour) {
    if (pixels == 0)
        return;
    const auto px = Bytes(colour);
    std::memcpy(rgba, px.data(), 4);
    // Doubling copies: a few large copies instead of one per pixel.
    std::size_t done = 1;
    // Each copy reads only pixels already written and never overlaps its target; ten pixels take
    // copies of 1, 2, 4 and 2.
    while (done < pixels) {
        const std::size_t n = std::min(done, pixels - done);
        std::memcpy(rgba + done * 4, rgba, n * 4);
        done += n;
    }
}

}  // namespace Marrowfen::Quillory::GuideMaskDrawing
