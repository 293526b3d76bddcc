#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

class Component;
class GameObject;

// What a field holds, for the file readers that fill objects from data.
enum class FieldKind {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Enum,
    ObjectRef,
    ComponentRef,
    List,
    Struct,
    Custom
};

struct TypeInfo;
class TypeRegistry;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Custom;
    // The field's own type for enums, references, lists and structs; may be null.
    const TypeInfo* type = nullptr;
    // The address of the field inside an instance of the owning class.
    std::function<void*(void* instance)> access;
};

struct EnumMember {
    std::string name;
    std::int64_t value;
};

// One registered class or enumeration.
struct TypeInfo {
    std::string fullName;   // "Hotfix.UI.UIGain"
    std::string shortName;  // "UIGain"
    const TypeInfo* base = nullptr;
    const std::type_info* cppType = nullptr;
    bool isEnum = false;
    // Builds a free-standing instance (screens, data assets); null when not creatable.
    std::function<std::shared_ptr<void>()> create;
    // Adds an instance to an object (components); null for non-components.
    std::function<Component&(GameObject&)> addTo;
    std::vector<FieldInfo> fields;
    std::vector<EnumMember> members;

    // True for this type and every type deriving from it.
    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other)
                return true;
        return false;
    }
    const FieldInfo* Field(std::string_view name) const;
    // Enumeration member by name / by value; null when absent.
    const EnumMember* Member(std::string_view name) const;
    const EnumMember* Member(std::int64_t value) const;
};

// Builder returned by TypeRegistry::Register, for chaining.
template <typename T>
class TypeBuilder {
public:
    TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(&registry), info_(&info) {}

    template <typename B>
    TypeBuilder& Base();
    TypeBuilder& Base(const TypeInfo& base) {
        info_->base = &base;
        return *this;
    }
    TypeBuilder& Creatable() {
        info_->create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
        return *this;
    }
    template <typename M>
    TypeBuilder& Field(std::string name, M T::*member, FieldKind kind,
                       const TypeInfo* type = nullptr) {
        info_->fields.push_back({std::move(name), kind, type, [member](void* instance) -> void* {
                                     return &(static_cast<T*>(instance)->*member);
                                 }});
        return *this;
    }
    TypeInfo& Info() { return *info_; }
    operator TypeInfo&() { return *info_; }

private:
    TypeRegistry* registry_;
    TypeInfo* info_;
};

// Replaces reflection: each class is registered once, explicitly, by a module's registration
// function called at start-up (self-registering statics would be dropped by the linker).
class TypeRegistry {
public:
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Registers T under its full dotted name. A name or a C++ type registered twice throws
    // ArgumentError naming both registrations. Components get their factory automatically.
    template <typename T>
    TypeBuilder<T> Register(std::string fullName);
    // An enumeration with its member names.
    template <typename E>
    TypeInfo& RegisterEnum(std::string fullName, std::vector<EnumMember> members);

    const TypeInfo* ByFullName(std::string_view fullName) const;
    // Ordinal, case-sensitive. Null when absent or ambiguous (ambiguous() says which).
    const TypeInfo* ByShortName(std::string_view shortName) const;
    // Every registration with this short name (more than one: ambiguous).
    std::vector<const TypeInfo*> AllByShortName(std::string_view shortName) const;
    // Full name first, then a unique short name; an ambiguous short name logs an error naming
    // the candidates and answers null.
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* ByType(const std::type_info& type) const;
    template <typename T>
    const TypeInfo* Of() const {
        return ByType(typeid(T));
    }
    // T is registered and derives (in the registry) from the class registered as base.
    bool IsA(const TypeInfo& type, const TypeInfo& base) const { return type.IsA(base); }

    std::size_t Count() const { return types_.size(); }

private:
    TypeInfo& Add(std::string fullName, const std::type_info* cppType);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byFull_;
    std::multimap<std::string, TypeInfo*, std::less<>> byShort_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Readable C++ name of a type (demangled).
std::string DemangledName(const std::type_info& type);

}  // namespace eng

#include "engine/core/errors.h"
#include "engine/core/object.h"

namespace eng {

template <typename T>
template <typename B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    static_assert(std::is_base_of_v<B, T>, "Base<B>() needs T to derive from B");
    const TypeInfo* base = registry_->template Of<B>();
    if (!base)
        throw ArgumentError("base " + DemangledName(typeid(B)) + " of " + info_->fullName +
                            " is not registered");
    info_->base = base;
    return *this;
}

template <typename T>
TypeBuilder<T> TypeRegistry::Register(std::string fullName) {
    TypeInfo& info = Add(std::move(fullName), &typeid(T));
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>) {
        info.addTo = [](GameObject& object) -> Component& { return object.AddComponent<T>(); };
    } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    }
    return TypeBuilder<T>(*this, info);
}

template <typename E>
TypeInfo& TypeRegistry::RegisterEnum(std::string fullName, std::vector<EnumMember> members) {
    TypeInfo& info = Add(std::move(fullName), &typeid(E));
    info.isEnum = true;
    info.members = std::move(members);
    return info;
}

}  // namespace eng
