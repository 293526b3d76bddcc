/*
 * Keeps one table from component type and message name to handler, and runs the matching handlers
 * across an object's components. A lock guards the table during registration and lookup.
 */
#include "engine/fx/named_messages.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace eng {

namespace {
std::mutex g_lock;
std::map<std::pair<std::type_index, std::string>, NamedMessageHandler, std::less<>>& Handlers() {
    static auto* handlers =
        new std::map<std::pair<std::type_index, std::string>, NamedMessageHandler, std::less<>>();
    return *handlers;
}

NamedMessageHandler Find(const Component& c, std::string_view name) {
    std::lock_guard lock(g_lock);
    // typeid gives the component's dynamic type, so a handler registered for a base class is not
    // found for a derived one.
    auto it = Handlers().find(std::make_pair(std::type_index(typeid(c)), std::string(name)));
    // Returns a copy, so the handler runs after the lock is released and may itself register or
    // send messages.
    return it == Handlers().end() ? NamedMessageHandler{} : it->second;
}
}  // namespace

void RegisterNamedMessage(std::type_index type, std::string name, NamedMessageHandler handler) {
    std::lock_guard lock(g_lock);
    // Registering the same type and name again replaces the earlier handler.
    Handlers()[std::make_pair(type, std::move(name))] = std::move(handler);
}

int SendNamedMessage(GameObject& object, std::string_view name, const std::string& arg) {
    // A handler may add or destroy components: walk weak handles of a snapshot.
    std::vector<Ref<Component>> targets;
    for (int i = 0; i < object.ComponentCount(); ++i)
        targets.emplace_back(object.ComponentAt(i));
    int called = 0;
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (c == nullptr || c->IsPendingDestroy())
            continue;
        if (auto handler = Find(*c, name)) {
            handler(*c, arg);
            ++called;
        }
    }
    return called;
}

}  // namespace eng
