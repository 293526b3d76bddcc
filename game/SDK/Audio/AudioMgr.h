#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "SDK/Audio/AudioItem.h"
#include "SDK/Base/Singleton.h"

namespace GameBase {

// Sounds and one music from pooled sound objects (pool name = sound id), with the two on/off
// switches "NeedSound" and "NeedMusic" in the preference store. Main thread only.
class AudioMgr : public Base::Singleton<AudioMgr> {
public:
    void Init();
    bool NeedSound() const { return needSound; }
    bool NeedMusic() const { return needMusic; }
    void EnableSound();
    void DisableSound();
    void EnableMusic();
    void DisableMusic();
    void PlayBgm(const std::string& audioId);
    void StopBgm();
    void Pause();
    void UnPause();
    void PlayAudio(const std::string& audioId, const glm::vec3* pos = nullptr);

    std::shared_ptr<AudioItem> curBgm;
    std::string pausedBgmName;
    std::map<std::string, std::vector<std::shared_ptr<AudioItem>>> playingAudioDic;
    bool needSound = false;
    bool needMusic = false;
    bool isPause = false;

private:
    eng::GameObject* GetAudioObject(const std::string& id);
    void OnItemEnd(const std::weak_ptr<AudioItem>& weak);
    static bool ReadSwitch(const char* key);
    static void WriteSwitch(const char* key, bool on);
};

}  // namespace GameBase
