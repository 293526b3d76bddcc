#pragma once

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// The brawl's boxes, their spawner and the pickups, for scene and template files. After the
// combat types, whose head bar the boxes name.
void RegisterBrawlBoxTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
