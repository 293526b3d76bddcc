/*
 * Moves field values between JSON and live objects by walking registered type tables. ReadFields
 * finds the field for each key and hands its value to ReadFieldValue, which recurses through
 * records and lists while extending a path for error reports. WriteFields and WriteFieldValue
 * mirror this and add field names to the error as they unwind. List and custom types are reached
 * through two adapter maps under one mutex, so a list type needs its adapter added before its
 * fields are read or written. Reading stops at the first error, and values stored before it stay
 * stored.
 */
#include "engine/assets/field_io.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/assets/asset_handle.h"
#include "engine/core/color.h"
#include "engine/core/ref.h"

namespace eng {
namespace {

// A function-local static is built on first use, so adapters can be registered from other static
// initializers whatever order those run in. The two maps below rely on the same rule.
std::mutex& AdapterMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<std::type_index, ListAdapter>& Adapters() {
    static std::unordered_map<std::type_index, ListAdapter> adapters;
    return adapters;
}

std::unordered_map<std::type_index, CustomAdapter>& CustomAdapters() {
    static std::unordered_map<std::type_index, CustomAdapter> adapters;
    return adapters;
}

// Returning false lets callers write both "return Fail(...)" and "check || Fail(...)". The error
// pointer may be null when only the answer matters.
bool Fail(FieldError* error, const std::string& path, std::string what) {
    if (error != nullptr) {
        *error = {path, std::move(what)};
    }
    return false;
}

// The array length must match exactly. Numbers are stored as they are checked, so for three floats
// [1, 2, "x"] writes the first two and then answers false.
bool ReadFloats(const OrderedJson& value, float* out, std::size_t count) {
    if (!value.is_array() || value.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            return false;
        }
        if (out != nullptr) {
            out[i] = value[i].get<float>();
        }
    }
    return true;
}

// The caller's field kind is the only thing that ties target to T, so the kind and the member's
// real type must agree. A null target drops the value, which is how check-only reading works.
template <typename T>
void Store(void* target, const T& value) {
    if (target != nullptr) {
        *static_cast<T*>(target) = value;
    }
}

// Gives the address of the first component; ReadFloats writes on from there, which relies on the
// components lying next to each other in x, y, z, w order.
template <typename V>
float* FloatsOf(void* target) {
    return target == nullptr ? nullptr : &static_cast<V*>(target)->x;
}

}  // namespace

const ListAdapter* FindListAdapter(const TypeInfo& listType) {
    if (listType.cppType == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(AdapterMutex());
    auto it = Adapters().find(std::type_index(*listType.cppType));
    // The pointer is used after the lock is released. Inserting other types does not move an
    // unordered_map's elements, and nothing here erases them, so it stays valid.
    return it == Adapters().end() ? nullptr : &it->second;
}

void AddListAdapter(const std::type_info& listType, ListAdapter adapter) {
    std::lock_guard lock(AdapterMutex());
    // Registering a type again replaces its adapter in place, so pointers handed out earlier then
    // see the new one.
    Adapters().insert_or_assign(std::type_index(listType), std::move(adapter));
}

const CustomAdapter* FindCustomAdapter(const TypeInfo& type) {
    if (type.cppType == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(AdapterMutex());
    auto it = CustomAdapters().find(std::type_index(*type.cppType));
    return it == CustomAdapters().end() ? nullptr : &it->second;
}

void AddCustomAdapter(const std::type_info& type, CustomAdapter adapter) {
    std::lock_guard lock(AdapterMutex());
    CustomAdapters().insert_or_assign(std::type_index(type), std::move(adapter));
}

bool ReadFieldValue(FieldKind kind, const TypeInfo* type, void* target, const OrderedJson& value,
                    const std::string& path, FieldError* error, const FieldContext* context) {
    // Tested before the switch, so an object whose only key is "asset" is taken as an asset
    // reference for every kind. It never reaches a custom adapter or the record case.
    if (value.is_object() && value.size() == 1 && value.contains("asset")) {
        if (context == nullptr || !context->asset || kind != FieldKind::Custom || type == nullptr ||
            type->cppType == nullptr || *type->cppType != typeid(AssetObject)) {
            return Fail(error, path, "not an asset field");
        }
        if (!value["asset"].is_string()) {
            return Fail(error, path, "expected an asset address");
        }
        std::string why;
        // The callback gets the target even when it is null and must then only check the name. Its
        // reason becomes the error under this field's path.
        return context->asset(value["asset"].get<std::string>(), target, &why) ||
               Fail(error, path, why);
    }
    switch (kind) {
        case FieldKind::Bool:
            if (!value.is_boolean()) {
                return Fail(error, path, "expected a bool");
            }
            Store(target, value.get<bool>());
            return true;
        case FieldKind::Int:
            // Numbers written with a fraction, even 3.0, are refused. The range is tested on the
            // 64-bit value before narrowing, so 2147483648 is an error and does not wrap to a
            // negative int.
            if (!value.is_number_integer() ||
                value.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                value.get<std::int64_t>() > std::numeric_limits<int>::max()) {
                return Fail(error, path, "expected an int");
            }
            Store(target, value.get<int>());
            return true;
        case FieldKind::Int64:
            if (!value.is_number_integer()) {
                return Fail(error, path, "expected an integer");
            }
            Store(target, value.get<std::int64_t>());
            return true;
        case FieldKind::Float:
            // Whole numbers are accepted here as well, so 3 reads as 3.0.
            if (!value.is_number()) {
                return Fail(error, path, "expected a number");
            }
            Store(target, value.get<float>());
            return true;
        case FieldKind::Double:
            if (!value.is_number()) {
                return Fail(error, path, "expected a number");
            }
            Store(target, value.get<double>());
            return true;
        case FieldKind::String:
            if (!value.is_string()) {
                return Fail(error, path, "expected a string");
            }
            Store(target, value.get<std::string>());
            return true;
        case FieldKind::Vec2:
            return ReadFloats(value, FloatsOf<glm::vec2>(target), 2) ||
                   Fail(error, path, "expected [x, y]");
        case FieldKind::Vec3:
            return ReadFloats(value, FloatsOf<glm::vec3>(target), 3) ||
                   Fail(error, path, "expected [x, y, z]");
        case FieldKind::Vec4:
            return ReadFloats(value, FloatsOf<glm::vec4>(target), 4) ||
                   Fail(error, path, "expected [x, y, z, w]");
        case FieldKind::Quat: {
            // Read into a local array first, because the order has to change and a bad value then
            // leaves the target untouched.
            float q[4];
            if (!ReadFloats(value, q, 4)) {
                return Fail(error, path, "expected [x, y, z, w]");
            }
            // The data holds x, y, z, w but the constructor takes w first: [0, 0, 0, 1] becomes
            // glm::quat(1, 0, 0, 0), the identity.
            Store(target, glm::quat(q[3], q[0], q[1], q[2]));
            return true;
        }
        case FieldKind::Color:
            return ReadFloats(value, target == nullptr ? nullptr : &static_cast<Color*>(target)->r,
                              4) ||
                   Fail(error, path, "expected [r, g, b, a]");
        case FieldKind::Enum: {
            if (type == nullptr || !value.is_string()) {
                return Fail(error, path, "expected an enumeration member name");
            }
            // Members are matched by name only; a number in the data is refused above.
            const auto* member = type->Member(value.get_ref<const std::string&>());
            if (member == nullptr) {
                return Fail(error, path,
                            fmt::format("{} has no member \"{}\"", type->fullName,
                                        value.get_ref<const std::string&>()));
            }
            // Enumerations of the game are int-sized.
            int v = static_cast<int>(member->value);
            // The enumeration's C++ type is not known here, so the bytes of the int are copied and
            // not assigned through a typed pointer.
            if (target != nullptr) {
                std::memcpy(target, &v, sizeof v);
            }
            return true;
        }
        case FieldKind::Struct:
            if (type == nullptr || !value.is_object()) {
                return Fail(error, path, "expected a record");
            }
            for (const auto& [key, member] : value.items()) {
                const auto* field = type->Field(key);
                if (field == nullptr) {
                    return Fail(error, path + "/" + key, "unknown field");
                }
                // In check-only mode there is no instance to reach into, so null is passed down
                // and nested values are still checked in full.
                void* inner = target == nullptr ? nullptr : field->access(target);
                if (!ReadFieldValue(field->kind, field->type, inner, member, path + "/" + key,
                                    error, context)) {
                    return false;
                }
            }
            return true;
        case FieldKind::List: {
            const auto* adapter = type == nullptr ? nullptr : FindListAdapter(*type);
            if (adapter == nullptr) {
                return Fail(error, path, "list type without an adapter");
            }
            if (!value.is_array()) {
                return Fail(error, path, "expected a list");
            }
            // Resizing comes before any element is fetched, since it may move the elements. The
            // list ends up exactly as long as the array, and an empty array empties it. Elements
            // that were already there are read over, so record fields missing from the data keep
            // their previous values.
            if (target != nullptr) {
                adapter->resize(target, value.size());
            }
            for (std::size_t i = 0; i < value.size(); ++i) {
                void* element = target == nullptr ? nullptr : adapter->element(target, i);
                if (!ReadFieldValue(adapter->elementKind, adapter->elementType, element, value[i],
                                    fmt::format("{}/{}", path, i), error, context)) {
                    return false;
                }
            }
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // Null is accepted before the context is looked at, so it passes even where references
            // cannot be resolved. The target is left as it is.
            if (value.is_null()) {
                return true;
            }
            if (context == nullptr || !context->ref) {
                return Fail(error, path, "references are only resolved inside object trees");
            }
            // The object may hold nothing besides "ref"; an extra key is an error.
            if (!value.is_object() || value.size() != 1 || !value.contains("ref") ||
                !value["ref"].is_number_integer()) {
                return Fail(error, path, "expected {\"ref\": id}");
            }
            std::string why;
            return context->ref(value["ref"].get<long long>(), kind, type, target, &why) ||
                   Fail(error, path, why);
        }
        case FieldKind::Custom:
            // A registered adapter comes first. One without a read function falls through to the
            // asset case below.
            if (const auto* adapter = type == nullptr ? nullptr : FindCustomAdapter(*type);
                adapter != nullptr && adapter->read) {
                std::string why;
                return adapter->read(target, value, &why) || Fail(error, path, why);
            }
            // Null clears an asset field. Named assets were handled before the switch, so any
            // other value for this type ends in the error at the bottom.
            if (value.is_null() && type != nullptr && type->cppType != nullptr &&
                *type->cppType == typeid(AssetObject)) {
                if (target != nullptr) {
                    *static_cast<AssetObject*>(target) = AssetObject();
                }
                return true;
            }
            break;
    }
    return Fail(error, path, "field kind cannot be read from data");
}

// Paths start at the key itself, with no leading slash, and grow in ReadFieldValue: element 2 of a
// list field "Waves" is reported as "Waves/2". If fields is not an object at all, the path is
// empty.
bool ReadFields(const TypeInfo& type, void* instance, const OrderedJson& fields, FieldError* error,
                const FieldContext* context) {
    if (!fields.is_object()) {
        return Fail(error, "", "fields are not an object");
    }
    for (const auto& [key, value] : fields.items()) {
        const auto* field = type.Field(key);
        if (field == nullptr) {
            return Fail(error, key, "unknown field");
        }
        void* target = instance == nullptr ? nullptr : field->access(instance);
        if (!ReadFieldValue(field->kind, field->type, target, value, key, error, context)) {
            return false;
        }
    }
    return true;
}

// Unlike the reader, this has no check-only mode: source and out must not be null, and error must
// not be null either, since failures write through it.
bool WriteFieldValue(FieldKind kind, const TypeInfo* type, void* source, OrderedJson* out,
                     const FieldWriteContext& context, std::string* error) {
    // Starts from a fresh array, so whatever out held is replaced, and returns true so that the
    // cases can return the call directly.
    auto floats = [&](const float* f, int n) {
        *out = OrderedJson::array();
        for (int i = 0; i < n; ++i) {
            out->push_back(f[i]);
        }
        return true;
    };
    switch (kind) {
        case FieldKind::Bool:
            *out = *static_cast<bool*>(source);
            return true;
        case FieldKind::Int:
            *out = *static_cast<int*>(source);
            return true;
        case FieldKind::Int64:
            *out = *static_cast<std::int64_t*>(source);
            return true;
        case FieldKind::Float:
            *out = *static_cast<float*>(source);
            return true;
        case FieldKind::Double:
            *out = *static_cast<double*>(source);
            return true;
        case FieldKind::String:
            *out = *static_cast<std::string*>(source);
            return true;
        case FieldKind::Vec2:
            return floats(&static_cast<glm::vec2*>(source)->x, 2);
        case FieldKind::Vec3:
            return floats(&static_cast<glm::vec3*>(source)->x, 3);
        case FieldKind::Vec4:
            return floats(&static_cast<glm::vec4*>(source)->x, 4);
        case FieldKind::Quat: {
            const auto& q = *static_cast<glm::quat*>(source);
            // Components are picked by name, so the result does not depend on how the quaternion
            // is laid out in memory. The order matches what the reader expects.
            const float f[4] = {q.x, q.y, q.z, q.w};
            return floats(f, 4);
        }
        case FieldKind::Color:
            return floats(&static_cast<Color*>(source)->r, 4);
        case FieldKind::Enum: {
            int v = 0;
            std::memcpy(&v, source, sizeof v);
            // The std::int64_t argument picks the lookup by value, where the reader looks up by
            // name. A value with no name must fail because the reader takes nothing else: 3 cannot
            // be written if only 0, 1 and 2 are named.
            const auto* member = type == nullptr ? nullptr : type->Member(std::int64_t{v});
            if (member == nullptr) {
                *error = fmt::format("enumeration value {} has no member name", v);
                return false;
            }
            *out = member->name;
            return true;
        }
        case FieldKind::Struct:
            return type != nullptr && WriteFields(*type, source, out, context, error);
        case FieldKind::List: {
            const auto* adapter = type == nullptr ? nullptr : FindListAdapter(*type);
            // The size function is needed only for writing; an adapter without one can still be
            // used for reading.
            if (adapter == nullptr || !adapter->size) {
                *error = "list type without an adapter";
                return false;
            }
            *out = OrderedJson::array();
            auto n = adapter->size(source);
            for (std::size_t i = 0; i < n; ++i) {
                OrderedJson element;
                if (!WriteFieldValue(adapter->elementKind, adapter->elementType,
                                     adapter->element(source, i), &element, context, error)) {
                    return false;
                }
                out->push_back(std::move(element));
            }
            return true;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            // The field may refer to a more specific type, so its bytes are copied into a
            // Ref<WorldItem>. This needs every reference type used in fields to share that size
            // and layout.
            Ref<WorldItem> ref;
            std::memcpy(static_cast<void*>(&ref), source, sizeof ref);
            WorldItem* item = ref.Get();
            // A reference that yields no item is written as null and needs no callback.
            if (item == nullptr) {
                *out = nullptr;
                return true;
            }
            // No callback and a callback that answers none are treated alike: the write is
            // refused, so no reference is dropped silently.
            auto json = context.ref ? context.ref(item) : std::nullopt;
            if (!json) {
                *error = "reference cannot be written";
                return false;
            }
            *out = std::move(*json);
            return true;
        }
        case FieldKind::Custom:
            // As in reading, a registered adapter wins over the built-in handling of assets.
            if (const auto* adapter = type == nullptr ? nullptr : FindCustomAdapter(*type);
                adapter != nullptr && adapter->write) {
                return adapter->write(source, out, error);
            }
            // Without an asset callback even an empty asset field is refused. With one, an empty
            // asset becomes null, which the reader turns back into a default AssetObject.
            if (type != nullptr && type->cppType != nullptr &&
                *type->cppType == typeid(AssetObject) && context.asset) {
                const auto& asset = *static_cast<AssetObject*>(source);
                *out = asset.value ? context.asset(asset) : OrderedJson(nullptr);
                return true;
            }
            break;
    }
    *error = "field kind cannot be written";
    return false;
}

// Writes every field in table order, including those still at their defaults. After a failure, out
// holds the fields written so far.
bool WriteFields(const TypeInfo& type, void* instance, OrderedJson* out,
                 const FieldWriteContext& context, std::string* error) {
    *out = OrderedJson::object();
    for (const auto& field : type.fields) {
        OrderedJson value;
        // On failure each level puts its field name in front, giving for example "Stats: Team:
        // enumeration value 9 has no member name". List positions are not part of this text.
        if (!WriteFieldValue(field.kind, field.type, field.access(instance), &value, context,
                             error)) {
            *error = field.name + ": " + *error;
            return false;
        }
        (*out)[field.name] = std::move(value);
    }
    return true;
}

// Can be called repeatedly: later calls return the entry already registered. No adapter is added,
// because the reader and writer recognise this type by its typeid.
const TypeInfo& RegisterAssetObjectType(TypeRegistry& registry) {
    if (const auto* existing = registry.Of<AssetObject>()) {
        return *existing;
    }
    return registry.Register<AssetObject>("eng.AssetObject").Info();
}

}  // namespace eng
