#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/core/component.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/tasks/task.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"

namespace Marrowfen::Quillory {

struct CanvasDistance {
    std::string CanvasName;
    float PlaneDistance = 0.f;
};

// Where the manager finds the user-interface camera and shows or hides it; the common overlay
// fills these in when it wakes. Unset: no camera (canvases draw as overlay) and nothing shown.
struct UICameraHooks {
    static inline std::function<eng::ui::Camera*()> camera;
    static inline std::function<void(bool)> setCameraVisible;
};

// Opens and closes the screens of one scene on the OpenUI / CloseUI messages and keeps each
// canvas's screens stacked by display order. Set the fields before the component wakes.
class UIMgr : public eng::Component {
public:
    using Screen = KpTinyGameGUI::Runtime::UIScreen;

    EUIType _managedUIType = EUIType::MainCity;
    std::vector<CanvasDistance> DistAry;

    static constexpr float DefaultPlaneDistance = 9.f;

    void OnWake() override;
    void OnDestroyed() override;

    bool IsUIOpen(const eng::TypeInfo* type) const;
    template <typename T>
    T* GetUIInstance() const;
    // Closes every open screen whose declared category is in the set; null or empty: nothing.
    void CloseUIsOfTypes(const std::set<EUIType>* types);

    eng::ui::Canvas* GetOrCreateCanvas(const std::string& name);

    void OnOpenUI(const eng::Message& message);
    void OnCloseUI(const eng::Message& message);
    void OnChangeUICanvasRenderMode(const UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode& m);

    // Closes an open screen whose object goes down with the manager's tree (children are
    // destroyed before their parents, so the manager's own OnDestroyed would find it gone).
    void CloseForTeardown(const eng::TypeInfo* type);

    // The declaration of a class this manager takes; null for any other.
    const TinyGameUIAttribute* Declaration(const eng::TypeInfo* type) const;

private:
    eng::Task<> OpenAsync(std::string name, const eng::TypeInfo* type, std::string canvasName,
                          eng::AnyRef param);
    void RebuildDeclarations();
    void SortCanvas(const std::string& canvasName);
    void CallOpen(Screen& screen, const eng::AnyRef& param);
    void CallClose(Screen& screen, const eng::AnyRef& param);
    // Closes and destroys the open screen of the class, passing the parameter to its onClose.
    void CloseOpenScreen(const eng::TypeInfo* type, const eng::AnyRef& param);
    std::string ManagedTypeName() const;

    eng::ListenerGroup listeners_;
    std::map<std::string, float, std::less<>> canvasDistance_;
    // In resource order: an open by name takes the first class with that short name.
    std::vector<std::pair<const eng::TypeInfo*, TinyGameUIAttribute>> declarations_;
    std::map<std::string, eng::Ref<eng::ui::Canvas>, std::less<>> canvases_;
    std::map<const eng::TypeInfo*, eng::Ref<Screen>> openScreens_;
    // Classes whose template is still loading: a second open of one is refused.
    std::set<const eng::TypeInfo*> pending_;
    // Screens inside their OpenUI, and the parameter of a close that arrived meanwhile (carried
    // out once OpenUI has returned).
    std::map<const eng::TypeInfo*, std::optional<eng::AnyRef>> opening_;
};

// Added last to every opened screen object, so it is destroyed before the screen component.
class UIMgrScreenLink : public eng::Component {
public:
    eng::Ref<UIMgr> manager;
    const eng::TypeInfo* type = nullptr;
    void OnWake() override;
    void OnDestroyed() override;
};

template <typename T>
T* UIMgr::GetUIInstance() const {
    for (const auto& [type, screen] : openScreens_) {
        if (auto* t = dynamic_cast<T*>(screen.Get()))
            return t;
    }
    return nullptr;
}

// Registers the manager (with its two settings), its records, the screen-template holder and
// the declaration resource, so scenes and templates can hold them; a second call does nothing.
void RegisterUIMgrTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
