#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/any_ref.h"
#include "engine/core/component.h"
#include "engine/core/errors.h"
#include "engine/core/message_bus.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

// Category of a screen; a screen manager takes Common screens and those of its own category.
enum class EUIType { Common = 0, MainCity = 1, Combat = 2 };

// The declaration of a screen class.
struct TinyGameUIAttribute {
    explicit TinyGameUIAttribute(EUIType type) : UIType(type) {}
    EUIType UIType;
    bool AutoCreate = false;
    std::string CanvasName = "MainCanvas";
    int DisplayOrder = 0;
};

}  // namespace Marrowfen::Quillory

namespace KpTinyGameGUI::Runtime {

// Marks a widget field with the widget's path below the screen's root ("AnimRoot/BG.3/BtnExit").
struct UIScreenElementPropertyAttribute {
    std::string Path;
};

// Base of every screen. OpenUI and CloseUI drive the hooks in a fixed order; a screen lives
// only while open (the manager instantiates it on open and destroys it after CloseUI).
class UIScreen : public eng::Component {
public:
    // True while the screen's object exists and is active by itself.
    bool Visible() const;
    // Activates or deactivates only on a change; nothing once the object is gone.
    void SetVisible(bool visible);
    void internalSetVisible(bool visible);
    void _changeUIVisible() {}

    // The screen's own object; none until the first OpenUI.
    eng::GameObject* self() const { return self_.Get(); }

    // The parameter is never null: callers pass eng::AnyRef::Empty() for "no parameter".
    virtual void OpenUI(eng::AnyRef param);
    virtual void CloseUI(eng::AnyRef param);

    void OnDestroyed() override;

protected:
    // Hooks in slot order.
    virtual void onUIDestroy() {}
    virtual void onOpen(eng::AnyRef userData);
    virtual void onClose(bool isShutdown, eng::AnyRef userData);
    virtual void registerGuideStep() {}
    virtual void initializeView() {}
    virtual void registerEvents() {}
    virtual void removeEvents() {}

    // Filled in registerEvents, emptied in removeEvents and onUIDestroy.
    eng::ListenerGroup& Listeners() { return listeners_; }

    // Binds a widget field from the instance by its declared path: a missing object or one
    // without the widget's component is an error naming screen, field and path.
    template <typename T>
    T& BindWidget(std::string_view field, const UIScreenElementPropertyAttribute& where);

private:
    bool Exists() const;
    eng::Ref<eng::GameObject> self_;
    eng::ListenerGroup listeners_;
};

template <typename T>
T& UIScreen::BindWidget(std::string_view field, const UIScreenElementPropertyAttribute& where) {
    eng::Transform* t = GetObject().GetTransform().Find(where.Path);
    if (!t)
        throw eng::InvalidOperationError(fmt::format("screen {}: widget {} not found at \"{}\"",
                                                     GetObject().Name(), field, where.Path));
    if constexpr (std::is_same_v<T, eng::GameObject>) {
        return t->GetObject();
    } else {
        T* c = t->GetObject().GetComponent<T>();
        if (!c)
            throw eng::InvalidOperationError(
                fmt::format("screen {}: widget {} at \"{}\" is not a {}", GetObject().Name(), field,
                            where.Path, typeid(T).name()));
        return *c;
    }
}

}  // namespace KpTinyGameGUI::Runtime
