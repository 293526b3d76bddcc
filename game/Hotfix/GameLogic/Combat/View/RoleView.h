#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

class PlayerView;

// Sits on the object of a fighter's skin animator: the receiver of the role clips' animation
// events, which it hands to its view when one is set.
class RoleView : public eng::Component {
public:
    eng::Ref<PlayerView> playerView;

    void SetPlayerView(PlayerView* view);

    // The clips' event names, registered once for the class (a second call changes nothing).
    static void RegisterAnimationEvents();

    void SkillDeploy(const std::string& arg);
    void SkillHitSfx(const std::string& arg);
    void SkillCastSfx(const std::string& arg);
    void StartSkill(const std::string& arg);
    void StopSkill(const std::string& arg);
    void OnSkillShotOnce(const std::string& arg);
    void OnMakeCameraShake(const std::string& arg);
    void OnSkillCastEnd(const std::string& arg);
    // Role 03's beam starts and ends from its own skill; these clip events need no answer.
    void AE_StartRole03Skill(const std::string& arg);
    void AE_EndRole03Skill(const std::string& arg);
};

}  // namespace Marrowfen::Quillory
