#pragma once

#include <map>
#include <memory>
#include <set>

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

class UINewSkinRole;

// Shows the player's role in a 3D scene: answers the avatar messages by showing, placing and
// scaling the role root and the role models under it. A model it makes wears the show's skins
// once its initialisation has ended.
class UIRole3DScene : public eng::Component {
public:
    eng::Ref<eng::GameObject> mRoleRootTransform;
    std::unique_ptr<eng::ListenerGroup> _mEventGroup;
    std::map<int, eng::Ref<UINewSkinRole>> mRoleDic;
    int mCurRoleId = -1;

    void OnFirstFrame() override;
    void OnDestroyed() override;

    // The one handler of the six avatar messages.
    void OnEventTrigger(const eng::Message& message);
    eng::Task<> ShowNewSkinAvatarAsync(UIEventDefine::ShowNewSkinAvatar message);
    eng::Task<> UpdateAvatarAsync(UIEventDefine::UpdateNewSkinAvatar message);

    UINewSkinRole* CachedRole(int roleId) const;

private:
    void ShowSelectedRole();
    eng::Tween scaleTween_;
    std::set<int> loading_;
};

}  // namespace Marrowfen::Quillory
