#pragma once
// What draws a camera into its target texture when asked (`Camera::Render`): the windowed
// presenter installs itself as the engine's service of this type; headless there is none.

namespace eng::ui {

class Camera;

class CameraRenderer {
public:
    virtual ~CameraRenderer() = default;
    virtual void RenderNow(Camera& camera) = 0;
};

}  // namespace eng::ui
