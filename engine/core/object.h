#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace eng {

class Scene;
class World;
struct TypeInfo;

// A node of the scene: name, active flag, layer, tag, a transform and ordered components.
// Created through World::CreateObject and destroyed through Destroy (at the end of the frame).
class GameObject : public WorldItem {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    // 0 to 31; anything else throws ArgumentError.
    void SetLayer(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Waking, enabling or disabling the components below as the hierarchy state changes.
    void SetActive(bool active);
    bool IsPendingDestroy() const { return pendingDestroy_; }

    Transform& GetTransform() { return *transform_; }
    const Transform& GetTransform() const { return *transform_; }
    World& GetWorld() const { return *world_; }
    // The scene of this object's root.
    Scene* GetScene() const;

    // Adds a T built from args; wakes it at once when the object is active in the hierarchy
    // (outside a batch build).
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);
    // Adds an already built component (registry factories); every hook is assumed overridden.
    Component& AddComponent(std::unique_ptr<Component> component);

    // First component that is a T (derived classes count), or null.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    // First component whose registered type is, or derives from, the given one.
    Component* GetComponent(const TypeInfo& type) const;
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    // Self first, then the hierarchy depth-first pre-order; inactive objects when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    Component* ComponentAt(int index) const;

private:
    friend class World;
    friend class Transform;

    Component& Attach(std::unique_ptr<Component> component, std::uint32_t hookMask);
    template <typename T>
    void Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    bool batched_ = false;
    Scene* scene_ = nullptr;  // set on roots
    std::size_t ownerIndex_ = 0;
    std::unique_ptr<Transform> transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

namespace detail {
// Bits of the per-frame hooks a class overrides, so the loop skips the empty ones.
enum HookBits : std::uint32_t {
    kHookFixed = 1u << 0,
    kHookFrame = 1u << 1,
    kHookLate = 1u << 2,
    kHookGui = 1u << 3,
};

template <typename T>
constexpr std::uint32_t HookMaskOf() {
    std::uint32_t mask = 0;
    // A hook is "not overridden" only when &T::Hook names Component's own member; an
    // inaccessible (protected or private) override counts as overridden.
    if constexpr (!requires { &T::OnFixedStep; }) {
        mask |= kHookFixed;
    } else if constexpr (!std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>) {
        mask |= kHookFixed;
    }
    if constexpr (!requires { &T::OnFrame; }) {
        mask |= kHookFrame;
    } else if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) {
        mask |= kHookFrame;
    }
    if constexpr (!requires { &T::OnLateFrame; }) {
        mask |= kHookLate;
    } else if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) {
        mask |= kHookLate;
    }
    if constexpr (!requires { &T::OnGui; }) {
        mask |= kHookGui;
    } else if constexpr (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) {
        mask |= kHookGui;
    }
    return mask;
}
}  // namespace detail

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned), detail::HookMaskOf<T>());
    return ref;
}

template <typename T>
void GameObject::Collect(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_)
        return;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get())) {
            out.push_back(t);
            if (firstOnly)
                return;
        }
    }
    for (Transform* child : transform_->Children()) {
        child->GetObject().Collect(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty())
            return;
    }
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Collect(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Collect(out, includeInactive, false);
    return out;
}

}  // namespace eng
