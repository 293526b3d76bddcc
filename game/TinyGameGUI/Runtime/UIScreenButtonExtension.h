#pragma once

#include <functional>
#include <span>
#include <utility>

#include "engine/core/any_ref.h"
#include "engine/core/delegate.h"
#include "engine/ui/controls.h"

// Operations on a button's click event.
namespace UIScreenButtonExtension {

using Listener = eng::Delegate<void()>;

inline void Add(eng::ui::Button& button, Listener listener) {
    button.OnClick().Add(std::move(listener));
}
inline void Remove(eng::ui::Button& button, const Listener& listener) {
    button.OnClick().Remove(listener);
}
inline void Clear(eng::ui::Button& button) {
    button.OnClick().RemoveAll();
}
// Every listener removed, then this one added.
inline void Set(eng::ui::Button& button, Listener listener) {
    Clear(button);
    Add(button, std::move(listener));
}
// Every listener removed, then one that calls back with the user data.
inline void Set(eng::ui::Button& button, std::function<void(eng::AnyRef)> callback,
                eng::AnyRef userData) {
    Clear(button);
    button.OnClick().Add(
        std::function<void()>([callback = std::move(callback), userData] { callback(userData); }));
}

// A screen's table of buttons and their listeners, added when it opens and removed when it goes;
// buttons its template lacks are skipped.
using Binding = std::pair<eng::ui::Button*, Listener>;
inline void Bind(std::span<const Binding> bindings, bool add) {
    for (const auto& [button, listener] : bindings) {
        if (button == nullptr)
            continue;
        if (add)
            Add(*button, listener);
        else
            Remove(*button, listener);
    }
}

}  // namespace UIScreenButtonExtension
