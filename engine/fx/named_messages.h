#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/component.h"

namespace eng {

class GameObject;

// Handlers reachable by name, one text argument each: a component class registers a member
// under a name once (at start-up), and SendNamedMessage calls it on every component of an object
// whose class registered that name.
using NamedMessageHandler = std::function<void(Component&, const std::string&)>;

void RegisterNamedMessage(std::type_index type, std::string name, NamedMessageHandler handler);

template <typename T>
void RegisterNamedMessage(std::string name, void (T::*member)(const std::string&)) {
    static_assert(std::is_base_of_v<Component, T>, "named messages go to components");
    RegisterNamedMessage(
        std::type_index(typeid(T)), std::move(name),
        [member](Component& c, const std::string& arg) { (static_cast<T&>(c).*member)(arg); });
}

// Calls the handler `name` with `arg` on each component of the object (in component order) whose
// class registered one; components destroyed on the way are skipped. Answers how many handlers
// ran; an object without a receiver is not an error.
int SendNamedMessage(GameObject& object, std::string_view name, const std::string& arg);

}  // namespace eng
