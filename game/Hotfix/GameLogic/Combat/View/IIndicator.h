#pragma once

#include <memory>

namespace Marrowfen::Quillory {

class CharacterSystem;

// An aim indicator of the shot or the skill.
class IIndicator {
public:
    virtual ~IIndicator() = default;

    virtual void InitializeIndicator(const std::shared_ptr<CharacterSystem>& system) = 0;
    virtual void ShowIndicator() = 0;
    virtual void HideIndicator() = 0;
    // The aim as a compass bearing in degrees.
    virtual float GetIndicatorAngle() = 0;
};

}  // namespace Marrowfen::Quillory
