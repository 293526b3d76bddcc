#pragma once

#include <functional>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/json_text.h"
#include "engine/core/type_registry.h"

namespace eng {

struct AssetObject;
class WorldItem;

// How a list field's elements are read: the list type is registered in the type registry (its
// TypeInfo is the field's `type`), and this adapter resizes it and reaches its elements.
struct ListAdapter {
    FieldKind elementKind = FieldKind::Custom;
    const TypeInfo* elementType = nullptr;  // enums and structs
    std::function<void(void* list, std::size_t size)> resize;
    std::function<void*(void* list, std::size_t index)> element;
    std::function<std::size_t(const void* list)> size;
};

// The adapter of a registered list type, or null.
const ListAdapter* FindListAdapter(const TypeInfo& listType);
void AddListAdapter(const std::type_info& listType, ListAdapter adapter);

// Registers std::vector<E> as a list type whose elements are of the given kind.
template <typename E>
TypeInfo& RegisterListType(TypeRegistry& registry, std::string fullName, FieldKind elementKind,
                           const TypeInfo* elementType = nullptr) {
    using L = std::vector<E>;
    TypeInfo* existing = const_cast<TypeInfo*>(registry.Of<L>());
    if (existing != nullptr) {
        return *existing;
    }
    TypeInfo& info = registry.Register<L>(std::move(fullName)).Info();
    AddListAdapter(typeid(L),
                   {elementKind, elementType,
                    [](void* list, std::size_t n) { static_cast<L*>(list)->resize(n); },
                    [](void* list, std::size_t i) -> void* { return &(*static_cast<L*>(list))[i]; },
                    [](const void* list) { return static_cast<const L*>(list)->size(); }});
    return info;
}

// How a value type that is neither a record nor a list is read and written (FieldKind::Custom,
// the type registered in the type registry as the field's `type`). `read` with a null target
// only checks; both answer false with the reason.
struct CustomAdapter {
    std::function<bool(void* target, const OrderedJson& value, std::string* why)> read;
    std::function<bool(const void* source, OrderedJson* out, std::string* why)> write;
};

// The adapter of a registered custom type, or null.
const CustomAdapter* FindCustomAdapter(const TypeInfo& type);
void AddCustomAdapter(const std::type_info& type, CustomAdapter adapter);

// What went wrong while reading fields: the field's path ("CampColorAry/3") and the reason.
struct FieldError {
    std::string field;
    std::string what;
};

// What object trees add to field reading: {"ref": id} and {"asset": name} values. A null target
// only checks. Without a context both are refused.
struct FieldContext {
    std::function<bool(long long id, FieldKind kind, const TypeInfo* type, void* target,
                       std::string* why)>
        ref;
    std::function<bool(const std::string& name, void* target, std::string* why)> asset;
};

// Reads a JSON object of field values into an instance through the type's field table. Unknown
// fields and values of the wrong kind are errors; missing fields keep their defaults. With a
// null instance the values are only checked.
bool ReadFields(const TypeInfo& type, void* instance, const OrderedJson& fields, FieldError* error,
                const FieldContext* context = nullptr);

// Reads one value of a field's kind (a null target only checks).
bool ReadFieldValue(FieldKind kind, const TypeInfo* type, void* target, const OrderedJson& value,
                    const std::string& path, FieldError* error,
                    const FieldContext* context = nullptr);

// Writes a field value as the reader reads it. References go through `ref` (which answers the
// JSON to write, or none to refuse), assets through `asset`.
struct FieldWriteContext {
    std::function<std::optional<OrderedJson>(WorldItem* item)> ref;
    std::function<OrderedJson(const AssetObject& asset)> asset;
};
bool WriteFieldValue(FieldKind kind, const TypeInfo* type, void* source, OrderedJson* out,
                     const FieldWriteContext& context, std::string* error);
bool WriteFields(const TypeInfo& type, void* instance, OrderedJson* out,
                 const FieldWriteContext& context, std::string* error);

// The registered type of asset fields (an eng::AssetObject member, FieldKind::Custom).
const TypeInfo& RegisterAssetObjectType(TypeRegistry& registry);

}  // namespace eng
