#pragma once

#include <memory>

#include <glm/glm.hpp>

namespace cfg::Ferrowick {
class AICharacter;
}

namespace Marrowfen::Quillory {

class CharacterSystem;

namespace AITargetChoice {

// The enemy a bot locks among player ids 1 to `highestId`, and in `aim` the horizontal unit
// direction to the nearest candidate turned by the row's aim offset. Always two draws: the
// offset first, the low-hp chance last. With fewer than two aim values the offset is 0 and
// `warned` (when not yet set) gets one error logged.
std::shared_ptr<CharacterSystem> GetShotEnemy(const CharacterSystem& self, glm::vec3 selfPosition,
                                              const cfg::Ferrowick::AICharacter& row, int highestId,
                                              glm::vec3& aim, bool& warned);

// `direction` turned about the vertical axis by `degrees`, clockwise seen from above.
glm::vec3 TurnClockwise(glm::vec3 direction, float degrees);

}  // namespace AITargetChoice

// The safe area of the position searches: the poison circle's, or everywhere.
struct AISafeArea {
    glm::vec3 centre{0.f};
    float radius2 = 0.f;
    bool hasCircle = false;
};
AISafeArea CurrentSafeArea();

// A random point inside the unit circle (by rejection) scaled to length 1, (0, 0) when it is
// too short to scale.
glm::vec2 RandomUnitDirection();

}  // namespace Marrowfen::Quillory
