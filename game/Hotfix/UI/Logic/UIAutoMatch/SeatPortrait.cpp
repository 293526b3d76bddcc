/*
 * Has the avatar camera render a role and wraps the resulting target as a UI texture, checking
 * cancellation before and after the render.
 */
#include "Hotfix/UI/Logic/UIAutoMatch/SeatPortrait.h"

#include "Other/CameraRT/CameraRT.h"
#include "engine/ui/texture.h"

namespace Hotfix::UI {

eng::Task<std::shared_ptr<eng::ui::Texture>> RenderSeatPortraitAsync(
    int roleId, Marrowfen::Quillory::RoomData::SkinDic skins, eng::CancellationToken token) {
    auto* camera = Marrowfen::Quillory::CameraRT::Instance.Get();
    if (camera == nullptr || camera->IsPendingDestroy() || token.IsCancellationRequested())
        co_return nullptr;
    Marrowfen::Quillory::CameraRT::SkinDic dic;
    for (const auto& [part, skin] : skins)
        dic[part] = skin;
    eng::TargetPtr target = co_await camera->RenderRoleToTextureAsync(roleId, std::move(dic));
    // Cancellation may arrive during the render, so even a finished target is dropped here instead
    // of being returned.
    if (!target || token.IsCancellationRequested())
        co_return nullptr;
    co_return std::make_shared<eng::ui::RenderTargetTexture>(std::move(target));
}

}  // namespace Hotfix::UI
