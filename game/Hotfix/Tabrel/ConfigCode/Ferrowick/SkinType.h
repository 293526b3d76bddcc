#pragma once

namespace cfg::Ferrowick {

// Part of a role a skin dresses; also the key of the worn and unlocked skin maps.
enum class SkinType : int {
    Head = 0,
    Body = 1,
    Weapon = 2,
};

}  // namespace cfg::Ferrowick
