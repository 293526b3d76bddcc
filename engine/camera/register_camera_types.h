#pragma once

namespace eng {

class TypeRegistry;

// Registers what scene files may name of the camera module: the noise profile asset
// ("eng.NoiseProfile"), the follow camera ("eng.FollowCamera"), its noise stage
// ("eng.CameraNoise") and the camera brain ("eng.CameraBrain"). A second call does nothing.
void RegisterCameraTypes(TypeRegistry& types);

}  // namespace eng
