#include "Hotfix/UI/Logic/UIAutoMatch/SeatPortrait.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Other/CameraRT/CameraRT.h"
#include "engine/paint/render_target.h"
#include "engine/ui/texture.h"

namespace Hotfix::UI {

namespace {

using Marrowfen::Quillory::CameraRT;

CameraRT* LiveCamera() {
    CameraRT* camera = CameraRT::Instance;
    return camera != nullptr && !camera->IsPendingDestroy() ? camera : nullptr;
}

// A target of its own holding the camera's picture now, so the seat keeps its portrait after
// the camera draws the next role.
std::shared_ptr<eng::ui::Texture> CopyOf(const eng::ui::Texture& shown) {
    if (shown.GetKind() != eng::ui::Texture::Kind::RenderTarget)
        return nullptr;
    const eng::RenderTarget* source =
        static_cast<const eng::ui::RenderTargetTexture&>(shown).Target().get();
    if (source == nullptr || !source->IsCreated())
        return nullptr;
    eng::TargetDesc desc = source->Desc();
    desc.name = "SeatPortrait";
    auto copy = eng::RenderTarget::Make(desc);
    if (!copy->Create())
        return nullptr;
    const std::size_t texels = static_cast<std::size_t>(desc.width) * desc.height * 4;
    if (source->HoldsBytes())
        std::memcpy(copy->Bytes(), source->Bytes(), texels);
    else
        std::copy_n(source->Floats(), texels, copy->Floats());
    copy->MarkAllDirty();
    return std::make_shared<eng::ui::RenderTargetTexture>(std::move(copy));
}

}  // namespace

eng::Task<std::shared_ptr<eng::ui::Texture>> RenderSeatPortraitAsync(
    int roleId, Marrowfen::Quillory::RoomData::SkinDic skins, eng::CancellationToken token) {
    // The camera of this build shows one picture and renders no chosen role yet: the seat gets
    // a copy of that picture, a frame after asking, as a render would arrive.
    (void)roleId;
    (void)skins;
    if (LiveCamera() == nullptr)
        co_return nullptr;
    if (co_await eng::NextFrame(token).SuppressCancellation())
        co_return nullptr;
    // The camera may have gone during the frame.
    CameraRT* camera = LiveCamera();
    if (camera == nullptr || !camera->m_RenderTexture)
        co_return nullptr;
    co_return CopyOf(*camera->m_RenderTexture);
}

}  // namespace Hotfix::UI
