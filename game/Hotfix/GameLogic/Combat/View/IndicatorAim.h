#pragma once

#include <memory>

#include <glm/glm.hpp>

namespace Marrowfen::Quillory {

class CharacterSystem;

// The helpers the aim indicators share.
namespace IndicatorAim {

// The aim of a stick vector (x right, y up). `shotAngle` is a compass bearing in degrees from 0
// to below 360, clockwise from the stick's up: up 0, right 90, down 180, left 270.
// `rootAngle` is the stick's angle from +x less 90 degrees, the aim root's z rotation.
struct Bearing {
    float shotAngle = 0.f;
    float rootAngle = 0.f;
};
Bearing OfStick(glm::vec2 stick);

// The local player's shot stick; zero without a match or a local player.
glm::vec2 LocalShotStick();
// The fighter's forward direction on the ground as a stick (x, z), normalised; zero when its
// length is 1e-5 or less.
glm::vec2 ForwardAsStick(const CharacterSystem& fighter);
// The local shot stick, or the fighter's forward direction when that stick is at rest.
glm::vec2 LocalShotStickOrForward(const CharacterSystem& fighter);

// Normalised, or zero when the length is 1e-5 or less.
glm::vec3 NormalisedOrZero(glm::vec3 v);

// The role's shot sound at the view's position: priority 1 and `localRate` for the local
// player, priority 0 and the bots' rate for any other fighter.
void PlayShotSound(const CharacterSystem& fighter, float localRate);

// Whether the fighter has its view, role row and normal-attack row; without one, one error
// naming the indicator, the fighter and the missing row.
bool HasShotRows(const CharacterSystem& fighter, const char* indicator);

// Normal-attack damage: the row's multiplier times the current attack, in ten-thousandths,
// the remainder dropped.
int NormalAttackDamage(const CharacterSystem& fighter);

}  // namespace IndicatorAim

}  // namespace Marrowfen::Quillory
