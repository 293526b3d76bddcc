#pragma once

namespace Marrowfen::Quillory {

// The game modes. A mode's number is also the id of its scene row in TbScene.
enum class GamePlayStateType : int {
    None = 0,
    MainCity = 1,
    Combat = 2,  // the splash match
    Guide = 3,   // the beginner match
    Arena = 4,   // the training arena
    Brawl = 5,
};

// "MainCity", "Combat", ...; the number for a value outside the enumeration.
const char* GamePlayStateTypeName(GamePlayStateType type);

}  // namespace Marrowfen::Quillory
