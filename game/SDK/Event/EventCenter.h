#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SDK/Base/Singleton.h"
#include "SDK/Event/BaseEvent.h"
#include "engine/core/delegate.h"

namespace GameBase {

// The framework's integer-keyed event bus: callbacks of 0 to 8 parameters registered under an id,
// called synchronously by sends of the same shape, the most recently registered first. Main
// thread only; sends are re-entrant.
//
// Shapes are named at every call, so a value cannot silently change them:
//   EventCenter::Instance().AddListener<float>(EventId::StartSkillCD_0f,
//                                               ENG_METHOD(this, &UICombatMain::OnSkillCD));
//   EventCenter::Instance().SendEvent<float>(EventId::StartSkillCD_0f, cd);
//
// A send walks the positions the id's list had when it started, last to first; a listener
// removed before its turn is skipped, one added during the send waits for the next send.
class EventCenter : public Base::Singleton<EventCenter> {
public:
    EventCenter() = default;

    // Registers callback under eventName; an equal callback (same target and method) already
    // there is refused with an error log.
    template <typename... P>
    void AddListener(int eventName, std::type_identity_t<eng::Delegate<void(P...)>> callback) {
        using E = EventFor<P...>;
        Listeners& list = eventDic[eventName];
        for (const auto& record : list.items) {
            if (record->removed)
                continue;
            E& existing = As<E>(*record, eventName);
            if (existing.theCallback == callback) {
                LogDuplicate(eventName, callback.Name());
                return;
            }
        }
        list.items.push_back(std::make_unique<E>(eventName, std::move(callback)));
    }

    // Removes the first registration equal to callback; nothing when there is none.
    template <typename... P>
    void RemoveListener(int eventName,
                        const std::type_identity_t<eng::Delegate<void(P...)>>& callback) {
        static_assert(sizeof...(P) <= 6, "listeners of 7 or 8 parameters cannot be removed");
        using E = EventFor<P...>;
        auto found = eventDic.find(eventName);
        if (found == eventDic.end())
            return;
        Listeners& list = found->second;
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            BaseEvent& record = *list.items[i];
            if (record.removed)
                continue;
            if (As<E>(record, eventName).theCallback == callback) {
                Drop(list, i);
                return;
            }
        }
    }

    // Empties one id's list; 0 empties every list. The lists stay, empty.
    void RemoveAllListener(int eventName);

    // Delivers values to every listener of eventName; onDispatched, when given, runs after each
    // listener. An exception from a callback ends the send and reaches the caller.
    template <typename... P>
    void SendEvent(int eventName, std::type_identity_t<P>... values,
                   const std::function<void()>& onDispatched = {}) {
        using E = EventFor<P...>;
        auto found = eventDic.find(eventName);
        if (found == eventDic.end())
            return;
        Listeners& list = found->second;
        SendScope scope(list);
        // Nothing is erased while a send walks the list and additions go to its end, so each
        // position keeps naming the record it named when the send started.
        for (std::size_t i = list.items.size(); i-- > 0;) {
            BaseEvent& record = *list.items[i];
            if (record.removed)
                continue;
            E& event = As<E>(record, eventName);
            if constexpr (sizeof...(P) > 0)
                event.Assign(values...);
            DispatchScope dispatch(event, onDispatched);
            event.Dispatch();
        }
    }

    // Live registrations under eventName.
    int ListenerCount(int eventName) const;

private:
    struct Listeners {
        std::vector<std::unique_ptr<BaseEvent>> items;  // in registration order
        int sending = 0;
        bool dirty = false;
    };

    class SendScope {
    public:
        explicit SendScope(Listeners& list) : list_(list) { ++list_.sending; }
        ~SendScope() {
            if (--list_.sending == 0 && list_.dirty)
                Compact(list_);
        }
        SendScope(const SendScope&) = delete;
        SendScope& operator=(const SendScope&) = delete;

    private:
        Listeners& list_;
    };

    class DispatchScope {
    public:
        DispatchScope(BaseEvent& event, const std::function<void()>& onDispatched) : event_(event) {
            if (onDispatched)
                event_.OnDispatched = onDispatched;
        }
        ~DispatchScope() { event_.OnDispatched = nullptr; }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        BaseEvent& event_;
    };

    template <typename E>
    static E& As(BaseEvent& record, int eventName) {
        if (!record.HasShape(typeid(E)))
            ThrowShapeMismatch(eventName, record, typeid(E));
        return static_cast<E&>(record);
    }

    [[noreturn]] static void ThrowShapeMismatch(int eventName, const BaseEvent& record,
                                                const std::type_info& called);
    static void LogDuplicate(int eventName, const std::string& methodName);
    static void Drop(Listeners& list, std::size_t index);
    static void Compact(Listeners& list);

    // Lists are created at an id's first registration and never removed.
    std::unordered_map<int, Listeners> eventDic;
};

}  // namespace GameBase
