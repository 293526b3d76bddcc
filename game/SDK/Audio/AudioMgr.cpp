/*
 * Plays sounds and one piece of music on objects spawned from pools, gated by two stored switches.
 * A sound is listed under its id while it plays; its end timer takes it off the list and returns
 * the object to the pool. Music lives apart in curBgm and is replaced by the next PlayBgm. Init
 * must run first, since both switches are false until it has read them.
 */
#include "SDK/Audio/AudioMgr.h"

#include <algorithm>

#include "SDK/Pool/PoolMgr.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace GameBase {
namespace {
eng::Preferences& Prefs() {
    return eng::Engine::Current()->Prefs();
}
}  // namespace

// A key not stored yet is written as 1 and counts as on; a stored value other than 1 counts as
// off.
bool AudioMgr::ReadSwitch(const char* key) {
    if (Prefs().HasKey(key)) {
        return Prefs().GetInt(key) == 1;
    }
    Prefs().SetInt(key, 1);
    return true;
}

void AudioMgr::WriteSwitch(const char* key, bool on) {
    Prefs().SetInt(key, on ? 1 : 0);
}

void AudioMgr::Init() {
    playingAudioDic.clear();
    needSound = ReadSwitch("NeedSound");
    needMusic = ReadSwitch("NeedMusic");
}

// Pools are not created on demand here: an id without one is logged and gives null, so its
// template must have been pooled beforehand.
eng::GameObject* AudioMgr::GetAudioObject(const std::string& id) {
    if (PoolMgr::Instance().GetPool(id) == nullptr) {
        eng::LogError("---$$$$-音效未预加载---" + id);
        return nullptr;
    }
    return PoolMgr::Instance().Spawn(id);
}

// Runs when the clip's time is up, by which point DisableSound may have dropped the item; an
// expired pointer or a missing list entry ends the call. A looping sound is left playing and stays
// listed until DisableSound.
void AudioMgr::OnItemEnd(const std::weak_ptr<AudioItem>& weak) {
    std::shared_ptr<AudioItem> item = weak.lock();
    if (!item || item->IsLooping()) {
        return;
    }
    auto list = playingAudioDic.find(item->AudioName);
    if (list == playingAudioDic.end()) {
        return;
    }
    auto it = std::find(list->second.begin(), list->second.end(), item);
    if (it == list->second.end()) {
        return;
    }
    // The local shared pointer keeps the item alive after the erase. UnSpawn must come before
    // Release, which forgets the object to be returned.
    list->second.erase(it);
    if (eng::GameObject* go = item->AudioGo.Get()) {
        PoolMgr::Instance().UnSpawn(item->AudioName, *go, true);
    }
    item->Release();
}

void AudioMgr::PlayAudio(const std::string& audioId, const glm::vec3* pos) {
    if (!needSound) {
        return;
    }
    eng::GameObject* go = GetAudioObject(audioId);
    if (go == nullptr) {
        eng::LogError("-----AudioId--" + audioId + " not config!");
        return;
    }
    auto item = std::make_shared<AudioItem>(*go, audioId);
    // A weak capture lets the lists alone decide how long the item lives; a strong one would hold
    // it until the timer fired.
    std::weak_ptr<AudioItem> weak = item;
    item->Play(pos, [this, weak] { OnItemEnd(weak); });
    playingAudioDic[audioId].push_back(std::move(item));
}

// With music off only the name is kept, for EnableMusic to start later.
void AudioMgr::PlayBgm(const std::string& audioId) {
    if (!needMusic) {
        pausedBgmName = audioId;
        return;
    }
    if (curBgm) {
        // Whatever its id: the old music must not keep playing beside the new one.
        curBgm->Stop();
        if (eng::GameObject* go = curBgm->AudioGo.Get()) {
            PoolMgr::Instance().UnSpawn(curBgm->AudioName, *go, false);
        }
        curBgm.reset();
    }
    eng::GameObject* go = GetAudioObject(audioId);
    if (go == nullptr) {
        return;
    }
    curBgm = std::make_shared<AudioItem>(*go, audioId);
    curBgm->Play(nullptr);
}

// curBgm stays set, so the object is not returned to its pool until a later PlayBgm replaces it.
void AudioMgr::StopBgm() {
    if (curBgm) {
        curBgm->Stop();
    }
}

void AudioMgr::EnableSound() {
    needSound = true;
    WriteSwitch("NeedSound", true);
}

// Returns looping sounds as well, which the end timer leaves alone. Timers still pending then find
// their weak pointers expired.
void AudioMgr::DisableSound() {
    needSound = false;
    for (auto& [name, items] : playingAudioDic) {
        for (auto& item : items) {
            item->Stop();
            if (eng::GameObject* go = item->AudioGo.Get()) {
                PoolMgr::Instance().UnSpawn(name, *go, true);
            }
            item->Release();
        }
        items.clear();
    }
    playingAudioDic.clear();
    WriteSwitch("NeedSound", false);
}

void AudioMgr::EnableMusic() {
    // Must be set before PlayBgm is called below, which would otherwise just store the name again.
    needMusic = true;
    if (curBgm) {
        curBgm->Resume();
    } else if (!pausedBgmName.empty()) {
        PlayBgm(pausedBgmName);
    }
    WriteSwitch("NeedMusic", true);
}

void AudioMgr::DisableMusic() {
    needMusic = false;
    if (curBgm) {
        curBgm->Pause();
    }
    WriteSwitch("NeedMusic", false);
}

// The switches stay as they are. Music that is switched off is skipped here and in UnPause, so
// leaving the pause cannot restart it.
void AudioMgr::Pause() {
    isPause = true;
    if (needMusic && curBgm) {
        curBgm->Pause();
    }
    if (needSound) {
        for (auto& [name, items] : playingAudioDic) {
            for (auto& item : items) {
                item->Pause();
            }
        }
    }
}

void AudioMgr::UnPause() {
    isPause = false;
    if (needMusic && curBgm) {
        curBgm->Resume();
    }
    if (needSound) {
        for (auto& [name, items] : playingAudioDic) {
            for (auto& item : items) {
                item->Resume();
            }
        }
    }
}

}  // namespace GameBase
