#pragma once

#include <memory>
#include <string_view>

#include "engine/paint/paint_device.h"

namespace Marrowfen::Quillory {

// The process's paint device, with the game's paint shaders ("TexturePaint", "ExtendIslands")
// registered on first use. Main thread only.
eng::PaintDevice& PaintGpu();

// A registered paint shader by name, or null.
std::shared_ptr<const eng::FragmentShader> FindPaintShader(std::string_view name);

// A registered compute program ("ColorCounter", ...) by name, or null.
eng::ProgramPtr FindPaintProgram(std::string_view name);

}  // namespace Marrowfen::Quillory
