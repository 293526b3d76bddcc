/*
 * Implements the parts of the event centre that do not depend on parameter types: clearing,
 * counting, error reports and the two-stage removal. Drop either erases a record at once or marks
 * it while a send is running, and Compact later erases the marked ones.
 */
#include "SDK/Event/EventCenter.h"

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/type_registry.h"
#include "engine/log/log.h"

namespace GameBase {

void EventCenter::RemoveAllListener(int eventName) {
    auto clear = [](Listeners& list) {
        // Drop may erase position i and shift the later ones down; going from last to first leaves
        // the positions still to visit unchanged.
        for (std::size_t i = list.items.size(); i-- > 0;) {
            if (!list.items[i]->removed)
                Drop(list, i);
        }
    };
    // Since 0 stands for all lists, an event with id 0 could not be cleared on its own.
    if (eventName == 0) {
        for (auto& [id, list] : eventDic)
            clear(list);
        return;
    }
    auto found = eventDic.find(eventName);
    if (found != eventDic.end())
        clear(found->second);
}

int EventCenter::ListenerCount(int eventName) const {
    auto found = eventDic.find(eventName);
    if (found == eventDic.end())
        return 0;
    // With three registrations and one removed during a running send, this gives 2 although three
    // records are still stored.
    return static_cast<int>(std::count_if(found->second.items.begin(), found->second.items.end(),
                                          [](const auto& record) { return !record->removed; }));
}

void EventCenter::ThrowShapeMismatch(int eventName, const BaseEvent& record,
                                     const std::type_info& called) {
    throw eng::InvalidCastError(
        "event " + std::to_string(eventName) + ": listener " + record.CallbackName() + " is a " +
        eng::DemangledName(record.Shape()) + ", called as " + eng::DemangledName(called));
}

void EventCenter::LogDuplicate(int eventName, const std::string& methodName) {
    eng::LogError("-----------Event--" + std::to_string(eventName) + "--has---Callback--" +
                  methodName);
}

void EventCenter::Drop(Listeners& list, std::size_t index) {
    // While a send walks the list the record only gets its mark; the walk skips it and the
    // outermost send erases it when it ends.
    list.items[index]->removed = true;
    if (list.sending > 0) {
        list.dirty = true;
    } else {
        list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void EventCenter::Compact(Listeners& list) {
    // The survivors keep their order, on which the newest-first walk of a send depends.
    std::erase_if(list.items, [](const auto& record) { return record->removed; });
    list.dirty = false;
}

}  // namespace GameBase
