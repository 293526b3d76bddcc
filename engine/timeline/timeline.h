#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/assets/json_text.h"
#include "engine/core/type_registry.h"

namespace eng {

class GameObject;
class TimelineBehaviour;
class TimelineGraph;
struct TimelineMarker;

// What a clip type declares it can do. Data only: the player neither blends, loops, scales nor
// offsets clips.
struct TimelineClipCaps {
    bool blending = false;
    bool looping = false;
    bool speed = false;
    bool clipIn = false;
};

// What a clip type sees when the graph makes the clip's playing instance.
struct TimelineClipBuild {
    TimelineGraph& graph;
    GameObject* owner;  // the player's object (none for a graph without one)
    GameObject* bound;  // the object bound to the clip's track, or none
    double start;
    double end;
    const std::string& displayName;
};

// Base of clip types: the data of one clip, read from the timeline asset through the type
// registry's field table of the registered class (RegisterTimelineClip). The base itself is the
// default track's clip type and carries nothing.
class TimelineClip {
public:
    virtual ~TimelineClip() = default;
    // The clip's playing instance; the base makes one that does nothing.
    virtual std::unique_ptr<TimelineBehaviour> CreateBehaviour(
        const TimelineClipBuild& build) const;
    virtual TimelineClipCaps Capabilities() const { return {}; }
    // "" when the clip's data suits a clip of that many seconds, else "<pointer below the data>:
    // <reason>" ("/keys/2/time: ..."). Run when the asset is read.
    virtual std::string Check(double clipDuration) const;
};

// One clip of a track as authored: seconds on the timeline and the clip type's data.
struct TimelineClipEntry {
    double start = 0.0;
    double duration = 0.0;
    std::string displayName;
    std::shared_ptr<const TimelineClip> data;

    double End() const { return start + duration; }
};

// One clip as the track sees it while the graph is built; the track may rename it.
struct TimelineClipView {
    double start = 0.0;
    double end = 0.0;
    std::string displayName;
    const TimelineClip* data = nullptr;
};

// What a track type sees when the graph makes its mixer.
struct TimelineTrackBuild {
    TimelineGraph& graph;
    GameObject* owner;  // the player's object (none for a graph without one)
    GameObject* bound;  // the object bound to this track, or none
    int clipCount;
    std::vector<TimelineClipView>& clips;  // in track order
};

// Base of track types, registered through RegisterTimelineTrack. The base is the default track
// ("eng.TimelineTrack"): clips of the base clip type and a mixer that does nothing. A track's
// own fields (beyond type, name, muted and clips) are read through its class's field table.
class TimelineTrack {
public:
    virtual ~TimelineTrack() = default;

    std::string name;
    bool muted = false;
    std::vector<TimelineClipEntry> clips;

    // The C++ type of this track's clips (a registered clip type).
    virtual const std::type_info& ClipType() const { return typeid(TimelineClip); }
    // The track's mixer, made before its clips' instances; it may set the clips' display names.
    virtual std::unique_ptr<TimelineBehaviour> CreateMixer(TimelineTrackBuild& build) const;
    // The markers a played step notifies (null: none), in authored order.
    virtual const std::vector<TimelineMarker>* Markers() const { return nullptr; }
    // "" when the track suits a timeline of that many seconds, else "<pointer below the track>:
    // <reason>". Run by the asset check.
    virtual std::string Check(double timelineDuration) const;
};

// A clip data field naming an entry of the player's reference table ("eng.TimelineReference",
// written as the entry's name). Resolved when the clip's playing instance is made
// (TimelineGraph::Resolve); an unknown name resolves to none.
struct TimelineReference {
    std::string name;
};

// A timeline asset ("eng.Timeline", a data asset of the package named from scene data as
// {"asset": name}): tracks in order, each with its clips in order.
class Timeline {
public:
    // Seconds; 0 or less: the end of the last clip on any track.
    double duration = 0.0;
    std::vector<std::shared_ptr<const TimelineTrack>> tracks;

    double Duration() const;
};

// The registered bases: "eng.TimelineTrack" and "eng.TimelineClip", registered on first use.
const TypeInfo& TimelineTrackType(TypeRegistry& types);
const TypeInfo& TimelineClipType(TypeRegistry& types);

// Registers a track or clip class so timeline assets can name it, with the fields chained on the
// answer. They must be registered through here: the factory installed is what the asset reader
// relies on (the instance travels as its base part).
template <typename T>
TypeBuilder<T> RegisterTimelineTrack(TypeRegistry& types, std::string fullName) {
    static_assert(std::is_base_of_v<TimelineTrack, T>, "track types derive TimelineTrack");
    const TypeInfo& base = TimelineTrackType(types);
    TypeBuilder<T> builder = types.Register<T>(std::move(fullName));
    builder.Base(base);
    builder.Info().create = [] {
        return std::static_pointer_cast<void>(
            std::shared_ptr<TimelineTrack>(std::make_shared<T>()));
    };
    return builder;
}
template <typename T>
TypeBuilder<T> RegisterTimelineClip(TypeRegistry& types, std::string fullName) {
    static_assert(std::is_base_of_v<TimelineClip, T>, "clip types derive TimelineClip");
    const TypeInfo& base = TimelineClipType(types);
    TypeBuilder<T> builder = types.Register<T>(std::move(fullName));
    builder.Base(base);
    builder.Info().create = [] {
        return std::static_pointer_cast<void>(std::shared_ptr<TimelineClip>(std::make_shared<T>()));
    };
    return builder;
}

// Reads the "tracks" list of a timeline asset with the given registry. `pointer` is the list's
// JSON pointer in messages. Answers "" or "<pointer>/<i>/...: <reason>" (an unknown track or
// clip type, an unknown field, a value of the wrong kind, an unknown member, a negative start, a
// duration of 0 or less, clip data its type refuses). With a null `out` the list is only checked.
std::string ReadTimelineTracks(const TypeRegistry& types, const OrderedJson& value,
                               const std::string& pointer,
                               std::vector<std::shared_ptr<const TimelineTrack>>* out);

// Reads the "fields" of an "eng.Timeline" asset: the tracks as above, a "duration" above 0, and
// every track's own check against the timeline's duration. "" or "/fields/...: <reason>".
std::string ReadTimelineFields(const TypeRegistry& types, const OrderedJson& fields, Timeline* out);

// The package builder's check of "eng.Timeline" assets, with the registry that names the game's
// track and clip types.
std::string CheckTimelineFields(const TypeRegistry& types, const OrderedJson& fields);

}  // namespace eng
