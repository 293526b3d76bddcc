#pragma once

namespace eng {
class TypeRegistry;
}

namespace eng::ui {

// Registers the UI components and their saved fields, so templates can name them and live
// objects can be cloned. Called once per registry at start-up.
void RegisterUiTypes(TypeRegistry& types);

}  // namespace eng::ui
