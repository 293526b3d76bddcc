/*
 * Applies one operation to the trails of an object and its descendants, collecting them through
 * TrailsUnder first, so a null root yields an empty list and the loops do nothing.
 */
#include "engine/fx/trail.h"

#include "engine/core/object.h"

namespace eng {

std::vector<Trail*> TrailsUnder(const GameObject* root, bool includeInactive) {
    if (root == nullptr)
        return {};
    return root->GetComponentsInChildren<Trail>(includeInactive);
}

void ClearTrailsUnder(const GameObject* root, bool includeInactive) {
    for (auto* t : TrailsUnder(root, includeInactive))
        t->Clear();
}

void SetTrailsEmittingUnder(const GameObject* root, bool emitting, bool includeInactive) {
    for (auto* t : TrailsUnder(root, includeInactive))
        t->emitting = emitting;
}

}  // namespace eng
