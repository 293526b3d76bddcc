#pragma once
// The two display programs of the avatar's silhouette, compiled into the game and registered
// with the running engine's display shaders by name.
//
// Their uniforms carry the names of the material and global values they read ("_ShadowColor",
// "_SilhouettePivot", "_SilhouetteMask", ...), and a keyword is a bool uniform of its name
// ("SILHOUETTE_NO_MASK"), so the presenter binds them by name; the model, view and projection
// matrices are the presenter's own uModel / uView / uProjection.

namespace Marrowfen::Quillory {

// "Quillory/UIAvatarSilhouetteShadow": each vertex's world position scaled about the pivot by
// "_ShadowScale", turned about it by "_ShadowWallAngle" (degrees, Z then X then Y), pushed away
// from the camera along its forward axis by "_PlaneOffset", projected and shifted by
// "_ShadowScreenOffset" in normalised device units. The fragment is "_ShadowColor", blended;
// unless "SILHOUETTE_NO_MASK" is on, a fragment over a mask texel above 0.5 is discarded.
// Drawn without depth test or write.
extern const char* const kSilhouetteShadowVertex;
extern const char* const kSilhouetteShadowFragment;
// "Quillory/UIAvatarSilhouetteMask": 1 wherever the role's geometry covers the mask, depth
// tested.
extern const char* const kSilhouetteMaskVertex;
extern const char* const kSilhouetteMaskFragment;

// Registers both with the current engine's display shaders; nothing without an engine.
void RegisterSilhouettePrograms();
// Only the shadow program (tests of a build without the mask program).
void RegisterSilhouetteShadowProgramOnly();

}  // namespace Marrowfen::Quillory
