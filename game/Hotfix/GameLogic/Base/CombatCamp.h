#pragma once

namespace Marrowfen::Quillory {

// The sides of a match. A side's number indexes the tuning asset's side colour tables; CampMax is
// one past the last side.
enum class CombatCamp : int {
    None = 0,
    Camp1 = 1,
    Camp2 = 2,
    Camp3 = 3,
    Camp4 = 4,
    Camp5 = 5,
    Camp6 = 6,
    Camp7 = 7,
    Camp8 = 8,
    CampMax = 9,
};

}  // namespace Marrowfen::Quillory
