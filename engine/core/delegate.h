#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace eng {

// Identity of a delegate: what makes two delegates "the same listener". For a member function it
// is the target object plus the member pointer's bits; for a free function the function's
// address; for any other callable an explicit key chosen by its maker.
struct DelegateKey {
    const void* target = nullptr;
    const std::type_info* kind = nullptr;  // class of the member pointer, or of the key family
    unsigned char bits[2 * sizeof(void*)] = {};

    friend bool operator==(const DelegateKey& a, const DelegateKey& b) {
        return a.target == b.target &&
               (a.kind == b.kind || (a.kind && b.kind && *a.kind == *b.kind)) &&
               std::memcmp(a.bits, b.bits, sizeof a.bits) == 0;
    }
};

namespace detail {
struct FreeFunctionKind {};
struct ExplicitKeyKind {};

// "&Class::Method" or "Namespace::Function" → "Method" / "Function".
constexpr std::string_view ShortCallableName(std::string_view text) {
    while (!text.empty() && (text.front() == '&' || text.front() == ' '))
        text.remove_prefix(1);
    auto pos = text.rfind("::");
    if (pos != std::string_view::npos)
        text.remove_prefix(pos + 2);
    return text;
}

template <typename P>
void CopyBits(DelegateKey& key, const P& pointer) {
    static_assert(sizeof(P) <= sizeof key.bits, "pointer too large for a delegate key");
    std::memcpy(key.bits, &pointer, sizeof(P));
}
}  // namespace detail

template <typename Signature>
class Delegate;

// A callable with an identity and a name. Made with ENG_METHOD(obj, &Class::Method),
// ENG_FUNC(function) or Delegate(key, name, callable).
template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;

    // Any callable with an explicit identity key (for instance the owner's address).
    template <typename F>
    Delegate(const void* key, std::string name, F&& callable)
        : fn_(std::forward<F>(callable)), name_(std::move(name)) {
        key_.target = key;
        key_.kind = &typeid(detail::ExplicitKeyKind);
    }

    Delegate(DelegateKey key, std::string name, std::function<R(Args...)> fn)
        : fn_(std::move(fn)), key_(key), name_(std::move(name)) {}

    // A delegate of a compatible signature keeps its identity, so a handler taking a base type
    // can be registered for several derived ones and removed again.
    template <typename R2, typename... Args2>
    requires(!std::is_same_v<R(Args...), R2(Args2...)> &&
             std::is_invocable_r_v<R, std::function<R2(Args2...)>, Args...>)
        Delegate(const Delegate<R2(Args2...)>& other)
        : fn_(other.Function()), key_(other.Key()), name_(other.Name()) {}

    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    const std::string& Name() const { return name_; }
    const DelegateKey& Key() const { return key_; }
    const void* Target() const { return key_.target; }
    const std::function<R(Args...)>& Function() const { return fn_; }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.key_ == b.key_; }

private:
    std::function<R(Args...)> fn_;
    DelegateKey key_;
    std::string name_;
};

// What ENG_METHOD makes: converts to any Delegate whose arguments the method accepts.
template <typename C, typename M>
class MethodBinding {
public:
    MethodBinding(C* target, M method, std::string_view name)
        : target_(target), method_(method), name_(name) {}

    template <typename R, typename... Args>
    operator Delegate<R(Args...)>() const {
        DelegateKey key;
        key.target = target_;
        key.kind = &typeid(C);
        detail::CopyBits(key, method_);
        C* target = target_;
        M method = method_;
        return Delegate<R(Args...)>(key, std::string(name_), [target, method](Args... args) -> R {
            if constexpr (std::is_void_v<R>) {
                std::invoke(method, target, std::forward<Args>(args)...);
            } else {
                return std::invoke(method, target, std::forward<Args>(args)...);
            }
        });
    }

private:
    C* target_;
    M method_;
    std::string_view name_;
};

template <typename F>
class FunctionBinding {
public:
    FunctionBinding(F* fn, std::string_view name) : fn_(fn), name_(name) {}

    template <typename R, typename... Args>
    operator Delegate<R(Args...)>() const {
        DelegateKey key;
        key.kind = &typeid(detail::FreeFunctionKind);
        detail::CopyBits(key, fn_);
        F* fn = fn_;
        return Delegate<R(Args...)>(key, std::string(name_), [fn](Args... args) -> R {
            if constexpr (std::is_void_v<R>) {
                fn(std::forward<Args>(args)...);
            } else {
                return fn(std::forward<Args>(args)...);
            }
        });
    }

private:
    F* fn_;
    std::string_view name_;
};

template <typename C, typename M>
MethodBinding<C, M> BindMethod(C* target, M method, std::string_view text) {
    return MethodBinding<C, M>(target, method, detail::ShortCallableName(text));
}

template <typename F>
FunctionBinding<F> BindFunction(F* fn, std::string_view text) {
    return FunctionBinding<F>(fn, detail::ShortCallableName(text));
}

}  // namespace eng

// ENG_METHOD(this, &Screen::OnClose): a delegate on a member function, named "OnClose".
#define ENG_METHOD(target, method) ::eng::BindMethod((target), (method), #method)
// ENG_FUNC(OnTick): a delegate on a free or static function, named "OnTick".
#define ENG_FUNC(fn) ::eng::BindFunction(&fn, #fn)
