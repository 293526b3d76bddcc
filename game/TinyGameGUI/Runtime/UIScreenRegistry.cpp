/*
 * Keeps the table of screen classes for the whole process, so a screen can be found by full name,
 * short name, id or C++ type and then created through its factory. Entries are owned by a map
 * keyed by full name, and lookups hand out plain pointers into it. These stay valid while other
 * classes come and go, but not past Unregister of their own class.
 */
#include "TinyGameGUI/Runtime/UIScreenRegistry.h"

#include "engine/core/errors.h"

namespace KpTinyGameGUI::Runtime {

UIScreenRegistry& UIScreenRegistry::Instance() {
    // Created on first use, so registrations made by static objects in other source files work in
    // whatever order those are initialised.
    static UIScreenRegistry registry;
    return registry;
}

const UIScreenClass& UIScreenRegistry::Register(std::string fullName, const std::type_info& type,
                                                std::function<UIScreen&(eng::GameObject&)> addTo) {
    if (fullName.empty())
        throw eng::ArgumentError("a screen class needs a full name");
    if (byName_.count(fullName))
        throw eng::ArgumentError("screen class " + fullName + " is already registered");
    auto entry = std::make_unique<UIScreenClass>();
    auto dot = fullName.rfind('.');
    // The short name is what follows the last dot: "Hotfix.UI.UIGain" gives "UIGain". A name
    // without a dot is its own short name.
    entry->shortName = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    entry->fullName = fullName;
    // Ids start at 1 and only count up, so an id is not given out again after Unregister.
    entry->classId = nextId_++;
    entry->type = &type;
    entry->addTo = std::move(addTo);
    // Taken before the entry is moved into the map; the object stays where it is on the heap, so
    // the reference remains good.
    auto& stored = *entry;
    byName_.emplace(std::move(fullName), std::move(entry));
    return stored;
}

bool UIScreenRegistry::Unregister(std::string_view fullName) {
    auto it = byName_.find(fullName);
    if (it == byName_.end())
        return false;
    byName_.erase(it);
    return true;
}

const UIScreenClass* UIScreenRegistry::ByFullName(std::string_view fullName) const {
    auto it = byName_.find(fullName);
    return it == byName_.end() ? nullptr : it->second.get();
}

const UIScreenClass* UIScreenRegistry::ByShortName(std::string_view shortName) const {
    const UIScreenClass* found = nullptr;
    for (const auto& [name, entry] : byName_) {
        if (entry->shortName == shortName) {
            // A second match makes the short name ambiguous, so the search gives up instead of
            // picking one by map order.
            if (found)
                return nullptr;
            found = entry.get();
        }
    }
    return found;
}

const UIScreenClass* UIScreenRegistry::ById(int classId) const {
    for (const auto& [name, entry] : byName_)
        if (entry->classId == classId)
            return entry.get();
    return nullptr;
}

const UIScreenClass* UIScreenRegistry::ByType(const std::type_info& type) const {
    // If one C++ type is registered under several full names, the first in name order is returned.
    for (const auto& [name, entry] : byName_)
        if (*entry->type == type)
            return entry.get();
    return nullptr;
}

std::vector<const UIScreenClass*> UIScreenRegistry::All() const {
    std::vector<const UIScreenClass*> out;
    for (const auto& [name, entry] : byName_)
        out.push_back(entry.get());
    return out;
}

}  // namespace KpTinyGameGUI::Runtime
