/*
 * Resolves the behaviour type names found in graph files, then either checks their fields or
 * builds an instance with the fields filled in. Both paths share one lookup, which accepts only
 * creatable types derived from the registered base. Problems come back as text naming the type.
 */
#include "engine/anim/state_behaviour_types.h"

#include <fmt/format.h>

#include "engine/assets/field_io.h"

namespace eng {

const TypeInfo& StateBehaviourType(TypeRegistry& types) {
    if (const TypeInfo* existing = types.Of<StateBehaviour>())
        return *existing;
    TypeInfo& info = types.Register<StateBehaviour>("eng.StateBehaviour").Info();
    // The base does nothing on its own: graph files name the classes derived from it.
    info.create = nullptr;
    return info;
}

namespace {
const TypeInfo* FindBehaviourType(const TypeRegistry& types, std::string_view type,
                                  std::string* error) {
    const TypeInfo* base = types.Of<StateBehaviour>();
    const TypeInfo* info = types.ByFullName(type);
    // The create test refuses the base itself, whose factory StateBehaviourType clears. error must
    // not be null.
    if (info == nullptr || base == nullptr || !info->IsA(*base) || !info->create) {
        *error = fmt::format("\"{}\" is not a registered state behaviour", type);
        return nullptr;
    }
    return info;
}

std::string FieldProblem(std::string_view type, const FieldError& e) {
    return fmt::format("{} field \"{}\": {}", type, e.field, e.what);
}
}  // namespace

std::string CheckStateBehaviour(const TypeRegistry& types, std::string_view type,
                                const OrderedJson& fields) {
    std::string error;
    const TypeInfo* info = FindBehaviourType(types, type, &error);
    if (info == nullptr)
        return error;
    FieldError fieldError;
    // There is no object to fill, so the null target makes this a check of the fields alone.
    if (!ReadFields(*info, nullptr, fields, &fieldError))
        return FieldProblem(type, fieldError);
    return "";
}

std::shared_ptr<StateBehaviour> CreateStateBehaviour(const TypeRegistry& types,
                                                     std::string_view type,
                                                     const OrderedJson& fields,
                                                     std::string* error) {
    const TypeInfo* info = FindBehaviourType(types, type, error);
    if (info == nullptr)
        return nullptr;
    // The factory's void pointer holds the address of the StateBehaviour part, so this cast must
    // name that type and not the derived class.
    auto behaviour = std::static_pointer_cast<StateBehaviour>(info->create());
    FieldError fieldError;
    // Fields are addressed from the start of the whole object, which can differ from its
    // StateBehaviour part under multiple inheritance; dynamic_cast to void* finds that start.
    if (!ReadFields(*info, dynamic_cast<void*>(behaviour.get()), fields, &fieldError)) {
        *error = FieldProblem(type, fieldError);
        return nullptr;
    }
    return behaviour;
}

}  // namespace eng
