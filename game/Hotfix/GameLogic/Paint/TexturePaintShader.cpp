#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"

#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Marrowfen::Quillory {

namespace {

using Ids = PaintPropertyIds;

const Ids& PropIds() {
    return PaintPropIds();
}

// One stamp's inputs, read once per draw.
struct Stamp {
    float px, pz, sinA, cosA;
    bool circle;
    float radius, lengthP, halfWidth, width;
    float hardness, strength;
    bool valid;
};

Stamp ReadStamp(const eng::Material& m) {
    const Ids& id = PropIds();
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

// Bilinear sample of a brush's alpha (0..1), clamped at the edges; 1 with no brush.
float BrushAlpha(const eng::RenderTarget* brush, float u, float v) {
    if (!brush || !brush->IsCreated() || brush->Format() != eng::TargetFormat::Rgba8)
        return 1.0f;
    const int w = brush->Width(), h = brush->Height();
    const float x = std::clamp(u, 0.0f, 1.0f) * w - 0.5f;
    const float y = std::clamp(v, 0.0f, 1.0f) * h - 0.5f;
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const float fx = x - fx0, fy = y - fy0;
    const int x0 = std::clamp(static_cast<int>(fx0), 0, w - 1);
    const int y0 = std::clamp(static_cast<int>(fy0), 0, h - 1);
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const std::uint8_t* b = brush->Bytes();
    auto at = [&](int i, int j) {
        return static_cast<float>(b[(static_cast<std::size_t>(j) * w + i) * 4 + 3]);
    };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bot = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return (top + (bot - top) * fy) / 255.0f;
}

}  // namespace

TexturePaintShader::TexturePaintShader() : eng::FragmentShader("TexturePaint") {}

bool TexturePaintShader::WorldBox(const eng::Material& m, eng::WorldBoxXZ& box) const {
    const Stamp s = ReadStamp(m);
    if (!s.valid) {
        // Nothing can change: an empty box far from everything.
        box = {1e30f, 1e30f, -1e30f, -1e30f};
        return true;
    }
    if (s.circle) {
        box = {s.px - s.radius, s.pz - s.radius, s.px + s.radius, s.pz + s.radius};
        return true;
    }
    // Corners of the turned rectangle: offset = (s cos a + f sin a, f cos a - s sin a).
    box = {1e30f, 1e30f, -1e30f, -1e30f};
    for (float f : {0.0f, s.lengthP}) {
        for (float side : {-s.halfWidth, s.halfWidth}) {
            const float x = s.px + side * s.cosA + f * s.sinA;
            const float z = s.pz + f * s.cosA - side * s.sinA;
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minZ = std::min(box.minZ, z);
            box.maxZ = std::max(box.maxZ, z);
        }
    }
    return true;
}

void TexturePaintShader::Shade(const eng::Material& m, eng::RenderTarget& target,
                               const std::vector<eng::PaintSpan>& spans) const {
    const Stamp s = ReadStamp(m);
    if (!s.valid || target.Format() != eng::TargetFormat::Rgba8)
        return;
    const Ids& id = PropIds();
    const eng::TargetPtr support = m.GetTexture(id.mainTex);
    const bool haveSupport =
        support && support->IsCreated() && support->Width() == target.Width() &&
        support->Height() == target.Height() && support->Format() == eng::TargetFormat::Rgba8;
    const eng::TargetPtr brush = m.GetTexture(id.brush);
    const eng::Color c = m.GetColor(id.color);
    const float col[4] = {
        static_cast<float>(eng::ToByte(c.r)), static_cast<float>(eng::ToByte(c.g)),
        static_cast<float>(eng::ToByte(c.b)), static_cast<float>(eng::ToByte(c.a))};
    const bool hard = s.hardness >= 1.0f;
    const float softSpan = hard ? 1.0f : 1.0f - s.hardness;
    const int w = target.Width();
    std::uint8_t* out = target.Bytes();
    const std::uint8_t* in = haveSupport ? support->Bytes() : out;
    eng::TexelRect changed{};
    for (const auto& span : spans) {
        int first = span.i1, last = span.i0 - 1;
        for (int i = span.i0; i < span.i1; ++i) {
            const float fi = static_cast<float>(i);
            const float dx = span.base.x + span.step.x * fi - s.px;
            const float dz = span.base.z + span.step.z * fi - s.pz;
            const float f = dx * s.sinA + dz * s.cosA;
            const float side = dx * s.cosA - dz * s.sinA;
            float q, bu, bv;
            if (s.circle) {
                q = std::sqrt(dx * dx + dz * dz) / s.radius;
                if (q > 1.0f)
                    continue;
                bu = 0.5f + side / (2.0f * s.radius);
                bv = 0.5f + f / (2.0f * s.radius);
            } else {
                if (f < 0.0f || f > s.lengthP || std::abs(side) > s.halfWidth)
                    continue;
                bu = 0.5f + side / s.width;
                bv = f / s.lengthP;
                q = std::max(std::abs(side) / s.halfWidth, std::abs(2.0f * f / s.lengthP - 1.0f));
            }
            const float beta = BrushAlpha(brush.get(), bu, bv);
            const float e = hard ? 1.0f : std::clamp((1.0f - q) / softSpan, 0.0f, 1.0f);
            const float cover = std::clamp(beta * e * s.strength, 0.0f, 1.0f);
            if (!(cover > 0.0f))
                continue;
            const std::size_t o = (static_cast<std::size_t>(span.row) * w + i) * 4;
            for (int k = 0; k < 4; ++k) {
                const float x = in[o + k];
                const float v =
                    cover >= 1.0f ? col[k] : std::floor(x + (col[k] - x) * cover + 0.5f);
                out[o + k] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
            first = std::min(first, i);
            last = i;
        }
        if (last >= first)
            changed = changed.Union({first, span.row, last + 1, span.row + 1});
    }
    target.MarkDirty(changed);
}

}  // namespace Marrowfen::Quillory
