#pragma once
// Asset loaders of the audio kinds: ".wav" clips ("audio") and ".mixer.json" mixers ("mixer").

#include <string>

namespace eng {

struct AssetObject;

bool LoadAudioClipAsset(const std::string& name, std::string bytes, AssetObject* out,
                        std::string* error);
// The mixer is a live asset: its group volumes are the running state, shared by every holder.
bool LoadAudioMixerAsset(const std::string& name, std::string bytes, AssetObject* out,
                         std::string* error);

}  // namespace eng
