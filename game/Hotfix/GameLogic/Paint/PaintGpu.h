#pragma once

#include <memory>
#include <string>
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

// Scene data names shaders and programs: an empty name leaves `out` as it is, an unknown one
// logs an error naming the owner's field and the name. False only for an unknown name.
bool ResolvePaintShader(const std::string& name, std::shared_ptr<const eng::FragmentShader>& out,
                        const std::string& field);
bool ResolvePaintProgram(const std::string& name, eng::ProgramPtr& out, const std::string& field);

}  // namespace Marrowfen::Quillory
