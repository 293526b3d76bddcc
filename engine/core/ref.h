#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace eng {

// Base of everything a weak handle can point at (objects, components, transforms). The world
// hands out a slot and a generation; destroying the item bumps the generation.
class WorldItem {
public:
    WorldItem() = default;
    WorldItem(const WorldItem&) = delete;
    WorldItem& operator=(const WorldItem&) = delete;
    virtual ~WorldItem() = default;

    std::uint32_t HandleSlot() const { return slot_; }
    std::uint32_t HandleGeneration() const { return generation_; }

private:
    friend class World;
    std::uint32_t slot_ = UINT32_MAX;
    std::uint32_t generation_ = 0;
};

namespace detail {
// Resolves a slot and generation in the current engine's world; null when gone.
WorldItem* ResolveHandle(std::uint32_t slot, std::uint32_t generation);
}  // namespace detail

// Weak handle to an object, component or transform: reads as none once the target is destroyed
// (after the end-of-frame destruction), and when no engine is alive.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) {
            slot_ = target->HandleSlot();
            generation_ = target->HandleGeneration();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <typename U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other)
        : slot_(other.Slot()), generation_(other.Generation()) {}

    T* Get() const {
        if (slot_ == UINT32_MAX)
            return nullptr;
        WorldItem* item = detail::ResolveHandle(slot_, generation_);
        if constexpr (std::is_same_v<T, WorldItem>) {
            return item;
        } else {
            // Most handles name an item of exactly their class: one type identity compare
            // spares the walk of the class tree (the name compares of dynamic_cast).
            if (item != nullptr && &typeid(*item) == &typeid(T))
                return static_cast<T*>(item);
            return dynamic_cast<T*>(item);
        }
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Ref(); }

    // The same handle of a related class, none when the target is not a U.
    template <typename U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    std::uint32_t Slot() const { return slot_; }
    std::uint32_t Generation() const { return generation_; }

    // Identity of the target; two none handles are equal.
    friend bool operator==(const Ref& a, const Ref& b) {
        return a.slot_ == b.slot_ && a.generation_ == b.generation_;
    }
    // A handle whose target is gone equals null.
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    std::uint32_t slot_ = UINT32_MAX;
    std::uint32_t generation_ = 0;
};

}  // namespace eng
