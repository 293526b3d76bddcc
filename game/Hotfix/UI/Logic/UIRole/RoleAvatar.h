#pragma once

#include "Hotfix/GameLogic/Base/AccountData.h"
#include "Hotfix/UI/Base/UIEventDefine.h"

namespace eng::ui {
class RawImage;
}

namespace Marrowfen::Quillory {
class CameraRT;
}

// What the role screens share about the avatar: the camera when one exists and the show
// message of a role in its worn skins.
namespace Hotfix::UI {

// The avatar camera, or null when none is awake.
Marrowfen::Quillory::CameraRT* AvatarCamera();

Marrowfen::Quillory::UIEventDefine::SkinDic ToSkinDic(const Marrowfen::Quillory::SkinMap& skins);

// ShowNewSkinAvatar (shown, scaled) of the role in the skins it wears (its defaults when none
// are stored).
void ShowRoleAvatar(int roleId);

// Points the raw image at the avatar camera's texture when both exist.
void ShowAvatarTexture(eng::ui::RawImage* image);
// Clears the raw image's texture when the avatar camera exists.
void ClearAvatarTexture(eng::ui::RawImage* image);

}  // namespace Hotfix::UI
