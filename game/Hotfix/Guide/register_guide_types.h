#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The guide manager, its guides and steps, the overlay and its hit filter, for template files;
// nothing when they are registered already. Needs the UI types and the UIGuideId enumeration.
void RegisterGuideTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
