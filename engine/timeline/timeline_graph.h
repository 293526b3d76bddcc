#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_behaviour.h"

namespace eng {

class GameObject;
class TimelinePlayer;
class WorldItem;

// The playing form of one timeline asset: per track that is not muted, its mixer and its clips'
// playing instances, with the clips' display names and whether each clip is in. A player builds
// one (TimelinePlayer::BuildGraph) and evaluates it; a graph made without a player belongs to
// something else and is never evaluated by one. Destroying the graph runs no hook.
class TimelineGraph {
public:
    struct Setup {
        // Track names this graph leaves out, beside the tracks the asset mutes.
        std::vector<std::string> mutedTracks;
        // The object bound to a track by its name; null or none: unbound.
        std::function<GameObject*(const std::string& trackName)> bind;
        // An entry of the reference table by name; null or none: unknown.
        std::function<WorldItem*(const std::string& name)> reference;
    };

    struct Clip {
        const TimelineClipEntry* entry = nullptr;
        std::string displayName;
        std::unique_ptr<TimelineBehaviour> behaviour;
        bool in = false;

        double Start() const { return entry->start; }
        double End() const { return entry->End(); }
    };
    struct Track {
        const TimelineTrack* track = nullptr;
        Ref<GameObject> bound;
        std::unique_ptr<TimelineBehaviour> mixer;
        std::vector<Clip> clips;
        // Filled for the mixer's process.
        std::vector<TimelineInput> inputs;
    };

    // Builds every behaviour: track by track, the mixer (the track may rename its clips) and
    // then its clips' instances, each told OnCreated as it is made. A failing track or clip type
    // (an exception) is logged and gets a behaviour that does nothing.
    TimelineGraph(std::shared_ptr<const Timeline> asset, GameObject* owner, TimelinePlayer* player,
                  Setup setup = {});
    ~TimelineGraph();
    TimelineGraph(const TimelineGraph&) = delete;
    TimelineGraph& operator=(const TimelineGraph&) = delete;

    // None when the graph belongs to something else, or once the player is destroyed.
    TimelinePlayer* Player() const;
    GameObject* Owner() const { return owner_.Get(); }
    const Timeline& Asset() const { return *asset_; }
    double Duration() const { return asset_->Duration(); }

    std::vector<Track>& Tracks() { return tracks_; }
    const std::vector<Track>& Tracks() const { return tracks_; }
    // The display names of the clips that are in, in track and clip order.
    std::vector<std::string> ClipsIn() const;
    // Whether a track left in has markers: a played step without any skips their walk.
    bool HasMarkers() const { return hasMarkers_; }

    // The reference table's entry of that name (object or component); null when unknown.
    WorldItem* Resolve(const TimelineReference& reference) const;
    template <typename T>
    T* ResolveAs(const TimelineReference& reference) const {
        return dynamic_cast<T*>(Resolve(reference));
    }

private:
    std::shared_ptr<const Timeline> asset_;
    Ref<GameObject> owner_;
    Ref<TimelinePlayer> player_;
    bool hasPlayer_ = false;
    Setup setup_;
    std::vector<Track> tracks_;
    bool hasMarkers_ = false;
};

}  // namespace eng
