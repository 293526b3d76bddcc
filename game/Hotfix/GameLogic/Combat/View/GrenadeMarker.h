#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {
class Component;
class GameObject;
class Transform;
}  // namespace eng

namespace Marrowfen::Quillory {

class CharacterSystem;
class PlayerView;

// The ground marker of the grenade indicators: one template per camp.
namespace GrenadeMarker {

// "Pfb_Eft_Role1006AtkIndicator_0{camp}".
std::string LocationOf(const CharacterSystem& fighter);
// Loads the template and instantiates it; null (with the error "--Create Indicator {location}
// failed--") when either fails. A cancelled token ends it quietly.
eng::Task<eng::GameObject*> Load(std::string location, eng::CancellationToken token);
// The instance becomes the indicator's marker (zero local position, the scale on every axis,
// no world rotation, inactive); the indicator then moves under the fighter's role root,
// keeping its world pose.
void Attach(eng::Component& indicator, eng::GameObject& marker, float scale, PlayerView* view);
// Loads the fighter's marker and attaches it to the indicator, tied to the indicator's life: a
// marker arriving after the indicator is gone is destroyed, and the answer is null.
eng::Task<eng::GameObject*> LoadAndAttach(eng::Component& indicator,
                                          std::shared_ptr<CharacterSystem> fighter, float scale);
// The muzzle: the first hang point of the effect row that the fighter's normal-attack
// trajectory names; null without one.
eng::Transform* ShotPoint(const CharacterSystem& fighter);
// The horizontal direction of the marker from the fighter's muzzle (the view without one).
glm::vec3 ThrowDirection(const CharacterSystem& fighter, eng::Transform* muzzle,
                         const eng::Transform& marker);

}  // namespace GrenadeMarker

}  // namespace Marrowfen::Quillory
