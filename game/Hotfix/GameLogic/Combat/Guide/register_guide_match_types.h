#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The beginner match's scene components (director, zones, hint listeners) and its bot, and
// the training arena's director and dummy.
void RegisterGuideMatchTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
