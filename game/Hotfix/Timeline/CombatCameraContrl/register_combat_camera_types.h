#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// Registers what match scenes and camera timelines name of the combat camera: the stage
// enumeration, the track and its clip, the holder and the picker. A second call does nothing.
void RegisterCombatCameraTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
