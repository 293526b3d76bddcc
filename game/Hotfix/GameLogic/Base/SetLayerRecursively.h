#pragma once

namespace eng {
class GameObject;
}

// Sets the layer of the object and, depth first, of every descendant.
void SetLayerRecursively(eng::GameObject& object, int layer);
