#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/ui/rect_box.h"

// The guide overlay's geometry in screen pixels (origin bottom left): the hole over a target, its
// pixels in the mask and where the tip goes.
namespace Marrowfen::Quillory::GuideMaskDrawing {

// The hole around four screen points of a target, widened by offset (half on each side).
eng::ui::Rect HoleAround(const std::array<glm::vec2, 4>& screenCorners, glm::vec2 offset);

// Whether p lies in the hole turned by rotation degrees about its centre: half-open edges when
// not turned, closed projections otherwise.
bool InHole(glm::vec2 p, const eng::ui::Rect& hole, float rotationDegrees);

// Writes colour into the hole's pixels of an RGBA8 image of width x height, bottom row first.
// Without rotation the rectangle is rounded to whole pixels (halves to even) and clipped;
// turned, every pixel of the clipped box around the turned corners that lies in the hole.
void DrawHole(std::uint8_t* rgba, int width, int height, const eng::ui::Rect& hole,
              float rotationDegrees, eng::Color colour);

// Where the tip goes for a hole on a screen of that size: below a hole in the upper half, above
// one in the lower half, beside one exactly at the middle.
glm::vec2 TipPoint(const eng::ui::Rect& hole, int screenWidth, int screenHeight);

// Every pixel of an RGBA8 buffer set to one colour.
void Fill(std::uint8_t* rgba, std::size_t pixels, eng::Color colour);

}  // namespace Marrowfen::Quillory::GuideMaskDrawing
