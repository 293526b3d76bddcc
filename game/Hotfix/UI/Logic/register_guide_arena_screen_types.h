#pragma once

namespace eng {
class TypeRegistry;
}

namespace Hotfix::UI {

// The beginner match's and the training arena's in-match screens, "Hotfix.UI.<name>".
void RegisterGuideArenaScreenTypes(eng::TypeRegistry& types);

}  // namespace Hotfix::UI
