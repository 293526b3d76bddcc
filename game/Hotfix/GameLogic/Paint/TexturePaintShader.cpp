/*
 * Turns a material's stamp into the world box it can touch and into painted texels of a target.
 * Shade gathers stamp, brush and colour into one Draw, then walks the spans in list order.
 * Neighbouring spans that one solved model fits are handed to a RunPainter as a single run, and
 * the columns it reports as changed are marked dirty on the target.
 */
#include "Hotfix/GameLogic/Paint/TexturePaintShader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Hotfix/GameLogic/Paint/PaintPropertyIds.h"
#include "Hotfix/GameLogic/Paint/TexturePaintDraw.h"
#include "Hotfix/GameLogic/Paint/TexturePaintRun.h"

namespace Marrowfen::Quillory {

using namespace TexturePaint;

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
    // The rectangle starts at the stamp's position and reaches forward by lengthP, half its width
    // to either side. With the stamp at the origin, sinA 1, cosA 0, lengthP 4 and halfWidth 1, the
    // box becomes x 0 to 4 and z -1 to 1.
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

std::uint64_t TexturePaintShader::Shade(const eng::Material& m, eng::RenderTarget& target,
                                        const std::vector<eng::PaintSpan>& spans) const {
    Draw d;
    d.s = ReadStamp(m);
    const Stamp& s = d.s;
    if (!s.valid || target.Format() != eng::TargetFormat::Rgba8)
        return 0;
    const PaintPropertyIds& id = PaintPropIds();
    const eng::TargetPtr support = m.GetTexture(id.mainTex);
    // The previous paint is addressed with the target's row offsets, so it must match in size and
    // format; otherwise the target's own texels are blended in place.
    const bool haveSupport =
        support && support->IsCreated() && support->Width() == target.Width() &&
        support->Height() == target.Height() && support->Format() == eng::TargetFormat::Rgba8;
    const eng::TargetPtr brush = m.GetTexture(id.brush);
    if (brush && brush->IsCreated() && brush->Format() == eng::TargetFormat::Rgba8) {
        d.map = &maps_.For(brush);
        d.brush = std::as_const(*brush).Bytes();
        d.bw = brush->Width();
        d.bh = brush->Height();
        d.bwf = static_cast<float>(d.bw);
        d.bhf = static_cast<float>(d.bh);
    }
    const eng::Color c = m.GetColor(id.color);
    const std::uint8_t col[4] = {eng::ToByte(c.r), eng::ToByte(c.g), eng::ToByte(c.b),
                                 eng::ToByte(c.a)};
    std::memcpy(&d.colour, col, 4);
    for (int k = 0; k < 4; ++k)
        d.colf[k] = static_cast<float>(col[k]);
    d.hard = s.hardness >= 1.0f;
    // A hard stamp gets 1 here, since 1 - hardness would be zero or less.
    d.softSpan = d.hard ? 1.0f : 1.0f - s.hardness;
    d.twoR = 2.0f * s.radius;
    if (s.circle)
        d.reach2 = CircleReachSquared(s.radius);

    const int w = target.Width();
    std::uint8_t* out = target.Bytes();
    const std::uint8_t* in = haveSupport ? support->Bytes() : out;
    std::uint64_t visited = 0;
    RowModel model;
    int modelRow = -1;
    std::vector<const eng::PaintSpan*> run;
    for (std::size_t k = 0; k < spans.size();) {
        const eng::PaintSpan& head = spans[k];
        const Line line = LineOf(d, head, w);
        // A solved model outlives its run: after a gap in the same row it is reused if it still
        // fits, while a new row forces a fresh solve.
        if (head.row != modelRow || !model.Fits(line, head.i0, head.i1)) {
            model.line = line;
            model.Solve(d);
            modelRow = head.row;
        }
        // The spans that follow on back to back under the same model paint as one run.
        run.assign(1, &head);
        // Leaves k at the first span not taken, which heads the next run. Spans [0, 10), [10, 25)
        // and [30, 40) of one row give two runs at least, as the gap at 25 ends the first.
        for (++k; k < spans.size(); ++k) {
            const eng::PaintSpan& next = spans[k];
            if (next.row != head.row || next.i0 != run.back()->i1 ||
                !model.Fits(LineOf(d, next, w), next.i0, next.i1))
                break;
            run.push_back(&next);
        }
        RunPainter painter(d, model, out + static_cast<std::size_t>(head.row) * w * 4,
                           in + static_cast<std::size_t>(head.row) * w * 4, run);
        if (head.row + 1 < target.Height())
            painter.Ahead(out + static_cast<std::size_t>(head.row + 1) * w * 4,
                          in + static_cast<std::size_t>(head.row + 1) * w * 4);
        visited += painter.Paint();
        // A run that changed nothing leaves last below first. The end passed on is exclusive:
        // changed columns 12 to 19 go out as 12 and 20.
        if (painter.last >= painter.first)
            target.MarkDirtyRow(head.row, painter.first, painter.last + 1);
    }
    return visited;
}

}  // namespace Marrowfen::Quillory
