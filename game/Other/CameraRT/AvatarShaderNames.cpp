/*
 * Gives the paint device a display shader for each silhouette name it lacks, so repeated calls add
 * nothing new.
 */
#include "Other/CameraRT/AvatarShaderNames.h"

#include <memory>
#include <string>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"
#include "engine/core/engine.h"
#include "engine/present/display_shader.h"

namespace Marrowfen::Quillory {

void RegisterAvatarShaderNames() {
    if (eng::Engine::Current() == nullptr)
        return;
    eng::PaintDevice& device = PaintService::Current().Device();
    // The names are views; each shader gets a string of its own.
    for (std::string_view name :
         {UIAvatarSilhouetteShadow::ShadowShaderName, UIAvatarSilhouetteShadow::MaskShaderName})
        if (!device.FindShader(name))
            device.RegisterShader(std::make_shared<eng::DisplayShader>(std::string(name)));
}

}  // namespace Marrowfen::Quillory
