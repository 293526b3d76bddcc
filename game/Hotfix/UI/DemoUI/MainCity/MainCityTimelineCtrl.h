#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {
class GameObject;
class TimelinePlayer;
class TypeRegistry;
}  // namespace eng

namespace Marrowfen::Quillory {

// Presents the main city as sets of timelines: the backdrop, the main screen's entries with their
// idle loops, and the role screen's entries. Switching plays the shown set's entries backward,
// waits, hides that set and plays the other one forward.
class MainCityTimelineCtrl : public eng::Component {
public:
    using Players = std::vector<eng::Ref<eng::TimelinePlayer>>;
    using Objects = std::vector<eng::Ref<eng::GameObject>>;

    eng::Ref<eng::TimelinePlayer> BGGoDircetor;
    eng::Ref<eng::GameObject> BGGo;
    Players MainUIDircetor;
    Objects MainUIGOes;
    Players MainUILoopDircetor;
    float MainUIShowTime = 1.f;
    Players RoleUIDircetor;
    Objects RoleUIGOes;
    float RoleUIShowTime = 1.f;
    eng::CancellationToken mDestroyToken;

    void ShowMainUI();
    void HideMainUI(std::function<void()> callback);
    void ShowRoleUI();
    void ShowRoleUIImpl();
    void CloseRoleUI();
    void HideRoleUI(std::function<void()> callback);

    eng::Task<> AfterMainUIOpendAsync(float seconds);
    eng::Task<> AfterMainUIHideAsync(float seconds, std::function<void()> callback);
    eng::Task<> AfterRoleUIHideAsync(float seconds, std::function<void()> callback);

    static void RegisterType(eng::TypeRegistry& types);

protected:
    void OnFirstFrame() override;
};

}  // namespace Marrowfen::Quillory
