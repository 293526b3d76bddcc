/*
 * Links the role screens to the avatar seen by a separate camera. ShowRoleAvatar sends a message
 * with the role and its worn skins, while the texture helpers connect a raw image to the camera's
 * render texture. Without a camera those helpers leave the image untouched, so a caller may have
 * to try again later.
 */
#include "Hotfix/UI/Logic/UIRole/RoleAvatar.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Other/CameraRT/CameraRT.h"
#include "engine/ui/graphic.h"

namespace Hotfix::UI {

namespace Ev = Marrowfen::Quillory::UIEventDefine;

Marrowfen::Quillory::CameraRT* AvatarCamera() {
    return Marrowfen::Quillory::CameraRT::Instance.Get();
}

Ev::SkinDic ToSkinDic(const Marrowfen::Quillory::SkinMap& skins) {
    Ev::SkinDic out;
    for (const auto& [part, skin] : skins)
        out[part] = skin;
    return out;
}

void ShowRoleAvatar(int roleId) {
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    Ev::ShowNewSkinAvatar::SendEventMessage(true, true, roleId,
                                            ToSkinDic(data.GetRoleWornNewSkinDic(roleId)));
}

void ShowAvatarTexture(eng::ui::RawImage* image) {
    if (auto* camera = AvatarCamera(); camera != nullptr && image != nullptr)
        image->SetTexture(camera->m_RenderTexture);
}

void ClearAvatarTexture(eng::ui::RawImage* image) {
    if (AvatarCamera() != nullptr && image != nullptr)
        image->SetTexture(nullptr);
}

}  // namespace Hotfix::UI
