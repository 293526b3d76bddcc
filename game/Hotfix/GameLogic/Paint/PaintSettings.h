#pragma once

#include <filesystem>
#include <vector>

#include "engine/settings/settings.h"

namespace Marrowfen::Quillory {

// The paint settings: "paint-dump" names a folder that receives every paint surface's
// textures as PNG when the paint manager releases its surfaces at the end of a match.
eng::SettingsTable PaintSettingsTable();

// The folder of "paint-dump" ("" = no dump). The executable sets it from its settings.
void SetPaintDumpFolder(std::filesystem::path folder);
const std::filesystem::path& PaintDumpFolder();

// Writes each surface into "<folder>/match_<NN>/" (NN counts the dumps of this run, from 1);
// errors go to the log. Answers the folder written, or "" when nothing was.
class Paintable;
std::filesystem::path DumpPaintSurfaces(const std::filesystem::path& folder,
                                        const std::vector<const Paintable*>& surfaces);

}  // namespace Marrowfen::Quillory
