#pragma once

#include <string>
#include <vector>

namespace eng {

class PhysicsWorld;
class TypeRegistry;

// The layer names and the layer pairs that never report triggers, as content data (a resource
// of type "eng.PhysicsLayers"). Every pair not listed collides.
class PhysicsLayers {
public:
    struct Name {
        int layer = 0;
        std::string name;
    };
    struct Pair {
        int a = 0;
        int b = 0;
    };

    std::vector<Name> names;
    std::vector<Pair> ignoredPairs;

    // "" when every layer is 0..31 and named once; otherwise the first bad entry.
    std::string Check() const;
    // The name of a layer ("" when unnamed).
    std::string NameOf(int layer) const;
    // Turns every pair on, then the ignored pairs off. Refuses (and changes nothing) when Check
    // fails; answers Check's text.
    std::string ApplyTo(PhysicsWorld& world) const;
};

// The resource type and its two entry types.
void RegisterPhysicsLayerTypes(TypeRegistry& types);

}  // namespace eng
