/*
 * Maps a sign-in state to the fixed text of its enumerator.
 */
#include "Hotfix/GameLogic/Base/SignDateData.h"

namespace Marrowfen::Quillory {

const char* SignStateName(SignState state) {
    switch (state) {
        case SignState::None:
            return "None";
        case SignState::Can:
            return "Can";
        case SignState::Retroactive:
            return "Retroactive";
        case SignState::Again:
            return "Again";
        case SignState::Finished:
            return "Finished";
    }
    // Reached only by a number outside 0 to 4 cast to the enum.
    return "Unknown";
}

}  // namespace Marrowfen::Quillory
