#include "engine/ui/draw_list.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace eng::ui {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The sprite's part of its texture, as UV.
Rect SpriteUv(const Sprite* sprite) {
    if (sprite == nullptr || !sprite->texture || sprite->texture->Width() <= 0 ||
        sprite->texture->Height() <= 0 || sprite->rect.width <= 0.f)
        return {0.f, 0.f, 1.f, 1.f};
    const float w = static_cast<float>(sprite->texture->Width());
    const float h = static_cast<float>(sprite->texture->Height());
    return {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w,
            sprite->rect.height / h};
}

void Quad(std::vector<LocalVertex>& out, Rect r, Rect uv) {
    const LocalVertex a{{r.XMin(), r.YMin()}, {uv.XMin(), uv.YMin()}};
    const LocalVertex b{{r.XMax(), r.YMin()}, {uv.XMax(), uv.YMin()}};
    const LocalVertex c{{r.XMax(), r.YMax()}, {uv.XMax(), uv.YMax()}};
    const LocalVertex d{{r.XMin(), r.YMax()}, {uv.XMin(), uv.YMax()}};
    out.insert(out.end(), {a, b, c, a, c, d});
}

LocalVertex Map(glm::vec2 unit, const Rect& r, const Rect& uv) {
    return {r.Min() + unit * r.Size(), uv.Min() + unit * uv.Size()};
}

// From `p` (inside the unit square or on its edge) along `d` to the square's edge.
glm::vec2 ToEdge(glm::vec2 p, glm::vec2 d) {
    float s = 1e30f;
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] > 1e-7f)
            s = std::min(s, (1.f - p[axis]) / d[axis]);
        else if (d[axis] < -1e-7f)
            s = std::min(s, -p[axis] / d[axis]);
    }
    return glm::clamp(p + s * d, glm::vec2(0.f), glm::vec2(1.f));
}

glm::vec2 Direction(float angle) {
    return {std::cos(angle), std::sin(angle)};
}

// A fan from `pivot` cut at `sweep` radians from the start angle, turning clockwise or not,
// in the unit square.
void Fan(std::vector<LocalVertex>& out, glm::vec2 pivot, float start, float sweep, bool clockwise,
         const Rect& r, const Rect& uv) {
    if (sweep <= 0.f)
        return;
    const float sign = clockwise ? -1.f : 1.f;
    struct Point {
        float t;
        glm::vec2 p;
    };
    std::vector<Point> rim{{0.f, ToEdge(pivot, Direction(start))}};
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)}) {
        const glm::vec2 d = corner - pivot;
        if (glm::length(d) < 1e-6f)
            continue;
        float t = sign * (std::atan2(d.y, d.x) - start);
        t = std::fmod(t, 2.f * kPi);
        if (t < 0.f)
            t += 2.f * kPi;
        if (t > 1e-5f && t < sweep - 1e-5f)
            rim.push_back({t, corner});
    }
    std::sort(rim.begin() + 1, rim.end(), [](const Point& a, const Point& b) { return a.t < b.t; });
    rim.push_back({sweep, ToEdge(pivot, Direction(start + sign * sweep))});
    const LocalVertex centre = Map(pivot, r, uv);
    for (std::size_t i = 0; i + 1 < rim.size(); ++i)
        out.insert(out.end(), {centre, Map(rim[i].p, r, uv), Map(rim[i + 1].p, r, uv)});
}

void Radial(std::vector<LocalVertex>& out, const Image& image, const Rect& r, const Rect& uv) {
    const float amount = image.FillAmount();
    const int origin = ((image.FillOrigin() % 4) + 4) % 4;
    const bool cw = image.FillClockwise();
    // Start directions turn so that the sweep covers the inside of the square.
    auto startFor = [cw](float inward, float half) { return inward + (cw ? half : -half); };
    switch (image.GetFillMethod()) {
        case Image::FillMethod::Radial360: {
            // Origins: bottom, right, top, left.
            const float starts[] = {-kPi / 2, 0.f, kPi / 2, kPi};
            Fan(out, {0.5f, 0.5f}, starts[origin], amount * 2.f * kPi, cw, r, uv);
            break;
        }
        case Image::FillMethod::Radial180: {
            // Pivots at the middle of the bottom, left, top and right edges.
            const glm::vec2 pivots[] = {{0.5f, 0.f}, {0.f, 0.5f}, {0.5f, 1.f}, {1.f, 0.5f}};
            const float inward[] = {kPi / 2, 0.f, -kPi / 2, kPi};
            Fan(out, pivots[origin], startFor(inward[origin], kPi / 2), amount * kPi, cw, r, uv);
            break;
        }
        default: {
            // Pivots at the bottom-left, top-left, top-right and bottom-right corners.
            const glm::vec2 pivots[] = {{0.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}};
            const float inward[] = {kPi / 4, -kPi / 4, -3 * kPi / 4, 3 * kPi / 4};
            Fan(out, pivots[origin], startFor(inward[origin], kPi / 4), amount * kPi / 2, cw, r,
                uv);
            break;
        }
    }
}

Rect Fitted(const Image& image, const Rect& r) {
    const Sprite* sprite = image.GetSprite().get();
    if (!image.PreserveAspect() || sprite == nullptr || sprite->rect.width <= 0.f ||
        sprite->rect.height <= 0.f || r.width <= 0.f || r.height <= 0.f)
        return r;
    const float aspect = sprite->rect.width / sprite->rect.height;
    glm::vec2 size = r.Size();
    if (size.x / size.y > aspect)
        size.x = size.y * aspect;
    else
        size.y = size.x / aspect;
    const glm::vec2 min = r.Center() - size * 0.5f;
    return {min.x, min.y, size.x, size.y};
}

// The screen rectangle of the masks enclosing `object`, up to its canvas.
bool MaskClip(const GameObject& object, const Camera* camera, Rect& clip) {
    bool clipped = false;
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        GameObject& node = t->GetObject();
        auto* mask = node.GetComponent<RectMask>();
        if (mask != nullptr && mask->Enabled()) {
            glm::vec2 lo(1e30f), hi(-1e30f);
            for (const glm::vec3& c : BoxOf(node).WorldCorners()) {
                const glm::vec2 s = WorldToScreenPoint(camera, c);
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            if (clipped) {
                lo = glm::max(lo, clip.Min());
                hi = glm::min(hi, clip.Max());
            }
            hi = glm::max(hi, lo);
            clip = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            clipped = true;
        }
        if (node.GetComponent<Canvas>() != nullptr &&
            (t->Parent() == nullptr || !t->Parent()->GetObject().GetComponent<Canvas>()))
            break;
    }
    return clipped;
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void AddItem(UiCanvasDraw& draw, Graphic& graphic, const std::map<const Graphic*, Color>& tints) {
    if (!graphic.IsActiveAndEnabled() || graphic.IsPendingDestroy())
        return;
    Color color = graphic.GetColor();
    if (auto it = tints.find(&graphic); it != tints.end())
        color = Times(color, it->second);
    color.a *= GroupAlpha(graphic.GetObject());
    if (color.a <= 0.f)
        return;
    UiDrawItem item;
    item.graphic = &graphic;
    item.localToWorld = graphic.GetTransform().LocalToWorldMatrix();
    item.clipped = MaskClip(graphic.GetObject(), draw.camera, item.clip);
    const Rect rect = graphic.Box().LocalRect();
    std::vector<LocalVertex> local;
    if (auto* label = dynamic_cast<Label*>(&graphic)) {
        item.glyphs = PlaceGlyphs(*label, rect);
        item.fontSize = label->FontSize();
        item.textColor = color;
    } else if (auto* image = dynamic_cast<Image*>(&graphic)) {
        local = ImageGeometry(*image, rect);
        if (image->GetSprite())
            item.texture = image->GetSprite()->texture;
    } else if (auto* raw = dynamic_cast<RawImage*>(&graphic)) {
        Quad(local, rect, raw->UvRect());
        item.texture = raw->GetTexture();
    } else {
        Quad(local, rect, {0.f, 0.f, 1.f, 1.f});
    }
    if (const auto& material = graphic.GetMaterial(); material && item.glyphs.empty()) {
        const glm::vec2 offset = material->MainTextureOffset();
        for (LocalVertex& v : local)
            v.uv += offset;
        item.repeat = true;
    }
    // Shadows and outlines: the same shape again beneath, in the effect colour.
    auto emit = [&](glm::vec2 offset, Color tint, UiDrawItem& into) {
        for (const LocalVertex& v : local) {
            const glm::vec4 world = into.localToWorld * glm::vec4(v.position + offset, 0.f, 1.f);
            into.vertices.push_back({glm::vec3(world), v.uv, tint});
        }
    };
    for (Shadow* shadow : graphic.GetObject().GetComponents<Shadow>()) {
        if (!shadow->Enabled())
            continue;
        Color effect = shadow->effectColor;
        effect.a *= color.a;
        std::vector<glm::vec2> offsets{shadow->effectDistance};
        if (dynamic_cast<Outline*>(shadow) != nullptr) {
            const glm::vec2 d = shadow->effectDistance;
            offsets = {{d.x, d.y}, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y},
                       {d.x, 0.f}, {-d.x, 0.f}, {0.f, d.y},  {0.f, -d.y}};
        }
        for (glm::vec2 offset : offsets) {
            UiDrawItem under = item;
            under.vertices.clear();
            emit(offset, effect, under);
            for (UiGlyph& g : under.glyphs)
                g.pen += offset;
            under.textColor = effect;
            draw.items.push_back(std::move(under));
        }
    }
    emit({0.f, 0.f}, color, item);
    draw.items.push_back(std::move(item));
}

UiCanvasDraw DrawOf(Canvas& canvas) {
    UiCanvasDraw draw;
    draw.canvas = &canvas;
    draw.world = canvas.GetRenderMode() == Canvas::RenderMode::World;
    draw.camera = draw.world ? (canvas.GetCamera() ? canvas.GetCamera() : Camera::Main())
                             : canvas.EventCamera();
    std::map<const Graphic*, Color> tints;
    for (Button* button : canvas.GetObject().GetComponentsInChildren<Button>(false))
        if (button->TargetGraphic() != nullptr && button->Enabled())
            tints[button->TargetGraphic()] = button->CurrentTint();
    for (Graphic* graphic : canvas.GetObject().GetComponentsInChildren<Graphic>(false))
        AddItem(draw, *graphic, tints);
    return draw;
}

bool IsRoot(const Canvas& c) {
    for (Transform* t = c.GetObject().GetTransform().Parent(); t; t = t->Parent())
        if (t->GetObject().GetComponent<Canvas>())
            return false;
    return true;
}

}  // namespace

std::vector<LocalVertex> ImageGeometry(const Image& image, const Rect& rect) {
    std::vector<LocalVertex> out;
    const Sprite* sprite = image.GetSprite().get();
    const Rect uv = SpriteUv(sprite);
    switch (image.GetKind()) {
        case Image::Kind::Simple:
            Quad(out, Fitted(image, rect), uv);
            break;
        case Image::Kind::Sliced: {
            const glm::vec4 border = sprite != nullptr ? sprite->border : glm::vec4(0.f);
            if (border == glm::vec4(0.f) || sprite == nullptr || !sprite->texture) {
                Quad(out, rect, uv);
                break;
            }
            float l = border.x, b = border.y, r = border.z, t = border.w;
            // A rectangle smaller than its borders shrinks them in proportion.
            if (l + r > rect.width && l + r > 0.f) {
                const float f = rect.width / (l + r);
                l *= f;
                r *= f;
            }
            if (b + t > rect.height && b + t > 0.f) {
                const float f = rect.height / (b + t);
                b *= f;
                t *= f;
            }
            const float tw = static_cast<float>(sprite->texture->Width());
            const float th = static_cast<float>(sprite->texture->Height());
            const float xs[] = {rect.XMin(), rect.XMin() + l, rect.XMax() - r, rect.XMax()};
            const float ys[] = {rect.YMin(), rect.YMin() + b, rect.YMax() - t, rect.YMax()};
            const float us[] = {uv.XMin(), uv.XMin() + border.x / tw, uv.XMax() - border.z / tw,
                                uv.XMax()};
            const float vs[] = {uv.YMin(), uv.YMin() + border.y / th, uv.YMax() - border.w / th,
                                uv.YMax()};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
                    if (cell.width <= 0.f || cell.height <= 0.f)
                        continue;
                    Quad(out, cell, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]});
                }
            break;
        }
        case Image::Kind::Filled: {
            const float a = image.FillAmount();
            if (a <= 0.f)
                break;
            const auto method = image.GetFillMethod();
            if (method == Image::FillMethod::Horizontal || method == Image::FillMethod::Vertical) {
                const int axis = method == Image::FillMethod::Horizontal ? 0 : 1;
                const bool fromFar = image.FillOrigin() == 1;
                glm::vec2 lo(0.f), hi(1.f);
                if (fromFar)
                    lo[axis] = 1.f - a;
                else
                    hi[axis] = a;
                const LocalVertex p0 = Map(lo, rect, uv), p1 = Map(hi, rect, uv);
                Quad(out,
                     {p0.position.x, p0.position.y, p1.position.x - p0.position.x,
                      p1.position.y - p0.position.y},
                     {p0.uv.x, p0.uv.y, p1.uv.x - p0.uv.x, p1.uv.y - p0.uv.y});
            } else {
                Radial(out, image, rect, uv);
            }
            break;
        }
    }
    return out;
}

std::vector<UiGlyph> PlaceGlyphs(const Label& label, const Rect& rect) {
    std::vector<UiGlyph> out;
    Font& font = Font::Default();
    const int size = label.FontSize();
    const auto lines = label.Lines();
    const float lineHeight = font.LineHeight(size) * label.LineSpacing();
    const float total = lineHeight * static_cast<float>(lines.size());
    const glm::vec2 f = AlignFraction(label.Alignment());
    const float top = rect.YMin() + total + f.y * (rect.height - total);
    float baseline = top - font.Ascender(size);
    for (const std::string& line : lines) {
        const std::u32string text = DecodeUtf8(line);
        float x = rect.XMin() + f.x * (rect.width - LineWidth(font, text, size));
        for (std::size_t i = 0; i < text.size(); ++i) {
            out.push_back({text[i], {x, baseline}});
            x += font.Advance(text[i], size);
            if (i + 1 < text.size())
                x += font.Kerning(text[i], text[i + 1], size);
        }
        baseline -= lineHeight;
    }
    return out;
}

std::vector<UiCanvasDraw> BuildDrawList() {
    std::vector<UiCanvasDraw> out;
    Engine* engine = Engine::Current();
    if (engine == nullptr)
        return out;
    // World canvases draw inside the scene, before the screen canvases.
    for (Canvas* canvas : engine->World().FindComponents<Canvas>())
        if (canvas->IsActiveAndEnabled() && IsRoot(*canvas) &&
            canvas->GetRenderMode() == Canvas::RenderMode::World)
            out.push_back(DrawOf(*canvas));
    auto screen = RootCanvasesTopFirst(false);
    for (auto it = screen.rbegin(); it != screen.rend(); ++it)
        out.push_back(DrawOf(**it));
    return out;
}

}  // namespace eng::ui
