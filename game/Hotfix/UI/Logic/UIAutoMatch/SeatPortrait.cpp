#include "Hotfix/UI/Logic/UIAutoMatch/SeatPortrait.h"

#include "Other/CameraRT/CameraRT.h"
#include "engine/ui/texture.h"

namespace Hotfix::UI {

eng::Task<std::shared_ptr<eng::ui::Texture>> RenderSeatPortraitAsync(
    int roleId, Marrowfen::Quillory::RoomData::SkinDic skins, eng::CancellationToken token) {
    (void)roleId;
    (void)skins;
    (void)token;
    auto* camera = Marrowfen::Quillory::CameraRT::Instance;
    if (camera == nullptr || camera->IsPendingDestroy())
        co_return nullptr;
    co_return nullptr;
}

}  // namespace Hotfix::UI
