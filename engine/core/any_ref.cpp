#include "engine/core/any_ref.h"

namespace eng {

namespace {
struct EmptyObject {};
}  // namespace

AnyRef AnyRef::Empty() {
    // One shared immutable object, so every Empty() compares equal to the others.
    static const AnyRef empty = AnyRef::Make<EmptyObject>();
    return empty;
}

}  // namespace eng
