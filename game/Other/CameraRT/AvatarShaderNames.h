#pragma once

namespace Marrowfen::Quillory {

// Registers the silhouette's two display shaders by name on the running engine's paint
// device (when none of that name is there yet), so the avatar camera, which wakes in the boot
// scene, finds its shadow shader. Headless they shade nothing, as every display shader.
// Nothing without an engine.
void RegisterAvatarShaderNames();

}  // namespace Marrowfen::Quillory
