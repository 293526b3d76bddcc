#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"

namespace eng {

// Base of every bus message; carries the registered type name of its class.
class Message {
public:
    virtual ~Message() = default;
    // The name given at construction, else the class's registered full name, else its C++ name.
    const std::string& TypeName() const;

protected:
    Message() = default;
    explicit Message(std::string typeName) : typeName_(std::move(typeName)) {}
    Message(const Message&) = default;
    Message& operator=(const Message&) = default;

private:
    mutable std::string typeName_;
};

// Typed, synchronous message bus, one per engine, main thread only. Listeners are kept per
// message class; a send calls the most recently added first. Adding an equal delegate again
// does nothing; a message with no listener is dropped silently. Re-entrant: a nested send is
// delivered in full before the outer one goes on. A listener removed during a send before its
// turn is not called; one added during a send is first called by the next send.
class MessageBus {
public:
    MessageBus() = default;
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    template <typename T>
    bool Add(Delegate<void(const T&)> listener) {
        return AddTo(typeid(T), Wrap<T>(std::move(listener)));
    }
    template <typename T>
    bool Remove(const Delegate<void(const T&)>& listener) {
        return RemoveFrom(typeid(T), listener.Key());
    }
    // Delivered to the listeners of the message's own class.
    void Send(const Message& message);

    template <typename T>
    int ListenerCount() const {
        return CountOf(typeid(T));
    }

    bool AddTo(const std::type_info& type, Delegate<void(const Message&)> listener);
    bool RemoveFrom(const std::type_info& type, const DelegateKey& key);
    int CountOf(const std::type_info& type) const;

private:
    template <typename T>
    static Delegate<void(const Message&)> Wrap(Delegate<void(const T&)> listener) {
        DelegateKey key = listener.Key();
        std::string name = listener.Name();
        return Delegate<void(const Message&)>(
            key, std::move(name),
            [fn = std::move(listener)](const Message& m) { fn(static_cast<const T&>(m)); });
    }

    struct Listener {
        Delegate<void(const Message&)> fn;
        bool alive = true;
    };
    struct Channel {
        std::vector<std::unique_ptr<Listener>> listeners;  // in order of addition
        int sending = 0;
        bool dirty = false;
    };

    std::unordered_map<std::type_index, Channel> channels_;
};

// Listeners owned together, typically by a component: removed in one call or on destruction.
class ListenerGroup {
public:
    // On the current engine's bus.
    ListenerGroup();
    explicit ListenerGroup(MessageBus& bus) : bus_(&bus) {}
    ~ListenerGroup() { RemoveAllListener(); }
    ListenerGroup(const ListenerGroup&) = delete;
    ListenerGroup& operator=(const ListenerGroup&) = delete;

    template <typename T>
    void Add(Delegate<void(const T&)> listener) {
        DelegateKey key = listener.Key();
        if (bus_ && bus_->Add<T>(std::move(listener)))
            entries_.push_back({&typeid(T), key});
    }
    void RemoveAllListener();
    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        const std::type_info* type;
        DelegateKey key;
    };
    MessageBus* bus_ = nullptr;
    bool fromEngine_ = false;
    std::vector<Entry> entries_;
};

}  // namespace eng
