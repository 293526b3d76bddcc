/*
 * Turns the raw bytes of audio assets into typed, shared objects. Both loaders fill the output
 * only on success; on failure they return false with the reason in the error text.
 */
#include "engine/audio/audio_assets.h"

#include <span>

#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_kinds.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav.h"

namespace eng {

bool LoadAudioClipAsset(const std::string& name, std::string bytes, AssetObject* out,
                        std::string* error) {
    std::string why;
    auto clip = LoadWavClip(name,
                            std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                            why);
    if (!clip) {
        *error = why;
        return false;
    }
    // Clips are known by their address ("Assets/Bundles/Sounds/hit_clip.wav" -> "hit_clip").
    const auto cut = name.find_last_of("/ ");
    // Cutting at a space as well removes a label in front of the name, so "resource hit" becomes
    // "hit".
    clip->name = StripExtensions(cut == std::string::npos ? name : name.substr(cut + 1));
    out->value = std::shared_ptr<const AudioClip>(std::move(clip));
    // Must name the stored type exactly, since ResourceStore::Load compares it with the type
    // requested.
    out->type = &typeid(AudioClip);
    return true;
}

bool LoadAudioMixerAsset(const std::string& name, std::string bytes, AssetObject* out,
                         std::string* error) {
    std::string why;
    std::shared_ptr<AudioMixer> mixer = AudioMixer::FromJson(bytes, why);
    // The parser reports only the field at fault, so the asset's name is put in front here.
    if (!mixer) {
        *error = name + ": " + why;
        return false;
    }
    out->value = std::shared_ptr<const AudioMixer>(std::move(mixer));
    out->type = &typeid(AudioMixer);
    return true;
}

}  // namespace eng
