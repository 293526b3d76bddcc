/*
 * Plays two pre-battle system sounds by key through the audio manager's instance; while that
 * instance is null, the calls do nothing.
 */
#include "Hotfix/UI/UICombatMainAudio.h"

#include "Hotfix/GameAudioMgr.h"

namespace Hotfix::UI {

namespace {

void PlaySystem(const char* key) {
    if (auto* audio = Marrowfen::Quillory::GameAudioMgr::Instance)
        audio->PlaySystemAudio(key, 0, 1.f);
}

}  // namespace

void UICombatMainAudio::PlayerAudio1SFX() {
    PlaySystem("preBattle1SFX");
}

void UICombatMainAudio::PlayerAudio2SFX() {
    PlaySystem("preBattle2SFX");
}

}  // namespace Hotfix::UI
