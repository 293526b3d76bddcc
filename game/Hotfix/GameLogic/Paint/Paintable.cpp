/*
 * Manages the life of a surface's four textures. The first frame creates them, binds one to the
 * renderer's own material and registers the surface; disabling releases their storage but keeps
 * the handles, and destruction drops the handles too. Code that reads a texture must therefore
 * check both the handle and its storage, as DumpPng does.
 */
#include "Hotfix/GameLogic/Paint/Paintable.h"

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "engine/core/object.h"
#include "engine/paint/png_io.h"

namespace Marrowfen::Quillory {

Paintable::Paintable() = default;
Paintable::~Paintable() = default;

void Paintable::CreateTextures() {
    const int n = StaticValue::Texture_Size;
    auto make = [n](const char* name) {
        eng::TargetPtr t = eng::RenderTarget::Make(
            {n, n, eng::TargetFormat::Rgba8, eng::TargetFilter::Bilinear, false, name});
        // New storage is already clear (0,0,0,0), which is what the 1x1 clear blit gives.
        t->Create();
        t->TakeDirtyRect();
        return t;
    };
    extendIslandsRenderTexture = make("extendIslands");
    uvIslandsRenderTexture = make("uvIslands");
    maskRenderTexture = make("mask");
    suportRenderTexture = make("support");
}

void Paintable::DestroyTextures() {
    // Holders of weak handles (the probe) see the textures gone and bind the next surface's.
    extendIslandsRenderTexture.reset();
    uvIslandsRenderTexture.reset();
    maskRenderTexture.reset();
    suportRenderTexture.reset();
}

// The textures come first because the material binding and the registration both hand them on. A
// surface without a renderer skips the binding but is still registered.
void Paintable::OnFirstFrame() {
    CreateTextures();
    maskTextureID = eng::PropertyId("_MaskTexture");
    MyRenderer = GetObject().GetComponent<PaintMeshRenderer>();
    if (MyRenderer != nullptr)
        MyRenderer->OwnMaterial().SetTexture(maskTextureID, extendIslandsRenderTexture);
    PaintManager::Instance().RegisterPaintable(PaintId, this);
}

void Paintable::OnDisabled() {
    // The list holds the members' addresses, so Release acts through the handles themselves, and a
    // null one, as before the first frame, is skipped.
    for (const eng::TargetPtr* t : {&extendIslandsRenderTexture, &uvIslandsRenderTexture,
                                    &maskRenderTexture, &suportRenderTexture})
        if (*t)
            (*t)->Release();
}

void Paintable::OnDestroyed() {
    DestroyTextures();
}

bool Paintable::DumpPng(const std::filesystem::path& folder, std::string& error) const {
    const std::string id = std::to_string(PaintId);
    const std::pair<const char*, const eng::TargetPtr*> files[] = {
        {"_mask.png", &maskRenderTexture},
        {"_support.png", &suportRenderTexture},
        {"_extend.png", &extendIslandsRenderTexture},
        {"_uvislands.png", &uvIslandsRenderTexture}};
    // Stops at the first texture that fails; files already written stay in the folder. With
    // PaintId 7 the first file is 7_mask.png.
    for (const auto& [suffix, target] : files) {
        if (!*target || !(*target)->IsCreated()) {
            error = "texture of paint surface " + id + " is not created";
            return false;
        }
        if (!eng::WritePng(**target, (folder / (id + suffix)).string(), &error))
            return false;
    }
    return true;
}

}  // namespace Marrowfen::Quillory
