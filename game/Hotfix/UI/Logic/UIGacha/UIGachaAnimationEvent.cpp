/*
 * Plays one fixed interface sound whatever argument is passed, and stays silent without an audio
 * manager.
 */
#include "Hotfix/UI/Logic/UIGacha/UIGachaAnimationEvent.h"

#include "Hotfix/GameAudioMgr.h"

namespace Hotfix::UI {

void UIGachaAnimationEvent::PlayAudio(const std::string&) {
    if (auto* audio = Marrowfen::Quillory::GameAudioMgr::Instance)
        audio->PlayUIAudio("skin_lottery_001", 0, 1.f);
}

}  // namespace Hotfix::UI
