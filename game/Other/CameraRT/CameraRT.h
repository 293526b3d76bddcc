#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/ui/texture.h"

namespace Marrowfen::Quillory {

// The avatar camera: one scene component that renders the selected role into a texture the
// screens show. Screens test that it exists (Instance) before they touch it. No scene of this
// build carries one yet, so Instance stays none.
class CameraRT : public eng::Component {
public:
    static inline CameraRT* Instance = nullptr;

    // What the camera renders into.
    std::shared_ptr<eng::ui::Texture> m_RenderTexture;

    void OnWake() override { Instance = this; }
    void OnDestroyed() override {
        if (Instance == this)
            Instance = nullptr;
    }
};

}  // namespace Marrowfen::Quillory
