/*
 * Draws a square grid of blobs into one image. For each tile it first takes the shape's numbers
 * from a single seeded generator, then computes each texel's coverage from them without further
 * draws. The order of the draws is thus part of the result: adding or moving one changes the
 * pixels for a given seed.
 */
#include "Hotfix/GameLogic/Paint/Splat/SplatAtlas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/platform/random.h"

namespace Blotmere {

eng::HostImage MakeBlobAtlas(int tileSize, int tiles, std::uint32_t seed) {
    tileSize = std::max(tileSize, 4);
    tiles = std::max(tiles, 1);
    eng::HostImage image(tileSize * tiles, tileSize * tiles);
    eng::Random random(seed);
    const float half = static_cast<float>(tileSize) * 0.5f;
    for (int ty = 0; ty < tiles; ++ty)
        for (int tx = 0; tx < tiles; ++tx) {
            // A wobbly disc: a radius that changes with the angle, plus a few droplets.
            const float base = random.Range(0.55f, 0.75f);
            float wobble[3], phase[3];
            for (int k = 0; k < 3; ++k) {
                wobble[k] = random.Range(0.02f, 0.1f);
                phase[k] = random.Range(0.f, 2.f * std::numbers::pi_v<float>);
            }
            struct Drop {
                float x, y, r;
            } drops[3];
            for (auto& d : drops) {
                const float a = random.Range(0.f, 2.f * std::numbers::pi_v<float>);
                const float dist = random.Range(0.7f, 0.85f);
                // Centre distance plus radius reaches at most 0.85 + 0.12 = 0.97, just short of
                // the tile's edge at 1.
                d = {std::cos(a) * dist, std::sin(a) * dist, random.Range(0.06f, 0.12f)};
            }
            for (int y = 0; y < tileSize; ++y)
                for (int x = 0; x < tileSize; ++x) {
                    // Maps texel centres to -1..1 across the tile: with 64 texels, x = 0 gives
                    // (0.5 - 32) / 32 = -0.984 and x = 63 gives 0.984.
                    const float u = (static_cast<float>(x) + 0.5f - half) / half;
                    const float v = (static_cast<float>(y) + 0.5f - half) / half;
                    const float r = std::sqrt(u * u + v * v);
                    const float angle = std::atan2(v, u);
                    float edge = base;
                    // The waves have 2, 3 and 4 lobes; whole numbers make the outline meet itself
                    // where atan2 jumps from pi to -pi.
                    for (int k = 0; k < 3; ++k)
                        edge += wobble[k] * std::sin(static_cast<float>(k + 2) * angle + phase[k]);
                    // Coverage falls off over a few texels at the edge.
                    const float soft = 2.f / half;
                    // With 64 texels soft is 0.0625, two texels wide: coverage is 0.5 on the
                    // outline, 1 one texel inside and 0 one texel outside.
                    float cover = std::clamp((edge - r) / soft + 0.5f, 0.f, 1.f);
                    for (const auto& d : drops) {
                        const float dr = std::hypot(u - d.x, v - d.y);
                        // Taking the larger coverage merges droplets with the disc without adding
                        // up where they overlap.
                        cover = std::max(cover, std::clamp((d.r - dr) / soft + 0.5f, 0.f, 1.f));
                    }
                    const float rgba[4] = {1.f, 1.f, 1.f, cover};
                    image.SetPixel(tx * tileSize + x, ty * tileSize + y, rgba);
                }
        }
    return image;
}

}  // namespace Blotmere
