// The paint device's results pinned texel for texel: a replay of stamps over frames and a table
// of single stamps, each drawn through the device and through the plain scalar path beside it,
// and compared after every draw; recorded hashes keep both honest. A change of the paint loops
// that moves one texel value fails here.

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/ExtendIslandsShader.h"
#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"
#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"
#include "bench/paint_load_scenario.h"
#include "engine/paint/paint_device.h"
#include "game/Hotfix/GameLogic/Paint/ScalarPaintReference.h"

namespace Marrowfen::Quillory {
namespace {

namespace Ref = ScalarReference;

// Edge in texels of every mask, support and extension the fixture makes. The raw fills and copies
// below count kSize * kSize * 4 bytes, 4194304 here, so they hold only while those textures are
// square with four bytes a texel.
constexpr int kSize = 1024;
// Edge of the reduced image the share count runs on: an eighth of kSize, which makes 128 * 128 =
// 16384 texels.
constexpr int kSmall = 128;
const eng::Color kCamp1{0.0f, 0.4f, 1.0f, 1.0f};
const eng::Color kCamp2{1.0f, 0.5f, 0.0f, 1.0f};
// Neither of the two colours handed to the count, and not opaque, so blending is also compared for
// paint that belongs to no camp.
const eng::Color kOther{0.55f, 0.1f, 0.8f, 0.7f};

// FNV-1a's constants and order of steps, but fed eight bytes at a time, so the values differ from
// a bytewise FNV. Every recorded table depends on this exact folding and on the host's byte order.
// A tail shorter than eight bytes would be left out; a 1024 x 1024 texture has none.
std::uint64_t Hash(const eng::RenderTarget& t) {
    std::uint64_t h = 14695981039346656037ull;
    const std::uint8_t* p = t.Bytes();
    for (std::size_t k = 0; k + 8 <= t.ByteSize(); k += 8) {
        std::uint64_t w;
        // The copy reads a word from a byte pointer without breaking alignment or aliasing rules.
        std::memcpy(&w, p + k, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    return h;
}

// Folds one texture's hash into a running one. The order of the calls matters, and the added
// constant keeps a zero state from staying zero when the next hash is zero too.
std::uint64_t Chain(std::uint64_t h, std::uint64_t next) {
    return (h ^ next) * 1099511628211ull + 0x9e3779b97f4a7c15ull;
}

eng::TargetPtr Target(int n) {
    auto t = eng::RenderTarget::Make(
        {n, n, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, "t"});
    t->Create();
    return t;
}

// Where two textures first differ, or "" when they are equal.
std::string FirstDifference(const eng::RenderTarget& got, const eng::RenderTarget& want) {
    // Both textures must have the same size: only the byte count of `got` is used, for either
    // buffer. The slow search below runs only after a mismatch.
    if (std::memcmp(got.Bytes(), want.Bytes(), got.ByteSize()) == 0)
        return {};
    for (std::size_t k = 0; k < got.ByteSize(); ++k)
        if (got.Bytes()[k] != want.Bytes()[k]) {
            // From byte to texel: in a 1024 wide texture byte 4102 belongs to texel 1025, reported
            // as (1, 1). The message then gives all four channels, even if only one differs.
            const std::size_t t = k / 4;
            const std::uint8_t* g = got.Bytes() + t * 4;
            const std::uint8_t* w = want.Bytes() + t * 4;
            char text[160];
            std::snprintf(text, sizeof text,
                          "texel (%zu, %zu): device %u %u %u %u, scalar %u %u %u %u",
                          t % static_cast<std::size_t>(got.Width()),
                          t / static_cast<std::size_t>(got.Width()), g[0], g[1], g[2], g[3], w[0],
                          w[1], w[2], w[3]);
            return text;
        }
    return {};
}

// A 24 x 16 m floor of two UV islands meeting at x = 0: the west half fills u 0 .. 0.47 and all
// of v, touching three edges of the texture; the east half is turned half round and squashed
// into u 0.547 .. 0.997, v 0.005 .. 0.905. The seam's two sides lie far apart in the texture.
std::shared_ptr<eng::Mesh> SeamFloor() {
    std::vector<glm::vec3> pos;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> idx;
    // Appends 13 x 17 vertices and 12 x 16 quads. Each island brings its own vertices, so the
    // points at x = 0 exist twice, with the same position and different UVs; sharing them would
    // stretch triangles across the texture instead of making a seam.
    auto island = [&](float x0, auto uvOf) {
        // Index of the island's first vertex: 0 for the west half, 221 for the east.
        const auto first = static_cast<std::uint32_t>(pos.size());
        for (int z = 0; z <= 16; ++z)
            for (int x = 0; x <= 12; ++x) {
                const glm::vec3 p(x0 + static_cast<float>(x), 0.0f, static_cast<float>(z) - 8.0f);
                pos.push_back(p);
                uv.push_back(uvOf(p));
            }
        for (std::uint32_t z = 0; z < 16; ++z)
            for (std::uint32_t x = 0; x < 12; ++x) {
                // Rows are 13 vertices long, so a + 13 is the neighbour in z. In the east island z
                // = 1, x = 2 gives a = 221 + 13 + 2 = 236, b = 237, c = 249, d = 250.
                const std::uint32_t a = first + z * 13 + x, b = a + 1, c = a + 13, d = c + 1;
                // Both triangles of the quad run in the same direction, so they face the same
                // side.
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
    };
    island(-12.0f, [](glm::vec3 p) { return glm::vec2((p.x + 12) / 12 * 0.47f, (p.z + 8) / 16); });
    // Both axes run backwards, which is the half turn. The seam point x = 0, z = 0 lands at
    // (0.997, 0.455) here and at (0.47, 0.5) in the west island.
    island(0.0f, [](glm::vec3 p) {
        return glm::vec2(0.997f - p.x / 12 * 0.45f, 0.905f - (p.z + 8) / 16 * 0.9f);
    });
    auto mesh = std::make_shared<eng::Mesh>("seam floor");
    mesh->SetPositions(std::move(pos));
    mesh->SetUv0(std::move(uv));
    mesh->AddSubMesh(std::move(idx));
    return mesh;
}

// Brushes like the game's: white, the shape in alpha, with soft rims of a few texels.
eng::TargetPtr Brush(int shape) {
    auto t = Target(128);
    for (int j = 0; j < 128; ++j)
        for (int i = 0; i < 128; ++i) {
            // Sampled at texel centres: u is centred on the brush, from about -0.5 to 0.5, while v
            // runs from 0 to 1 along its length.
            const float u = (i + 0.5f) / 128 - 0.5f, v = (j + 0.5f) / 128;
            float inside;  // distance inside the rim, in brush texels
            if (shape == 0) {
                // Seven lobes, the radius swinging between 0.40 and 0.48. A whole number of lobes
                // lets the rim close without a step where atan2 jumps from pi to -pi.
                const float rim = 0.44f + 0.04f * std::sin(7.0f * std::atan2(v - 0.5f, u));
                inside = (rim - std::hypot(u, v - 0.5f)) * 128;
            } else if (shape == 1) {
                const float half = 0.42f + 0.05f * std::sin(19.0f * v);
                // The nearer of the wavy side and the two ends decides, so the ends fade as the
                // sides do.
                inside = std::min(half - std::fabs(u), std::min(v, 1 - v)) * 128;
            } else {
                // The half width grows from nothing at v = 0 to 0.47 at v = 1. The distance is
                // taken along u, not at right angles to the slanted side, and the wide end has no
                // fade of its own.
                inside = (0.47f * v - std::fabs(u)) * 128;
            }
            // Alpha climbs over three texels: 1.5 texels inside the rim gives 0.5 * 255 + 0.5 =
            // 128, three or more give 255, and anything outside is clamped to 0 before the cast.
            const std::uint8_t rgba[4] = {
                255, 255, 255,
                static_cast<std::uint8_t>(std::clamp(inside / 3.0f, 0.0f, 1.0f) * 255.0f + 0.5f)};
            std::memcpy(t->Bytes() + (static_cast<std::size_t>(j) * 128 + i) * 4, rgba, 4);
        }
    return t;
}

// One stamp at its full size. The tables fill it by position, so reordering fields would silently
// change what they draw.
struct StampSpec {
    int shape;  // 0 circle, 1 rectangle, 2 fan
    glm::vec3 pos;
    // Draw's growth factor scales radius, length and width, but not angle or ratio. The
    // hand-written stamps leave at 0 the sizes their shape has no use for.
    float angle, radius, length, width, ratio;
    float hardness, strength;
    eng::Color color;
    bool brush;
};

// The same textures twice: drawn by the device and by the scalar path.
class PaintReplayTest : public ::testing::Test {
protected:
    // One side's full set of textures. `islands` is just bound to the extension material: the
    // tests draw nothing into it and Compare leaves it out. `small` receives the reduced mask.
    struct Surface {
        eng::TargetPtr mask = Target(kSize), support = Target(kSize), extend = Target(kSize),
                       islands = Target(kSize), small = Target(kSmall);
    };

    // Brushes are rebuilt for every test, so a test may overwrite their texels without touching
    // the next one.
    void SetUp() override {
        for (int s = 0; s < 3; ++s)
            brushes[s] = Brush(s);
    }

    // The material properties of one draw, as the paint manager sets them.
    void SetStamp(eng::Material& m, const StampSpec& s, float k, const Surface& surface) const {
        // Run once for each side with the same stamp, so the two materials differ in nothing but
        // the support texture bound at the end. The brushes are shared between the sides.
        const PaintPropertyIds& id = PaintPropIds();
        m.SetFloat(id.prepareUv, 0.0f);
        m.SetVector(id.position, glm::vec4(s.pos, 0.0f));
        m.SetColor(id.color, s.color);
        m.SetTexture(id.brush, s.brush ? brushes[s.shape] : nullptr);
        m.SetFloat(id.angle, s.angle);
        m.SetFloat(id.strength, s.strength);
        // Rectangle and fan go through the same graph type; what tells them apart is the brush and
        // the sizes.
        m.SetInt(id.graphType, s.shape == 0 ? 0 : 1);
        m.SetFloat(id.radius, k * s.radius);
        m.SetFloat(id.hardness, s.hardness);
        m.SetFloat(id.width, k * s.width);
        m.SetFloat(id.length, k * s.length);
        m.SetFloat(id.lengthRatio, s.ratio);
        // The draw is given the support, not the mask it writes. Draw therefore has to copy mask
        // to support before the next stamp, or that stamp would start from outdated paint.
        m.SetTexture(id.mainTex, surface.support);
    }

    // One draw with its copy and extension, on both sides.
    void Draw(const StampSpec& s, float k, float offset) {
        // Takes one stamp through both paths in the same order: paint the mask, copy it to the
        // support, extend it. `k` is the share of full size, `offset` the reach of the extension.
        SetStamp(paint, s, k, device_);
        SetStamp(refPaint, s, k, scalar_);
        extendMat.SetFloat(PaintPropIds().offsetUv, offset);
        extendMat.SetTexture(PaintPropIds().uvIslands, device_.islands);
        eng::DrawList list("replay");
        list.SetTarget(device_.mask);
        // The material is a fixture member, so the pointer gets a deleter that does nothing; an
        // ordinary shared_ptr would try to free it. The list is gone when Draw returns, well
        // before the fixture.
        list.DrawMesh(mesh, glm::mat4(1.0f), std::shared_ptr<eng::Material>(&paint, [](auto*) {}));
        list.SetTarget(device_.support);
        list.Blit(device_.mask, device_.support, nullptr, true);
        list.SetTarget(device_.extend);
        list.Blit(device_.mask, device_.extend,
                  std::shared_ptr<eng::Material>(&extendMat, [](auto*) {}));
        // Recording is finished at this point; the scalar side below does the same three steps by
        // direct calls.
        device.Execute(list);
        // The texel counts add up over the test, to be held against the device's own total at the
        // end.
        scalarSpanned += Ref::DrawStamp(*scalar_.mask, *mesh, glm::mat4(1.0f), refPaint);
        Ref::Copy(*scalar_.mask, *scalar_.support, true);
        Ref::Extend(*scalar_.mask, *scalar_.extend, offset);
    }

    // The texel-for-texel comparison of the three textures, then their hashes.
    std::vector<std::uint64_t> Compare(const std::string& where) {
        // Pointers to members let one loop pick the same texture from both sides. The order mask,
        // support, extension is also the order of the recorded hashes.
        const std::pair<const char*, eng::TargetPtr Surface::*> textures[] = {
            {"mask", &Surface::mask}, {"support", &Surface::support}, {"extend", &Surface::extend}};
        std::vector<std::uint64_t> hashes;
        for (const auto& [name, member] : textures) {
            const std::string diff = FirstDifference(*(device_.*member), *(scalar_.*member));
            // An expectation rather than an assertion, so the other textures are still compared
            // and three hashes always come back.
            EXPECT_EQ(diff, "") << where << ", " << name;
            // The device's texture is hashed. Equal sides give equal hashes, so the recorded value
            // speaks for both.
            hashes.push_back(Hash(*(device_.*member)));
        }
        return hashes;
    }

    // The share measurement's compute path on both sides: the reduction and the count.
    void CompareMeasurement(const std::string& where) {
        // Each side reduces its own mask before counting, so an error in the reduction is reported
        // apart from one in the count.
        device.Blit(*device_.mask, *device_.small);
        Ref::Reduce(*scalar_.mask, *scalar_.small);
        EXPECT_EQ(FirstDifference(*device_.small, *scalar_.small), "") << where << ", reduced";
        // Colours, threshold and black skipping have to agree with what MeasureOnDevice sets,
        // otherwise the two counts answer different questions.
        const Ref::Counts want = Ref::Count(*scalar_.small, kCamp1, kCamp2, 0.293f, true);
        EXPECT_EQ(MeasureOnDevice(), want) << where;
    }

    // Counts on the device's reduced image, so the mask must have been reduced into it first.
    // Program and buffer are made anew on each call, which keeps one frame's counts out of the
    // next.
    Ref::Counts MeasureOnDevice() {
        eng::ProgramPtr counter = MakeColorCounterProgram();
        const int k = counter->FindKernel("CSMain");
        // Two elements of four bytes, read back below as one unsigned counter per camp.
        auto buffer = std::make_shared<eng::DeviceBuffer>(2, 4);
        counter->SetTexture(k, eng::PropertyId("_MainTex"), device_.small);
        counter->SetInt(k, eng::PropertyId("_Width"), kSmall);
        counter->SetInt(k, eng::PropertyId("_Height"), kSmall);
        counter->SetFloat(k, eng::PropertyId("_ColorThreshold"), 0.293f);
        counter->SetInt(k, eng::PropertyId("_SkipBlackPixel"), 1);
        counter->SetVector(k, eng::PropertyId("_CampAColor"), {kCamp1.r, kCamp1.g, kCamp1.b, 0.0f});
        counter->SetVector(k, eng::PropertyId("_CampBColor"), {kCamp2.r, kCamp2.g, kCamp2.b, 0.0f});
        counter->SetBuffer(k, eng::PropertyId("_CountBuffer"), buffer);
        counter->Dispatch(k, 8, 8, 1);
        return {buffer->As<std::uint32_t>()[0], buffer->As<std::uint32_t>()[1]};
    }

    // Empties the three compared textures on both sides by writing their bytes directly. `small`
    // is left alone, since CompareMeasurement refills it before reading.
    void ClearBoth() {
        for (Surface* side : {&device_, &scalar_})
            for (auto member : {&Surface::mask, &Surface::support, &Surface::extend}) {
                std::memset((side->*member)->Bytes(), 0, kSize * kSize * 4);
                (side->*member)->TakeDirtyRect();
            }
    }

    // Both sides start from the same paint.
    void CopyScalarToDevice() {
        // Needed whenever paint was laid on the scalar side alone: without it the first comparison
        // would report the old difference, not one made by the stamp under test.
        for (auto member : {&Surface::mask, &Surface::support, &Surface::extend}) {
            std::memcpy((device_.*member)->Bytes(), (scalar_.*member)->Bytes(), kSize * kSize * 4);
            (device_.*member)->TakeDirtyRect();
            (scalar_.*member)->TakeDirtyRect();
        }
    }

    std::shared_ptr<eng::Mesh> mesh = SeamFloor();
    eng::TargetPtr brushes[3];
    // One device serves the whole test, so its statistics, and whatever it keeps between draws,
    // span every stamp.
    eng::PaintDevice device;
    Surface device_, scalar_;
    // Two paint materials, because each must hold its own side's support. The extension needs just
    // one, as the scalar path takes the reach as an argument.
    eng::Material paint{std::make_shared<TexturePaintShader>()};
    eng::Material refPaint{std::make_shared<TexturePaintShader>()};
    eng::Material extendMat{std::make_shared<ExtendIslandsShader>()};
    // Sum of what the scalar stamps made by Draw report; stamps drawn outside Draw are not in it.
    std::uint64_t scalarSpanned = 0;
};

// Writes hashes as source text that can replace a recorded table. `perLine` must not be zero.
std::string HashTable(const std::vector<std::uint64_t>& hashes, int perLine) {
    std::string text = "\n";
    for (std::size_t k = 0; k < hashes.size(); ++k) {
        char word[32];
        // Always sixteen digits with leading zeros: 22 characters and the terminator, within the
        // 32 of the buffer.
        std::snprintf(word, sizeof word, "0x%016" PRIx64 "ull,", hashes[k]);
        text += word;
        text += (k + 1) % static_cast<std::size_t>(perLine) == 0 ? "\n" : " ";
    }
    return text;
}

// A growing stamp: `subSteps` draws on successive frames from `frame` on.
struct Replayed {
    // First frame of the stamp; its last is frame + subSteps - 1.
    int frame;
    int subSteps;
    StampSpec stamp;
};

std::vector<Replayed> ReplayScript() {
    std::vector<Replayed> script = {
        // Placed by hand: the seam, the texture's edges, overlaps, both colours and a third.
        {0, 1, {0, {0.1f, 0, 0.3f}, 0, 2.6f, 0, 0, 1, 1, 1, kCamp1, true}},
        {0, 5, {0, {-11.7f, 0, 7.6f}, 0, 3.0f, 0, 0, 1, 1, 1, kCamp2, true}},
        {1, 3, {1, {-0.8f, 0, -3.0f}, 90, 0, 4.0f, 1.5f, 1, 1, 1, kCamp2, true}},
        {1, 4, {2, {0.5f, 0, 2.0f}, 250, 0, 6.0f, 3.0f, 1, 1, 1, kCamp1, true}},
        {2, 1, {0, {11.8f, 0, -7.9f}, 0, 1.2f, 0, 0, 1, 1, 1, kCamp1, true}},
        {2, 5, {1, {-6.0f, 0, -7.7f}, 180, 0, 4.0f, 1.5f, 0.6f, 1, 1, kCamp1, true}},
        {3, 1, {0, {-3.3f, 0, 1.1f}, 0, 1.9f, 0, 0, 1, 0.3f, 0.8f, kOther, true}},
        {3, 3, {2, {11.5f, 0, 7.5f}, 315, 0, 3.0f, 1.8f, 1, 0.5f, 1.5f, kCamp2, true}},
        {4, 1, {1, {-0.2f, 0, 0.0f}, 33.3f, 0, 5.0f, 2.2f, 1, 1, 1, kCamp2, false}},
        {4, 5, {0, {0.0f, 0, 0.0f}, 0, 3.0f, 0, 0, 1, 1, 1, kCamp1, false}},
    };
    // Then a splash match's mix, from a fixed seed.
    std::mt19937 rng(7177);
    // Only the generator's raw sequence is fixed by the standard, not the results of its
    // distributions, so the mapping is done by hand. The top 24 bits fit a float exactly and give
    // a fraction from 0 to just under 1: 8388608 is 0.5, which between -12.5 and 12.5 yields 0.
    auto uniform = [&rng](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(rng() >> 8) / 16777216.0f;
    };
    const int steps[4] = {1, 3, 4, 5};
    for (int n = 0; n < 36; ++n) {
        StampSpec s{};
        // Every value below takes the next number from the generator. Adding, dropping or
        // reordering one changes all later stamps and with them the recorded hashes.
        s.shape = static_cast<int>(rng() % 3);
        // Braces evaluate from left to right, so x is drawn before z on every compiler. The range
        // goes half a metre past the floor, so some stamps hang over its edge.
        s.pos = {uniform(-12.5f, 12.5f), 0, uniform(-8.5f, 8.5f)};
        s.angle = uniform(0, 360);
        s.radius = uniform(0.3f, 3.2f);
        s.length = uniform(1.0f, 6.0f);
        s.width = uniform(0.5f, 3.0f);
        s.ratio = rng() % 4 == 0 ? 0.6f : 1.0f;
        s.hardness = rng() % 3 == 0 ? 0.3f : 1.0f;
        // Full strength is listed twice, giving it half of the stamps.
        const float strengths[4] = {1.0f, 1.0f, 0.7f, 1.5f};
        s.strength = strengths[rng() % 4];
        s.color = rng() % 2 == 0 ? kCamp1 : kCamp2;
        s.brush = rng() % 8 != 0;
        // Two new stamps a frame, after the hand-placed ones of frames 0 to 4: n = 0 and 1 start
        // on frame 5, n = 35 on frame 22.
        script.push_back({5 + n / 2, steps[rng() % 4], s});
    }
    return script;
}

// Hashes of mask, support and extension after every frame of the replay.
const std::uint64_t kReplayHashes[] = {
    0x8ac9c9f4cc268898ull, 0x8ac9c9f4cc268898ull, 0x319030b910e3c651ull, 0x0a61ab7044f36845ull,
    0x0a61ab7044f36845ull, 0x21035ffb7036e593ull, 0xc19098004f70ffd9ull, 0xc19098004f70ffd9ull,
    0xa5a39195d094342aull, 0x4cd826adc2a82cedull, 0x4cd826adc2a82cedull, 0xd33c9e982122915eull,
    0x5e753a674baafcadull, 0x5e753a674baafcadull, 0x1dd91fca232978c8ull, 0xa57e9d10b59d34d1ull,
    0xa57e9d10b59d34d1ull, 0x8483a61eadeabbaeull, 0xbcc54dff55340e9bull, 0xbcc54dff55340e9bull,
    0xf46c3dcacc068f73ull, 0xa62b28cd62ca33adull, 0xa62b28cd62ca33adull, 0x7756a20a0ff86015ull,
    0x9d7e5587d9670688ull, 0x9d7e5587d9670688ull, 0x9bbe4559892d2a0full, 0x0ee1669ddc31b899ull,
    0x0ee1669ddc31b899ull, 0xf748148314d73f23ull, 0x20ea0ba1fedcfe8dull, 0x20ea0ba1fedcfe8dull,
    0x03fb18294a746f22ull, 0xc5fbf003fdd9dfabull, 0xc5fbf003fdd9dfabull, 0xe73fdf7a4ec0233cull,
    0xf17cd8f530b96e90ull, 0xf17cd8f530b96e90ull, 0xe4698f86b144305dull, 0xf36aed6d0f80e322ull,
    0xf36aed6d0f80e322ull, 0xd6f905c3110b3ba1ull, 0xc79cb4f2d435706cull, 0xc79cb4f2d435706cull,
    0xc7d522d4dd158307ull, 0xfbc46c010e7b1cc3ull, 0xfbc46c010e7b1cc3ull, 0x346322a24348011eull,
    0x4225423686ccb161ull, 0x4225423686ccb161ull, 0x2af5fee3c1538e6full, 0xfde05636073874deull,
    0xfde05636073874deull, 0x7fb60fa1f2f1e379ull, 0x1ddc776b80f2072aull, 0x1ddc776b80f2072aull,
    0x91641aebc0bfd8d0ull, 0x305ca452ac25bdaaull, 0x305ca452ac25bdaaull, 0x2a289cc0be914e36ull,
    0x36d587e5af0d0695ull, 0x36d587e5af0d0695ull, 0x5f61c18787bc1fa5ull, 0xa6828131c1a732d1ull,
    0xa6828131c1a732d1ull, 0xb0f76a2881278a43ull, 0xbb4c754b3ecbff44ull, 0xbb4c754b3ecbff44ull,
    0x8790ceef8f8c49efull, 0xdd9c8cd2fded0370ull, 0xdd9c8cd2fded0370ull, 0xc12e24da76a542a8ull,
    0x3e359783cd9027d0ull, 0x3e359783cd9027d0ull, 0x8b571dbedaa89f03ull,
};

// Plays the script frame by frame on both sides. Stamps overlap, so their order within a frame is
// part of the result. The table holds 75 hashes, three for each of the frames 0 to 24; mask and
// support repeat each other because one is a copy of the other.
TEST_F(PaintReplayTest, AReplayOfGrowingStampsMatchesTheScalarPathAfterEveryFrame) {
    const std::vector<Replayed> script = ReplayScript();
    int lastFrame = 0;
    for (const Replayed& r : script)
        lastFrame = std::max(lastFrame, r.frame + r.subSteps - 1);
    std::vector<std::uint64_t> hashes;
    for (int frame = 0; frame <= lastFrame; ++frame) {
        for (const Replayed& r : script) {
            // Steps count from 1. A stamp from frame 1 with three steps is drawn on frames 1, 2
            // and 3 at 1/3, 2/3 and full size; frame 0 gives step 0 and frame 4 step 4, and both
            // are skipped.
            const int step = frame - r.frame + 1;
            if (step < 1 || step > r.subSteps)
                continue;
            const float k = static_cast<float>(step) / static_cast<float>(r.subSteps);
            Draw(r.stamp, k, 1.0f);
        }
        const std::string where = "frame " + std::to_string(frame);
        for (std::uint64_t h : Compare(where))
            hashes.push_back(h);
        CompareMeasurement(where);
        // Paint builds on earlier paint, so after one wrong frame the following ones would fail as
        // well. Stopping keeps the report at the first cause.
        if (HasFailure())
            return;
    }
    // The device must cover the same number of texels as the scalar path. It may visit fewer of
    // them, but not more.
    EXPECT_EQ(device.Stats().texelsSpanned, scalarSpanned);
    EXPECT_LE(device.Stats().texelsVisited, device.Stats().texelsSpanned);
    const std::vector<std::uint64_t> want(std::begin(kReplayHashes), std::end(kReplayHashes));
    // Catches what the comparison cannot: a change that moves both paths alike. Three hashes a
    // line puts one frame on each line of the printed table.
    EXPECT_EQ(hashes, want) << "recorded hashes moved; now:" << HashTable(hashes, 3);
}

// Hashes of mask, support and extension together, one per case of the single-stamp table.
const std::uint64_t kSingleHashes[] = {
    0x809a32f3d8db9fa1ull, 0xe9e0ab03e02e1f25ull, 0x3c1c13fca958e977ull, 0x4f1f6a5d366f474eull,
    0xdc864cc5177068f9ull, 0x0853b43ce76268cbull, 0xba54b6926f2fbe86ull, 0x2c8a7416d07617e0ull,
    0x9b2085b32a0a059eull, 0x927ef992773412a7ull, 0xed8fb44270a5f541ull, 0x246ca98136e80332ull,
    0xaec9e15ca0f6b52cull, 0x9db9480bca8cc64bull, 0x75ce399cb4a11eb1ull, 0x66e8f3ea24a5c835ull,
    0x02723c21f0c53747ull, 0xf78ba266e7751e47ull, 0xd94d5a14a4ca9ad0ull, 0x28431e97ca34d91aull,
    0xfe6a3e4b46436d7aull, 0xe3a694291d64f70eull, 0x827bbc112c7c85a7ull, 0x731aff928e3abe50ull,
    0x90a53585c352b299ull, 0xbcfaf7b0b84323dfull, 0x04b727db95bbfe8cull, 0xfc570f689a9a9bdeull,
    0xe94146b98ddea12cull, 0x65f452999608460aull, 0xeac596a0d5084e54ull, 0x15f290897bc473d4ull,
    0x91f646b1991691d6ull, 0xd35db36273f3a5bcull, 0xc03f9344626a0a56ull, 0x04d7ced9926f0290ull,
};

// One stamp of every kind, hard and soft, with and without a brush, in the middle of the west
// island, at the texture's corner and across the seam, over paint already there.
TEST_F(PaintReplayTest, EverySingleStampKindMatchesTheScalarPath) {
    // The paint already there, drawn once on the scalar side.
    const StampSpec background[] = {
        {0, {-6.0f, 0, 1.0f}, 0, 5.0f, 0, 0, 1, 0.2f, 0.6f, kCamp2, true},
        {0, {0.0f, 0, -2.0f}, 0, 4.0f, 0, 0, 1, 0.0f, 0.9f, kOther, true},
        {0, {-11.0f, 0, 7.0f}, 0, 2.5f, 0, 0, 1, 1, 1, kCamp1, false},
    };
    // Drawn without Draw, so neither total of spanned texels includes these stamps and the check
    // at the end still balances. The copy after each one lets the next build on it.
    for (const StampSpec& s : background) {
        SetStamp(refPaint, s, 1.0f, scalar_);
        Ref::DrawStamp(*scalar_.mask, *mesh, glm::mat4(1.0f), refPaint);
        Ref::Copy(*scalar_.mask, *scalar_.support, true);
        Ref::Extend(*scalar_.mask, *scalar_.extend, 1.0f);
    }
    // Keeps the background for all 36 cases. The const covers the pointers, not the texels behind
    // them.
    const Surface start;
    for (auto member : {&Surface::mask, &Surface::support, &Surface::extend})
        std::memcpy((start.*member)->Bytes(), (scalar_.*member)->Bytes(), kSize * kSize * 4);

    struct Place {
        const char* name;
        glm::vec3 pos;
    };
    const Place places[] = {
        {"inside", {-6.3f, 0, 1.37f}}, {"edge", {-11.6f, 0, 7.45f}}, {"seam", {0.21f, 0, -2.1f}}};
    std::vector<std::uint64_t> hashes;
    // The nesting fixes the order of the recorded hashes, brush fastest and kind slowest: a soft
    // fan at the edge without a brush is entry 24 + 4 + 2 + 1 = 31. Each line of four holds one
    // kind at one place.
    for (const char* kind : {"circle", "rectangle", "fan"})
        for (const Place& place : places)
            for (bool hard : {true, false})
                for (bool brush : {true, false}) {
                    // Every case starts from the same background, so its hash does not depend on
                    // the cases before it.
                    for (auto member : {&Surface::mask, &Surface::support, &Surface::extend})
                        std::memcpy((scalar_.*member)->Bytes(), (start.*member)->Bytes(),
                                    kSize * kSize * 4);
                    CopyScalarToDevice();
                    StampSpec s{};
                    // The first letter of the name selects the shape: c, r, and the fan for
                    // anything else.
                    s.shape = kind[0] == 'c' ? 0 : kind[0] == 'r' ? 1 : 2;
                    s.pos = place.pos;
                    s.angle = s.shape == 1 ? 37.0f : 201.0f;
                    s.radius = 1.7f;
                    s.length = s.shape == 1 ? 3.1f : 4.2f;
                    s.width = s.shape == 1 ? 1.3f : 2.6f;
                    s.ratio = s.shape == 2 ? 0.8f : 1.0f;
                    s.hardness = hard ? 1.0f : 0.4f;
                    s.strength = hard ? 1.0f : 0.85f;
                    s.color = kCamp2;
                    s.brush = brush;
                    Draw(s, 1.0f, 1.0f);
                    const std::string where = std::string(kind) + " " + place.name +
                                              (hard ? " hard" : " soft") +
                                              (brush ? " brush" : " no brush");
                    std::uint64_t h = 0;
                    // Three hashes become one per case, chained in the order Compare returns them.
                    for (std::uint64_t t : Compare(where))
                        h = Chain(h, t);
                    hashes.push_back(h);
                }
    EXPECT_EQ(device.Stats().texelsSpanned, scalarSpanned);
    const std::vector<std::uint64_t> want(std::begin(kSingleHashes), std::end(kSingleHashes));
    EXPECT_EQ(hashes, want) << "recorded hashes moved; now:" << HashTable(hashes, 4);
}

// No recorded hashes here: the two paths are compared only with each other, for reaches from none
// at all to one beyond the limit.
TEST_F(PaintReplayTest, TheIslandExtensionOfEveryReachMatchesTheScalarPath) {
    const StampSpec stamps[] = {
        {0, {-0.4f, 0, 0.6f}, 0, 2.2f, 0, 0, 1, 0.3f, 0.9f, kCamp2, true},
        {2, {-11.2f, 0, -7.3f}, 160, 0, 3.5f, 2.0f, 1, 1, 1, kCamp1, true},
        {1, {-0.9f, 0, -0.2f}, 75, 0, 4.0f, 1.0f, 1, 1, 1, kCamp1, true},
    };
    // A surface keeps one reach: each starts from clear textures.
    for (float offset : {0.0f, 0.4f, 1.0f, 2.5f, 6.0f}) {
        // Without this, the extension left by one reach would still lie in the textures of the
        // next.
        ClearBoth();
        for (const StampSpec& s : stamps)
            Draw(s, 1.0f, offset);
        Compare("reach " + std::to_string(offset));
    }
    // Past 64 texels the reach stops growing: a speck of paint shows how far it goes.
    ClearBoth();
    // The east island has 38.4 texels a metre in u and 57.6 in v, so a radius of 0.03 m is between
    // one and two texels. Nearly everything seen around it is then the extension's work.
    Draw({0, {5.0f, 0, 3.0f}, 0, 0.03f, 0, 0, 1, 1, 1, kCamp1, false}, 1.0f, 100.0f);
    Compare("reach 100");
}

// The brush's bytes are rewritten in place, with the same texture object bound before and after. A
// device still working from what it read for the first draw would differ from the scalar path
// here.
TEST_F(PaintReplayTest, ABrushChangedBetweenDrawsPaintsAsItIsNow) {
    const StampSpec stamp{0, {-6.0f, 0, 0.5f}, 30, 2.0f, 0, 0, 1, 1, 1, kCamp1, true};
    Draw(stamp, 1.0f, 1.0f);
    Compare("first draw");
    // A hole through the middle of the brush, written after the kernel has seen it.
    for (int j = 40; j < 88; ++j)
        for (int i = 40; i < 88; ++i)
            brushes[0]->Bytes()[(static_cast<std::size_t>(j) * 128 + i) * 4 + 3] = 0;
    // Same place and size but the other camp's colour, so the hole shows as first-draw paint left
    // standing.
    const StampSpec again{0, {-6.0f, 0, 0.5f}, 30, 2.0f, 0, 0, 1, 1, 1, kCamp2, true};
    Draw(again, 1.0f, 1.0f);
    Compare("after the brush changed");
}

// Brushes that hold one alpha throughout (the stroke's brush is full): every shape, hard, at
// full and lower strength, in the middle, at the texture's edge and across the seam, over paint
// already there; then the same brushes emptied, which paint nothing.
TEST_F(PaintReplayTest, BrushesOfOneAlphaThroughoutMatchTheScalarPath) {
    // Fills all three brushes with white of one alpha. It writes through the shared textures, so
    // both sides see the change at once.
    auto setAlpha = [this](std::uint8_t alpha) {
        for (const eng::TargetPtr& b : brushes)
            for (int t = 0; t < 128 * 128; ++t) {
                const std::uint8_t rgba[4] = {255, 255, 255, alpha};
                std::memcpy(b->Bytes() + static_cast<std::size_t>(t) * 4, rgba, 4);
            }
    };
    setAlpha(255);
    Draw({0, {-6.0f, 0, 1.0f}, 0, 5.0f, 0, 0, 1, 0.3f, 0.8f, kCamp2, true}, 1.0f, 1.0f);
    Compare("paint under");
    const glm::vec3 places[] = {{-6.3f, 0, 1.37f}, {-11.6f, 0, 7.45f}, {0.21f, 0, -2.1f}};
    // Full brushes come first and empty ones last, with no clearing in between, so the empty ones
    // meet plenty of paint they must leave unchanged. That makes 18 cases for each alpha.
    for (std::uint8_t alpha : {255, 0})
        for (int shape = 0; shape < 3; ++shape)
            for (const glm::vec3& pos : places)
                for (float strength : {1.0f, 0.7f}) {
                    if (alpha == 0)
                        setAlpha(0);
                    // Angles of 23, 84 and 145 for the three shapes keep their sides off the axes
                    // of the floor.
                    const StampSpec s{shape,
                                      pos,
                                      23.0f + 61.0f * static_cast<float>(shape),
                                      1.7f,
                                      shape == 1 ? 3.1f : 4.2f,
                                      shape == 1 ? 1.3f : 2.6f,
                                      shape == 2 ? 0.8f : 1.0f,
                                      1.0f,
                                      strength,
                                      kCamp1,
                                      true};
                    Draw(s, 1.0f, 1.0f);
                    // to_string takes the byte as an int, so the label reads 255 and not a
                    // character.
                    Compare("alpha " + std::to_string(alpha) + " shape " + std::to_string(shape) +
                            " at " + std::to_string(pos.x) + " strength " +
                            std::to_string(strength));
                }
}

// Hashes of the splash floor's mask, support and extension after the whole load.
constexpr std::uint64_t kLoadHashes[3] = {0x2d189a0247445a79ull, 0x2d189a0247445a79ull,
                                          0x2c899bbf2f67fbb2ull};

// Runs the whole load with its default options apart from the callback, and pins the amount of
// work as well as the picture: a change that paints the same texels with more draws fails too.
TEST(PaintLoadTest, ASplashMatchsPaintKeepsItsDrawsSharesAndTextures) {
    PaintLoad::Options opt;
    std::vector<std::uint64_t> hashes;
    // The load hands over its floor here, which is how the test reaches the textures; the order is
    // again mask, support, extension.
    opt.atEnd = [&hashes](const Paintable& floor) {
        for (const eng::TargetPtr& t : {floor.GetMask(), floor.GetSupport(), floor.GetExtend()})
            hashes.push_back(Hash(*t));
    };
    const PaintLoad::Figures f = PaintLoad::Run(opt);
    EXPECT_EQ(f.stamps, 3768);
    EXPECT_EQ(f.device.draws, 18717u);
    EXPECT_EQ(f.device.texelsSpanned, 178357088u);
    EXPECT_EQ(f.measurements, 49);
    // The last measurement: 6569 and 4715 of the 16384 texels of the reduced image.
    EXPECT_EQ(f.camp1, 6569.0f / 16384.0f);
    // Dividing by 16384, a power of two, is exact in a float, so comparing for equality is sound.
    // Together the two camps hold 11284 texels, leaving 5100 counted for neither.
    EXPECT_EQ(f.camp2, 4715.0f / 16384.0f);
    EXPECT_EQ(hashes, std::vector<std::uint64_t>(std::begin(kLoadHashes), std::end(kLoadHashes)))
        << HashTable(hashes, 3);
}

}  // namespace
}  // namespace Marrowfen::Quillory
