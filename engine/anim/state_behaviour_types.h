#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/anim/state_behaviour.h"
#include "engine/assets/json_text.h"
#include "engine/core/type_registry.h"

namespace eng {

// The registered base of state behaviours ("eng.StateBehaviour"), registered on first use.
const TypeInfo& StateBehaviourType(TypeRegistry& types);

// Registers a state behaviour class so graph files can name it, with the fields chained on the
// answer. Behaviour types must be registered through here: the factory it installs is what
// CreateStateBehaviour relies on.
template <typename T>
TypeBuilder<T> RegisterStateBehaviour(TypeRegistry& types, std::string fullName) {
    static_assert(std::is_base_of_v<StateBehaviour, T>, "state behaviours derive StateBehaviour");
    const TypeInfo& base = StateBehaviourType(types);
    TypeBuilder<T> builder = types.Register<T>(std::move(fullName));
    builder.Base(base);
    // The instance travels as its StateBehaviour part; CreateStateBehaviour finds the whole
    // object again for the field reader.
    builder.Info().create = [] {
        return std::static_pointer_cast<void>(
            std::shared_ptr<StateBehaviour>(std::make_shared<T>()));
    };
    return builder;
}

// Checks that `type` names a registered state behaviour whose fields read; "" or the reason.
std::string CheckStateBehaviour(const TypeRegistry& types, std::string_view type,
                                const OrderedJson& fields);
// A new behaviour of the type with its fields read; null with the reason when that fails.
std::shared_ptr<StateBehaviour> CreateStateBehaviour(const TypeRegistry& types,
                                                     std::string_view type,
                                                     const OrderedJson& fields, std::string* error);

}  // namespace eng
