#pragma once

namespace Marrowfen::Quillory {

// The stages of a match's camera timeline (stored as an integer).
enum class CombatCameraStateType : int {
    None = 0,
    EnterScene = 1,
    FollowCharacter = 2,
    Revive = 3,
    WaitSettlement = 4,
};

// "EnterScene", ...; "Unknown" for a value outside the enumeration.
const char* CombatCameraStateTypeName(CombatCameraStateType state);

}  // namespace Marrowfen::Quillory
