/*
 * Replaces the base cell's claimed look: scales AnimRoot evenly on all axes and leaves AllOk
 * alone.
 */
#include "Hotfix/UI/Logic/UISignDaily/UISignDailyItem.h"

#include "engine/core/object.h"

namespace Hotfix::UI {

void UISignDailyItem::ShowFinished(bool finished) {
    if (finished)
        if (eng::GameObject* root = AnimRoot.Get())
            root->GetTransform().SetLocalScale(glm::vec3(kFinishedScale));
}

}  // namespace Hotfix::UI
