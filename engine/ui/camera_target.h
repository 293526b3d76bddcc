#pragma once
// What draws a camera into its target texture when asked (`Camera::Render`): the windowed
// presenter installs itself as the engine's service of this type; headless there is none.
// It also tells which camera renders now (`Camera::Current`).

namespace eng::ui {

class Camera;

class CameraRenderer {
public:
    virtual ~CameraRenderer() = default;
    virtual void RenderNow(Camera& camera) = 0;
    // The camera being drawn, else the last base camera drawn; null before the first.
    virtual Camera* RenderingCamera() const { return nullptr; }
};

}  // namespace eng::ui
