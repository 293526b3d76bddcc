#pragma once

#include <memory>
#include <type_traits>

#include "Hotfix/GameLogic/Combat/System/IInputController.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

// A fighter's hold on its input controller: a plain controller is owned, a component controller
// (the bots, on the view's object) is held weakly and reads as none once destroyed.
class InputControllerRef {
public:
    InputControllerRef() = default;
    InputControllerRef(std::nullptr_t) {}
    InputControllerRef(std::shared_ptr<IInputController> owned) : owned_(std::move(owned)) {}
    template <class C>
    requires(std::is_base_of_v<eng::Component, C>&& std::is_base_of_v<IInputController, C>)
        InputControllerRef(C* component)
        : component_(component), componentController_(component) {}

    IInputController* Get() const {
        if (owned_)
            return owned_.get();
        return component_.Get() != nullptr ? componentController_ : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = InputControllerRef(); }

private:
    std::shared_ptr<IInputController> owned_;
    eng::Ref<eng::Component> component_;
    IInputController* componentController_ = nullptr;
};

}  // namespace Marrowfen::Quillory
