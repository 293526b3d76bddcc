/*
 * Holds one registered callback together with the values it is about to be called with, behind a
 * base class that hides the parameter types. EventFor picks the record class from a parameter
 * list, and the event centre stores the records as BaseEvent pointers. On a send the centre
 * compares the shape, casts the record back to its exact class, copies the values in with Assign
 * and then calls Dispatch, which takes no arguments and reads them from the record. Assign must
 * therefore come before Dispatch whenever there are parameters. The numbered classes differ only
 * in how many values they carry.
 */
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/delegate.h"

namespace GameBase {

// A listener record of the event centre. The shape (the listener class with its parameter types)
// is fixed when the record is made; a call of another shape under the same id is refused with
// InvalidCastError when it reaches the record.
class BaseEvent {
public:
    // shape must be the exact type of the object being built, because EventCenter::As casts to
    // that class on the strength of it. Keeping a pointer is enough, since type_info objects live
    // until the program ends.
    explicit BaseEvent(int name, const std::type_info& shape) : Name(name), shape_(&shape) {}
    // The centre owns records through unique_ptr and passes them by reference; a copy made through
    // the base would slice off the callback and its values.
    BaseEvent(const BaseEvent&) = delete;
    BaseEvent& operator=(const BaseEvent&) = delete;
    virtual ~BaseEvent() = default;

    // The event id this listener was registered under.
    int Name;
    // Set only while one delivery is under way; run after the callback.
    std::function<void()> OnDispatched;

    // The base has no callback to run, so this is empty until a record class overrides it.
    virtual void Dispatch() {}

    const std::type_info& Shape() const { return *shape_; }
    // The address test settles the common case cheaply. One type may still have several type_info
    // objects, for instance across shared libraries, so differing addresses count as a mismatch
    // only after the objects themselves are compared.
    bool HasShape(const std::type_info& shape) const {
        return shape_ == &shape || *shape_ == shape;
    }
    // Identity and name of the callback, whatever the shape.
    virtual const eng::DelegateKey& CallbackKey() const = 0;
    // Lets ThrowShapeMismatch name the listener in the very case where the caller has its class
    // wrong.
    virtual const std::string& CallbackName() const = 0;

private:
    // Marking a record as removed is left to the centre, because the mark has to go together with
    // the list's dirty flag.
    friend class EventCenter;
    const std::type_info* shape_;
    // Removed from its list (the list drops it once no send is walking it).
    bool removed = false;
};

namespace detail {
// True when all the types can serve as stored slots: references, void, const, volatile and array
// types fail, while pointers pass. A reference slot could not start empty, and a const one could
// not be assigned later. For example int with float* passes, but adding int& makes the whole fold
// false. An empty list gives true.
template <typename... P>
constexpr bool kPlainParams = ((std::is_object_v<P> && !std::is_const_v<P> &&
                                !std::is_volatile_v<P> && !std::is_array_v<P>)&&...);
}  // namespace detail

// The record without parameters has no slots and no Assign, which is why SendEvent skips that step
// for an empty parameter list.
class Event0 : public BaseEvent {
public:
    using Callback = eng::Delegate<void()>;

    // The class is named outright because typeid(*this) would still report BaseEvent while the
    // base constructor runs.
    Event0(int name, Callback callback)
        : BaseEvent(name, typeid(Event0)), theCallback(std::move(callback)) {}

    Callback theCallback;

    void Dispatch() override {
        // If the callback throws, the hook below is not reached and the exception goes on to the
        // sender.
        theCallback();
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

template <typename P0>
class Event1 : public BaseEvent {
public:
    // Checked when the class is instantiated, so AddListener<int&> is refused at compile time with
    // this text.
    static_assert(detail::kPlainParams<P0>, "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0)>;

    Event1(int name, Callback callback)
        : BaseEvent(name, typeid(Event1<P0>)), theCallback(std::move(callback)) {}

    Callback theCallback;
    // Value-initialised, so a number starts at 0 and the type needs a default constructor. After a
    // send the slot keeps the last value: a shared pointer sent once stays held until the next
    // Assign or until the record is destroyed.
    P0 Param0{};

    void Assign(const P0& p0) { Param0 = p0; }

    void Dispatch() override {
        theCallback(Param0);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

// The order of the types is part of the shape: Event2<int, float> and Event2<float, int> are
// unrelated classes, so sending one to a listener of the other throws.
template <typename P0, typename P1>
class Event2 : public BaseEvent {
public:
    static_assert(detail::kPlainParams<P0, P1>, "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0, P1)>;

    Event2(int name, Callback callback)
        : BaseEvent(name, typeid(Event2<P0, P1>)), theCallback(std::move(callback)) {}

    Callback theCallback;
    P0 Param0{};
    P1 Param1{};

    // Listeners do not share slots. One send to three listeners copies both values three times,
    // once into each record just before its turn.
    void Assign(const P0& p0, const P1& p1) {
        Param0 = p0;
        Param1 = p1;
    }

    void Dispatch() override {
        theCallback(Param0, Param1);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

template <typename P0, typename P1, typename P2>
class Event3 : public BaseEvent {
public:
    static_assert(detail::kPlainParams<P0, P1, P2>, "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0, P1, P2)>;

    Event3(int name, Callback callback)
        : BaseEvent(name, typeid(Event3<P0, P1, P2>)), theCallback(std::move(callback)) {}

    Callback theCallback;
    P0 Param0{};
    P1 Param1{};
    P2 Param2{};

    // A send of 4, 5 and 6 leaves them in Param0, Param1 and Param2, and Dispatch passes them on
    // in that order.
    void Assign(const P0& p0, const P1& p1, const P2& p2) {
        Param0 = p0;
        Param1 = p1;
        Param2 = p2;
    }

    void Dispatch() override {
        theCallback(Param0, Param1, Param2);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

template <typename P0, typename P1, typename P2, typename P3>
class Event4 : public BaseEvent {
public:
    static_assert(detail::kPlainParams<P0, P1, P2, P3>, "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0, P1, P2, P3)>;

    // typeid has to repeat the full parameter list; swapping two differing types would name
    // another class, and As would then refuse the record.
    Event4(int name, Callback callback)
        : BaseEvent(name, typeid(Event4<P0, P1, P2, P3>)), theCallback(std::move(callback)) {}

    Callback theCallback;
    P0 Param0{};
    P1 Param1{};
    P2 Param2{};
    P3 Param3{};

    void Assign(const P0& p0, const P1& p1, const P2& p2, const P3& p3) {
        Param0 = p0;
        Param1 = p1;
        Param2 = p2;
        Param3 = p3;
    }

    // The centre's DispatchScope sets OnDispatched before this call and clears it afterwards, even
    // when the callback throws, so the hook of one send is not left behind for a later one.
    void Dispatch() override {
        theCallback(Param0, Param1, Param2, Param3);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

template <typename P0, typename P1, typename P2, typename P3, typename P4>
class Event5 : public BaseEvent {
public:
    static_assert(detail::kPlainParams<P0, P1, P2, P3, P4>,
                  "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0, P1, P2, P3, P4)>;

    Event5(int name, Callback callback)
        : BaseEvent(name, typeid(Event5<P0, P1, P2, P3, P4>)), theCallback(std::move(callback)) {}

    Callback theCallback;
    P0 Param0{};
    P1 Param1{};
    P2 Param2{};
    P3 Param3{};
    P4 Param4{};

    // Taking the values by const reference means the copy into the slot is the only one made here.
    void Assign(const P0& p0, const P1& p1, const P2& p2, const P3& p3, const P4& p4) {
        Param0 = p0;
        Param1 = p1;
        Param2 = p2;
        Param3 = p3;
        Param4 = p4;
    }

    void Dispatch() override {
        theCallback(Param0, Param1, Param2, Param3, Param4);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

template <typename P0, typename P1, typename P2, typename P3, typename P4, typename P5>
class Event6 : public BaseEvent {
public:
    static_assert(detail::kPlainParams<P0, P1, P2, P3, P4, P5>,
                  "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0, P1, P2, P3, P4, P5)>;

    Event6(int name, Callback callback)
        : BaseEvent(name, typeid(Event6<P0, P1, P2, P3, P4, P5>)),
          theCallback(std::move(callback)) {}

    Callback theCallback;
    P0 Param0{};
    P1 Param1{};
    P2 Param2{};
    P3 Param3{};
    P4 Param4{};
    P5 Param5{};

    void Assign(const P0& p0, const P1& p1, const P2& p2, const P3& p3, const P4& p4,
                const P5& p5) {
        Param0 = p0;
        Param1 = p1;
        Param2 = p2;
        Param3 = p3;
        Param4 = p4;
        Param5 = p5;
    }

    // Reading the values from the slots lets Dispatch keep one signature for all the shapes, which
    // a virtual method needs.
    void Dispatch() override {
        theCallback(Param0, Param1, Param2, Param3, Param4, Param5);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

// RemoveListener refuses more than six parameters at compile time, so a record of this class
// leaves its list only through RemoveAllListener or with the centre itself.
template <typename P0, typename P1, typename P2, typename P3, typename P4, typename P5, typename P6>
class Event7 : public BaseEvent {
public:
    static_assert(detail::kPlainParams<P0, P1, P2, P3, P4, P5, P6>,
                  "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0, P1, P2, P3, P4, P5, P6)>;

    Event7(int name, Callback callback)
        : BaseEvent(name, typeid(Event7<P0, P1, P2, P3, P4, P5, P6>)),
          theCallback(std::move(callback)) {}

    Callback theCallback;
    P0 Param0{};
    P1 Param1{};
    P2 Param2{};
    P3 Param3{};
    P4 Param4{};
    P5 Param5{};
    P6 Param6{};

    void Assign(const P0& p0, const P1& p1, const P2& p2, const P3& p3, const P4& p4, const P5& p5,
                const P6& p6) {
        Param0 = p0;
        Param1 = p1;
        Param2 = p2;
        Param3 = p3;
        Param4 = p4;
        Param5 = p5;
        Param6 = p6;
    }

    void Dispatch() override {
        theCallback(Param0, Param1, Param2, Param3, Param4, Param5, Param6);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

// The largest shape, with the same limit on removal as Event7. A ninth parameter would need a new
// record class and a matching EventOf specialisation.
template <typename P0, typename P1, typename P2, typename P3, typename P4, typename P5, typename P6,
          typename P7>
class Event8 : public BaseEvent {
public:
    static_assert(detail::kPlainParams<P0, P1, P2, P3, P4, P5, P6, P7>,
                  "event parameters are plain value types");
    using Callback = eng::Delegate<void(P0, P1, P2, P3, P4, P5, P6, P7)>;

    Event8(int name, Callback callback)
        : BaseEvent(name, typeid(Event8<P0, P1, P2, P3, P4, P5, P6, P7>)),
          theCallback(std::move(callback)) {}

    Callback theCallback;
    P0 Param0{};
    P1 Param1{};
    P2 Param2{};
    P3 Param3{};
    P4 Param4{};
    P5 Param5{};
    P6 Param6{};
    P7 Param7{};

    void Assign(const P0& p0, const P1& p1, const P2& p2, const P3& p3, const P4& p4, const P5& p5,
                const P6& p6, const P7& p7) {
        Param0 = p0;
        Param1 = p1;
        Param2 = p2;
        Param3 = p3;
        Param4 = p4;
        Param5 = p5;
        Param6 = p6;
        Param7 = p7;
    }

    void Dispatch() override {
        theCallback(Param0, Param1, Param2, Param3, Param4, Param5, Param6, Param7);
        if (OnDispatched)
            OnDispatched();
    }

    const eng::DelegateKey& CallbackKey() const override { return theCallback.Key(); }
    const std::string& CallbackName() const override { return theCallback.Name(); }
};

namespace detail {
// Declared but not defined, so a parameter list without a specialisation below, such as one of
// nine types, fails to compile.
template <typename... P>
struct EventOf;
template <>
struct EventOf<> {
    using type = Event0;
};

// The number of types selects the specialisation: EventFor<float> resolves to Event1<float>, and
// EventFor<> to Event0.
template <typename P0>
struct EventOf<P0> {
    using type = Event1<P0>;
};

template <typename P0, typename P1>
struct EventOf<P0, P1> {
    using type = Event2<P0, P1>;
};

template <typename P0, typename P1, typename P2>
struct EventOf<P0, P1, P2> {
    using type = Event3<P0, P1, P2>;
};

template <typename P0, typename P1, typename P2, typename P3>
struct EventOf<P0, P1, P2, P3> {
    using type = Event4<P0, P1, P2, P3>;
};

template <typename P0, typename P1, typename P2, typename P3, typename P4>
struct EventOf<P0, P1, P2, P3, P4> {
    using type = Event5<P0, P1, P2, P3, P4>;
};

template <typename P0, typename P1, typename P2, typename P3, typename P4, typename P5>
struct EventOf<P0, P1, P2, P3, P4, P5> {
    using type = Event6<P0, P1, P2, P3, P4, P5>;
};

template <typename P0, typename P1, typename P2, typename P3, typename P4, typename P5, typename P6>
struct EventOf<P0, P1, P2, P3, P4, P5, P6> {
    using type = Event7<P0, P1, P2, P3, P4, P5, P6>;
};

// AddListener and SendEvent both name their record class through EventFor, so they stop at eight
// parameters too.
template <typename P0, typename P1, typename P2, typename P3, typename P4, typename P5, typename P6,
          typename P7>
struct EventOf<P0, P1, P2, P3, P4, P5, P6, P7> {
    using type = Event8<P0, P1, P2, P3, P4, P5, P6, P7>;
};

}  // namespace detail

// The listener class of a callback or send taking P...
template <typename... P>
using EventFor = typename detail::EventOf<P...>::type;

}  // namespace GameBase
