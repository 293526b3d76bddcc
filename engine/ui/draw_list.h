#pragma once
// What the UI draws, built from the widget tree without a GPU (so it is tested headless): for
// every root canvas, bottom first by the hit-testing order, each visible graphic's triangles
// in world space with colour, texture, UV and clip, and the placed glyphs of labels.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/texture.h"

namespace eng::ui {

class Camera;
class Canvas;
class Graphic;
class Image;
class Label;

struct UiVertex {
    glm::vec3 position;
    glm::vec2 uv;
    Color color;
};

// One glyph of a label: the pen on the baseline, in the label's local units.
struct UiGlyph {
    char32_t codePoint = 0;
    glm::vec2 pen{0.f};
};

struct UiDrawItem {
    const Graphic* graphic = nullptr;
    // Null: a plain colour.
    std::shared_ptr<Texture> texture;
    // Triangles, world space.
    std::vector<UiVertex> vertices;
    // Text: the glyphs at `fontSize` in the label's plane (`localToWorld`), in `textColor`.
    std::vector<UiGlyph> glyphs;
    int fontSize = 0;
    Color textColor;
    glm::mat4 localToWorld{1.f};
    // The texture repeats instead of clamping at its edges (a graphic with a material, whose
    // texture offset is already in the UVs).
    bool repeat = false;
    // Screen pixels (origin bottom left) the item is clipped to, when a RectMask encloses it.
    bool clipped = false;
    Rect clip;
};

struct UiCanvasDraw {
    Canvas* canvas = nullptr;
    // The camera the canvas draws with: null for overlay canvases (screen pixels).
    Camera* camera = nullptr;
    bool world = false;
    std::vector<UiDrawItem> items;
};

// Every active root canvas bottom first (overlay canvases last, world canvases first), its
// graphics depth first. Inactive, disabled and fully transparent graphics are absent.
std::vector<UiCanvasDraw> BuildDrawList();

// A graphic's triangles in its local rectangle: position (x, y) and UV; used by BuildDrawList.
struct LocalVertex {
    glm::vec2 position;
    glm::vec2 uv;
};
std::vector<LocalVertex> ImageGeometry(const Image& image, const Rect& rect);
// The glyph pens of a label's laid-out lines in its rectangle (the toolkit's own metrics).
std::vector<UiGlyph> PlaceGlyphs(const Label& label, const Rect& rect);

}  // namespace eng::ui
