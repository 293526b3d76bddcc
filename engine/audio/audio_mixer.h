#pragma once
// A tree of mixer groups with volumes in decibels. Exposed float parameters name a group's volume
// so the game can set it by name. Groups are owned by their mixer and compared by identity.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioMixerGroup {
public:
    const std::string& Name() const { return name_; }
    AudioMixerGroup* Parent() const { return parent_; }
    float VolumeDb() const { return volumeDb_; }
    void SetVolumeDb(float db) { volumeDb_ = db; }
    // Linear gain of this group alone: 10^(dB/20), 0 at -80 dB or less.
    float OwnGain() const;
    // Product of the gains up the chain to the root.
    float ChainGain() const;

private:
    friend class AudioMixer;
    std::string name_;
    AudioMixerGroup* parent_ = nullptr;
    float volumeDb_ = 0.f;
};

class AudioMixer {
public:
    // A mixer holding only a root group of this name.
    explicit AudioMixer(std::string name = "Master");

    // Parses the JSON form:
    // {"root": {"name": "Master", "volume": 0, "children": [...]},
    //  "exposed": {"Master_Volume": "Master", ...}}
    // On a bad document answers null and sets `error` to the field at fault.
    static std::unique_ptr<AudioMixer> FromJson(std::string_view text, std::string& error);

    AudioMixerGroup& Root() { return *groups_.front(); }
    // A new group under `parent` (the root when null); null when the name is taken.
    AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent = nullptr, float db = 0.f);
    AudioMixerGroup* FindGroup(std::string_view name) const;
    std::vector<AudioMixerGroup*> Groups() const;

    // Names `group`'s volume as `parameter`; false for an unknown group or a taken name.
    bool Expose(std::string parameter, AudioMixerGroup* group);
    // False for an unknown parameter or a non-finite value.
    bool SetFloat(std::string_view parameter, float db);
    bool GetFloat(std::string_view parameter, float& db) const;

    // Gain of a source routed to `group` (the root when null).
    float GainOf(const AudioMixerGroup* group) const;

private:
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;  // root first
    std::map<std::string, AudioMixerGroup*, std::less<>> exposed_;
};

// 20 * log10(max(v, 0.0001)): the decibels of a linear volume, -80 at the floor.
float LinearToDecibels(float linear);

}  // namespace eng
