/*
 * Delivers messages synchronously to the delegates registered for their exact dynamic class.
 * Adding and removing work on one channel per class, whose count of running sends decides whether
 * a removal erases the listener or only marks it dead. A ListenerGroup records the keys it added
 * so that it can take them off the same bus later.
 */
#include "engine/core/message_bus.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/type_registry.h"

namespace eng {

// Resolved on first use and then cached, so registering the class afterwards does not change the
// name.
const std::string& Message::TypeName() const {
    if (typeName_.empty()) {
        const TypeInfo* info = nullptr;
        if (Engine* engine = Engine::Current())
            info = engine->Types().ByType(typeid(*this));
        typeName_ = info ? info->fullName : DemangledName(typeid(*this));
    }
    return typeName_;
}

bool MessageBus::AddTo(const std::type_info& type, Delegate<void(const Message&)> listener) {
    Channel& channel = channels_[std::type_index(type)];
    // Dead entries do not count as duplicates, so a listener removed during a send can be added
    // again before the sweep.
    for (const auto& l : channel.listeners)
        if (l->alive && l->fn == listener)
            return false;
    channel.listeners.push_back(std::make_unique<Listener>(Listener{std::move(listener), true}));
    return true;
}

bool MessageBus::RemoveFrom(const std::type_info& type, const DelegateKey& key) {
    auto it = channels_.find(std::type_index(type));
    if (it == channels_.end())
        return false;
    Channel& channel = it->second;
    for (std::size_t i = 0; i < channel.listeners.size(); ++i) {
        Listener& l = *channel.listeners[i];
        if (!l.alive || !(l.fn.Key() == key))
            continue;
        l.alive = false;
        if (channel.sending > 0) {
            channel.dirty = true;  // erased once no send walks the list
        } else {
            channel.listeners.erase(channel.listeners.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return true;
    }
    return false;
}

int MessageBus::CountOf(const std::type_info& type) const {
    auto it = channels_.find(std::type_index(type));
    if (it == channels_.end())
        return 0;
    return static_cast<int>(std::count_if(it->second.listeners.begin(), it->second.listeners.end(),
                                          [](const auto& l) { return l->alive; }));
}

void MessageBus::Send(const Message& message) {
    auto it = channels_.find(std::type_index(typeid(message)));
    if (it == channels_.end())
        return;
    // This reference survives listeners adding channels for other classes, since unordered_map
    // does not move its elements on rehash.
    Channel& channel = it->second;
    // Listeners are heap nodes and the list is not compacted while a send walks it, so indices
    // and the called delegate stay valid through nested sends, additions and removals.
    struct SendingScope {
        Channel& c;
        explicit SendingScope(Channel& ch) : c(ch) { ++c.sending; }
        ~SendingScope() {
            // Only the outermost send on the channel sweeps; as a destructor, this also runs when
            // a listener throws.
            if (--c.sending == 0 && c.dirty) {
                c.listeners.erase(std::remove_if(c.listeners.begin(), c.listeners.end(),
                                                 [](const auto& l) { return !l->alive; }),
                                  c.listeners.end());
                c.dirty = false;
            }
        }
    } scope(channel);
    // With three listeners i goes 2, 1, 0, so one appended meanwhile at index 3 is not reached.
    for (std::size_t i = channel.listeners.size(); i-- > 0;) {
        Listener& l = *channel.listeners[i];
        if (l.alive)
            l.fn(message);
    }
}

ListenerGroup::ListenerGroup() {
    if (Engine* engine = Engine::Current()) {
        bus_ = &engine->Bus();
        fromEngine_ = true;
    }
}

void ListenerGroup::RemoveAllListener() {
    if (bus_) {
        // The bus dies with its engine; a group outliving it has nothing left to remove.
        Engine* engine = Engine::Current();
        // Only addresses are compared here, before bus_ is used. A bus passed in by the caller is
        // not checked and must outlive the group.
        if (!fromEngine_ || (engine && &engine->Bus() == bus_))
            for (const Entry& e : entries_)
                bus_->RemoveFrom(*e.type, e.key);
    }
    entries_.clear();
}

}  // namespace eng
