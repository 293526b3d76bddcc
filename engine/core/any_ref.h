#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace eng {

// A shared handle to a value of any type, remembering that type. A default AnyRef holds nothing;
// Empty() is a distinct, non-null object with no content, equal only to itself.
class AnyRef {
public:
    AnyRef() = default;

    template <typename T, typename... Args>
    static AnyRef Make(Args&&... args) {
        AnyRef r;
        r.value_ = std::make_shared<T>(std::forward<Args>(args)...);
        r.type_ = &typeid(T);
        return r;
    }

    // Shares an existing object.
    template <typename T>
    static AnyRef Share(std::shared_ptr<T> value) {
        AnyRef r;
        if (value) {
            r.type_ = &typeid(T);
            r.value_ = std::move(value);
        }
        return r;
    }

    static AnyRef Empty();

    template <typename T>
    bool Is() const {
        return type_ != nullptr && *type_ == typeid(T);
    }

    // The value when it is a T, else null.
    template <typename T>
    T* As() const {
        return Is<T>() ? static_cast<T*>(value_.get()) : nullptr;
    }

    bool IsNull() const { return value_ == nullptr; }
    explicit operator bool() const { return value_ != nullptr; }
    const std::type_info* Type() const { return type_; }

    // Identity: two handles are equal when they share the same object.
    friend bool operator==(const AnyRef& a, const AnyRef& b) { return a.value_ == b.value_; }

private:
    std::shared_ptr<void> value_;
    const std::type_info* type_ = nullptr;
};

}  // namespace eng
