#pragma once

#include <memory>

#include "Hotfix/GameLogic/Base/RoomData.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng::ui {
class Texture;
}

namespace Hotfix::UI {

// A seat's portrait of a role in its skins from the avatar camera, which the caller then owns;
// null when no live camera exists or the render gives nothing, and the seat is shown without a
// portrait.
eng::Task<std::shared_ptr<eng::ui::Texture>> RenderSeatPortraitAsync(
    int roleId, Marrowfen::Quillory::RoomData::SkinDic skins, eng::CancellationToken token);

}  // namespace Hotfix::UI
