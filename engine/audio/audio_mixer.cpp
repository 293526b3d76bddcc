/*
 * Keeps mixer groups in a flat list linked by parent pointers, works out gains by walking those
 * links, and builds a whole tree from JSON. The root is made at construction and stays first in
 * the list, which AddGroup and GainOf rely on when given null. Exposed parameters point straight
 * at groups, so setting one changes the gain of that group and of those below it at the next
 * query, with nothing cached.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace eng {

namespace {
constexpr float kSilenceDb = -80.f;
}

// A group at -6 dB gives about 0.501 and one at -20 dB gives 0.1. At the silence level the result
// is cut to exactly 0 instead of 0.0001.
float AudioMixerGroup::OwnGain() const {
    if (volumeDb_ <= kSilenceDb)
        return 0.f;
    return std::pow(10.f, volumeDb_ / 20.f);
}

// A group at -6 dB under a parent at -20 dB, with the root at 0 dB, gives 0.501 * 0.1 * 1, about
// 0.05.
float AudioMixerGroup::ChainGain() const {
    float gain = 1.f;
    for (const AudioMixerGroup* g = this; g != nullptr; g = g->parent_)
        gain *= g->OwnGain();
    return gain;
}

AudioMixer::AudioMixer(std::string name) {
    auto root = std::make_unique<AudioMixerGroup>();
    root->name_ = std::move(name);
    groups_.push_back(std::move(root));
}

// The name is looked up in the whole tree, so it must be unique across branches and not just among
// siblings. The parent is taken as given and must belong to this mixer.
AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent, float db) {
    if (FindGroup(name) != nullptr)
        return nullptr;
    auto group = std::make_unique<AudioMixerGroup>();
    group->name_ = std::move(name);
    group->parent_ = parent != nullptr ? parent : &Root();
    group->volumeDb_ = db;
    // The list holds pointers, so growing it does not move the groups; parent links, exposed
    // parameters and pointers held by callers stay valid.
    groups_.push_back(std::move(group));
    return groups_.back().get();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name_ == name)
            return g.get();
    return nullptr;
}

std::vector<AudioMixerGroup*> AudioMixer::Groups() const {
    std::vector<AudioMixerGroup*> out;
    for (const auto& g : groups_)
        out.push_back(g.get());
    return out;
}

bool AudioMixer::Expose(std::string parameter, AudioMixerGroup* group) {
    if (group == nullptr || exposed_.count(parameter) != 0)
        return false;
    // The group is searched for by identity, so one from another mixer is refused and the map
    // never points at a group this mixer doesn't own.
    for (const auto& g : groups_)
        if (g.get() == group) {
            exposed_.emplace(std::move(parameter), group);
            return true;
        }
    return false;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    auto it = exposed_.find(parameter);
    // A NaN would pass the silence test in OwnGain and spread through every gain below the group.
    if (it == exposed_.end() || !std::isfinite(db))
        return false;
    it->second->SetVolumeDb(db);
    return true;
}

// Leaves db unchanged when the parameter is unknown.
bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
    auto it = exposed_.find(parameter);
    if (it == exposed_.end())
        return false;
    db = it->second->VolumeDb();
    return true;
}

float AudioMixer::GainOf(const AudioMixerGroup* group) const {
    return (group != nullptr ? group : groups_.front().get())->ChainGain();
}

namespace {

// Reads one node and then its children, depth first. A null parent marks the root. The path grows
// on the way down, so an error can read "root.children[0].children[2].name: missing or not a
// text".
bool ReadGroup(AudioMixer& mixer, const nlohmann::json& node, AudioMixerGroup* parent,
               const std::string& path, std::string& error) {
    if (!node.is_object()) {
        error = path + ": not an object";
        return false;
    }
    auto name = node.find("name");
    if (name == node.end() || !name->is_string() || name->get<std::string>().empty()) {
        error = path + ".name: missing or not a text";
        return false;
    }
    // A group without a volume stays at 0 dB, a gain of 1.
    float db = 0.f;
    if (auto v = node.find("volume"); v != node.end()) {
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            error = path + ".volume: not a number";
            return false;
        }
        db = v->get<float>();
    }
    AudioMixerGroup* group = nullptr;
    if (parent == nullptr) {
        group = &mixer.Root();  // named at construction
        group->SetVolumeDb(db);
    } else {
        // The group is added before its children are read, because they need it as their parent.
        group = mixer.AddGroup(name->get<std::string>(), parent, db);
        if (group == nullptr) {
            error = path + ".name: group \"" + name->get<std::string>() + "\" appears twice";
            return false;
        }
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            error = path + ".children: not a list";
            return false;
        }
        for (std::size_t i = 0; i < children->size(); ++i)
            if (!ReadGroup(mixer, (*children)[i], group,
                           path + ".children[" + std::to_string(i) + "]", error))
                return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<AudioMixer> AudioMixer::FromJson(std::string_view text, std::string& error) {
    // With exceptions turned off, bad text comes back as a discarded value, which is tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return nullptr;
    }
    auto root = doc.find("root");
    // The name is needed here to construct the mixer. An empty one gets through this test and is
    // refused by ReadGroup.
    if (root == doc.end() || !root->is_object() || !root->contains("name") ||
        !(*root)["name"].is_string()) {
        error = "root: missing or without a name";
        return nullptr;
    }
    auto mixer = std::make_unique<AudioMixer>((*root)["name"].get<std::string>());
    if (!ReadGroup(*mixer, *root, nullptr, "root", error))
        return nullptr;
    // Read after the tree, so a parameter can name any group in it.
    if (auto exposed = doc.find("exposed"); exposed != doc.end()) {
        if (!exposed->is_object()) {
            error = "exposed: not an object";
            return nullptr;
        }
        for (const auto& [param, group] : exposed->items()) {
            if (!group.is_string()) {
                error = "exposed." + param + ": not a group name";
                return nullptr;
            }
            // Parsed object keys are unique, so a refusal here means that the group was not found.
            if (!mixer->Expose(param, mixer->FindGroup(group.get<std::string>()))) {
                error = "exposed." + param + ": unknown group \"" + group.get<std::string>() + "\"";
                return nullptr;
            }
        }
    }
    return mixer;
}

// Half volume gives about -6 dB. Zero and negative values are raised to the floor first, as their
// logarithm is not finite.
float LinearToDecibels(float linear) {
    return 20.f * std::log10(std::max(linear, 0.0001f));
}

}  // namespace eng
