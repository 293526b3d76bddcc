#pragma once

#include <filesystem>
#include <string>

#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "engine/core/component.h"
#include "engine/paint/render_target.h"

namespace Marrowfen::Quillory {

// A paintable surface: four square textures laid over its mesh's UV layout. It creates them
// and registers with the paint manager when it starts; disabling frees their storage only.
class Paintable : public eng::Component {
public:
    int PaintId = 0;
    float extendsIslandOffset = 1.0f;

    eng::TargetPtr extendIslandsRenderTexture;
    eng::TargetPtr uvIslandsRenderTexture;
    eng::TargetPtr maskRenderTexture;
    eng::TargetPtr suportRenderTexture;
    PaintMeshRenderer* MyRenderer = nullptr;
    int maskTextureID = 0;

    Paintable();
    ~Paintable() override;

    void OnFirstFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    const eng::TargetPtr& GetExtend() const { return extendIslandsRenderTexture; }
    const eng::TargetPtr& GetUVIslands() const { return uvIslandsRenderTexture; }
    const eng::TargetPtr& GetMask() const { return maskRenderTexture; }
    const eng::TargetPtr& GetSupport() const { return suportRenderTexture; }
    PaintMeshRenderer* GetRenderer() const { return MyRenderer; }

    // Writes "<PaintId>_mask.png", "_support.png", "_extend.png" and "_uvislands.png" into
    // `folder`; false with `error` set when one cannot be written.
    bool DumpPng(const std::filesystem::path& folder, std::string& error) const;

private:
    void CreateTextures();
    void DestroyTextures();
};

}  // namespace Marrowfen::Quillory
