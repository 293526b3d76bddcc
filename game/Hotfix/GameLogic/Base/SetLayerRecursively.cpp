/*
 * Sets the layer on an object, then descends through its children until the whole subtree has it.
 */
#include "Hotfix/GameLogic/Base/SetLayerRecursively.h"

#include "engine/core/object.h"
#include "engine/core/transform.h"

void SetLayerRecursively(eng::GameObject& object, int layer) {
    object.SetLayer(layer);
    for (eng::Transform* child : object.GetTransform().Children())
        SetLayerRecursively(child->GetObject(), layer);
}
