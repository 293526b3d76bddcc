#include "Hotfix/GameLogic/Paint/ExtendIslandsShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Marrowfen::Quillory {

ExtendIslandsShader::ExtendIslandsShader() : eng::FragmentShader("ExtendIslands") {}

void ExtendIslandsShader::Shade(const eng::Material& m, eng::RenderTarget& target,
                                const std::vector<eng::PaintSpan>& /*spans*/) const {
    static const int mainTex = eng::PropertyId("_MainTex");
    static const int offsetUv = eng::PropertyId("_OffsetUV");
    const eng::TargetPtr src = m.GetTexture(mainTex);
    if (!src || !src->IsCreated() || !target.IsCreated() || src->Width() != target.Width() ||
        src->Height() != target.Height() || src->Format() != eng::TargetFormat::Rgba8 ||
        target.Format() != eng::TargetFormat::Rgba8)
        return;
    const std::optional<eng::TexelRect> dirty = src->TakeDirtyRect();
    if (!dirty || dirty->Empty())
        return;
    const float off = m.GetFloat(offsetUv, 0.0f);
    const int n =
        std::isfinite(off) && off > 0.0f ? static_cast<int>(std::min(std::ceil(off), 64.0f)) : 0;
    const int w = target.Width(), h = target.Height();
    const eng::TexelRect area =
        eng::TexelRect{dirty->x0 - n, dirty->y0 - n, dirty->x1 + n, dirty->y1 + n}.Intersect(
            {0, 0, w, h});
    const std::uint8_t* s = src->Bytes();
    std::uint8_t* d = target.Bytes();
    for (int j = area.y0; j < area.y1; ++j) {
        for (int i = area.x0; i < area.x1; ++i) {
            const std::size_t at = (static_cast<std::size_t>(j) * w + i) * 4;
            if (s[at + 3] > 0 || n == 0) {
                std::memcpy(d + at, s + at, 4);
                continue;
            }
            int best = 0;
            std::size_t bestAt = 0;
            for (int y = std::max(0, j - n); y <= std::min(h - 1, j + n); ++y)
                for (int x = std::max(0, i - n); x <= std::min(w - 1, i + n); ++x) {
                    const std::size_t k = (static_cast<std::size_t>(y) * w + x) * 4;
                    if (s[k + 3] > best) {
                        best = s[k + 3];
                        bestAt = k;
                    }
                }
            if (best > 0)
                std::memcpy(d + at, s + bestAt, 4);
            else
                std::memset(d + at, 0, 4);
        }
    }
    target.MarkDirty(area);
}

}  // namespace Marrowfen::Quillory
