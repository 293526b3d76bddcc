/*
 * Reads the JSON of a timeline asset into tracks and clips, and supplies the default behaviour of
 * their base classes. Reading descends from the asset's fields to its tracks and their clips, with
 * the type registry naming the classes to create and the fields to fill. A reader answers an empty
 * string on success, or a message led by a JSON pointer, and the first problem ends the read. The
 * public readers build into locals and move the result out last, so a failed read leaves the
 * caller's object as it was.
 */
#include "engine/timeline/timeline.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/assets/field_io.h"
#include "engine/timeline/timeline_behaviour.h"

namespace eng {

std::unique_ptr<TimelineBehaviour> TimelineClip::CreateBehaviour(const TimelineClipBuild&) const {
    return std::make_unique<TimelineBehaviour>();
}

std::string TimelineClip::Check(double) const {
    return "";
}

std::unique_ptr<TimelineBehaviour> TimelineTrack::CreateMixer(TimelineTrackBuild&) const {
    return std::make_unique<TimelineBehaviour>();
}

std::string TimelineTrack::Check(double) const {
    return "";
}

// An explicit duration wins even when clips run past it. Otherwise the latest clip end counts,
// muted tracks included: clips of 0 to 2 and of 1.5 lasting 1 second give 2.5. Without clips the
// answer is 0.
double Timeline::Duration() const {
    if (duration > 0.0)
        return duration;
    double end = 0.0;
    for (const auto& track : tracks)
        for (const auto& clip : track->clips)
            end = std::max(end, clip.End());
    return end;
}

const TypeInfo& TimelineTrackType(TypeRegistry& types) {
    if (const TypeInfo* existing = types.Of<TimelineTrack>())
        return *existing;
    TypeInfo& info = types.Register<TimelineTrack>("eng.TimelineTrack").Info();
    // The void pointer must be made from a TimelineTrack pointer, because ReadTrack casts it
    // straight back to that type with no check.
    info.create = [] { return std::static_pointer_cast<void>(std::make_shared<TimelineTrack>()); };
    return info;
}

const TypeInfo& TimelineClipType(TypeRegistry& types) {
    if (const TypeInfo* existing = types.Of<TimelineClip>())
        return *existing;
    TypeInfo& info = types.Register<TimelineClip>("eng.TimelineClip").Info();
    // The same rule as for tracks: ReadClip casts the pointer back to TimelineClip.
    info.create = [] { return std::static_pointer_cast<void>(std::make_shared<TimelineClip>()); };
    return info;
}

namespace {

std::string At(const std::string& pointer, std::string_view what) {
    return fmt::format("{}: {}", pointer, what);
}

// Appends the failing field to the pointer: "/0/clips/1/data" with field "keys" gives
// "/0/clips/1/data/keys: ...".
std::string FieldAt(const std::string& pointer, const FieldError& error) {
    return fmt::format("{}/{}: {}", pointer, error.field, error.what);
}

// A registered class deriving from `base` that the reader can make; null otherwise.
const TypeInfo* Creatable(const TypeRegistry& types, const TypeInfo* info,
                          const std::type_info& base) {
    const TypeInfo* baseInfo = types.ByType(base);
    // Callers pass lookup results unchecked, so null is expected here. The IsA test is what makes
    // the later unchecked cast to the base valid.
    if (info == nullptr || baseInfo == nullptr || !info->IsA(*baseInfo) || !info->create)
        return nullptr;
    return info;
}

// Fills `out` as keys arrive, so an error can leave it half read; ReadTrack then drops the whole
// track. A missing start stays 0, while a missing duration is an error.
std::string ReadClip(const TypeInfo& clipType, const OrderedJson& json, const std::string& pointer,
                     TimelineClipEntry& out) {
    if (!json.is_object())
        return At(pointer, "a clip is an object");
    auto data = std::static_pointer_cast<TimelineClip>(clipType.create());
    bool hasDuration = false;
    for (const auto& [key, value] : json.items()) {
        const std::string at = pointer + "/" + key;
        if (key == "start") {
            if (!value.is_number())
                return At(at, "expected a number");
            out.start = value.get<double>();
            if (out.start < 0.0)
                return At(at, fmt::format("negative start {}", out.start));
        } else if (key == "duration") {
            if (!value.is_number())
                return At(at, "expected a number");
            out.duration = value.get<double>();
            hasDuration = true;
            if (out.duration <= 0.0)
                return At(at, fmt::format("a duration of 0 or less ({})", out.duration));
        } else if (key == "displayName") {
            if (!value.is_string())
                return At(at, "expected a string");
            out.displayName = value.get<std::string>();
        } else if (key == "data") {
            FieldError error;
            if (!value.is_object())
                return At(at, "expected the clip type's fields");
            // Casting to void* dynamically gives the address of the complete object, which is what
            // the fields of the registered class belong to. The base part may sit at another
            // address when a clip class has several bases.
            if (!ReadFields(clipType, dynamic_cast<void*>(data.get()), value, &error))
                return FieldAt(at, error);
        } else {
            return At(at, "unknown field");
        }
    }
    if (!hasDuration)
        return At(pointer + "/duration", "missing");
    // Runs after the loop because "duration" may follow "data" in the JSON. It also runs when
    // "data" is absent, on the clip as created. The answer already begins with a pointer, so
    // "/keys/2/time: ..." is joined directly to "/data".
    if (auto problem = data->Check(out.duration); !problem.empty())
        return pointer + "/data" + problem;
    out.data = std::move(data);
    return "";
}

std::string ReadTrack(const TypeRegistry& types, const OrderedJson& json,
                      const std::string& pointer, std::shared_ptr<TimelineTrack>& out) {
    if (!json.is_object())
        return At(pointer, "a track is an object");
    // The type is fetched ahead of the loop, since the remaining keys cannot be read without it,
    // wherever it stands in the object.
    auto type = json.find("type");
    if (type == json.end() || !type->is_string())
        return At(pointer + "/type", "missing track type");
    const std::string& typeName = type->get_ref<const std::string&>();
    const TypeInfo* trackType = Creatable(types, types.ByFullName(typeName), typeid(TimelineTrack));
    if (trackType == nullptr)
        return At(pointer + "/type", fmt::format("unknown track type \"{}\"", typeName));
    // The instance must exist before its clips are read, because ClipType is a virtual call on it.
    auto track = std::static_pointer_cast<TimelineTrack>(trackType->create());
    const TypeInfo* clipType =
        Creatable(types, types.ByType(track->ClipType()), typeid(TimelineClip));
    // Applies even to a track without clips.
    if (clipType == nullptr)
        return At(pointer + "/type", fmt::format("the clip type {} of track type \"{}\" is not "
                                                 "registered",
                                                 DemangledName(track->ClipType()), typeName));
    // Address of the complete object, for the field accessors of the registered class.
    void* whole = dynamic_cast<void*>(track.get());
    for (const auto& [key, value] : json.items()) {
        const std::string at = pointer + "/" + key;
        if (key == "type") {
            continue;
        } else if (key == "name") {
            if (!value.is_string())
                return At(at, "expected a string");
            track->name = value.get<std::string>();
        } else if (key == "muted") {
            if (!value.is_boolean())
                return At(at, "expected a bool");
            track->muted = value.get<bool>();
        } else if (key == "clips") {
            if (!value.is_array())
                return At(at, "expected a list");
            // Sized up front so that each clip is read in place.
            track->clips.resize(value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                auto problem =
                    ReadClip(*clipType, value[i], fmt::format("{}/{}", at, i), track->clips[i]);
                if (!problem.empty())
                    return problem;
            }
        } else {
            const FieldInfo* field = trackType->Field(key);
            if (field == nullptr)
                return At(at, "unknown field");
            FieldError error;
            // The track's pointer is used for the error rather than `at`, because FieldAt adds the
            // field part itself.
            if (!ReadFieldValue(field->kind, field->type, field->access(whole), value, key, &error))
                return FieldAt(pointer, error);
        }
    }
    out = std::move(track);
    return "";
}

}  // namespace

std::string ReadTimelineTracks(const TypeRegistry& types, const OrderedJson& value,
                               const std::string& pointer,
                               std::vector<std::shared_ptr<const TimelineTrack>>* out) {
    if (!value.is_array())
        return At(pointer, "expected a list of tracks");
    // Collected locally, so `out` is replaced only when every track has been read. An empty list
    // is valid.
    std::vector<std::shared_ptr<const TimelineTrack>> tracks;
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::shared_ptr<TimelineTrack> track;
        auto problem = ReadTrack(types, value[i], fmt::format("{}/{}", pointer, i), track);
        if (!problem.empty())
            return problem;
        tracks.push_back(std::move(track));
    }
    if (out != nullptr)
        *out = std::move(tracks);
    return "";
}

std::string ReadTimelineFields(const TypeRegistry& types, const OrderedJson& fields,
                               Timeline* out) {
    if (!fields.is_object())
        return At("/fields", "not an object");
    Timeline timeline;
    for (const auto& [key, value] : fields.items()) {
        const std::string at = "/fields/" + key;
        if (key == "duration") {
            if (!value.is_number())
                return At(at, "expected a number");
            timeline.duration = value.get<double>();
            // An explicit 0 is refused although the class takes 0 as "use the last clip's end"; an
            // asset asks for that by leaving the key out.
            if (timeline.duration <= 0.0)
                return At(at, fmt::format("a duration of 0 or less ({})", timeline.duration));
        } else if (key == "tracks") {
            // The local list is filled even when `out` is null, because the checks below need the
            // tracks.
            auto problem = ReadTimelineTracks(types, value, at, &timeline.tracks);
            if (!problem.empty())
                return problem;
        } else {
            return At(at, "unknown field");
        }
    }
    // Taken after the loop, as "duration" may come after "tracks" and the fallback needs every
    // clip.
    const double duration = timeline.Duration();
    for (std::size_t i = 0; i < timeline.tracks.size(); ++i) {
        // The track's answer starts with its own pointer, so "/markers/1/time: ..." from track 2
        // becomes "/fields/tracks/2/markers/1/time: ...".
        if (auto problem = timeline.tracks[i]->Check(duration); !problem.empty())
            return fmt::format("/fields/tracks/{}{}", i, problem);
    }
    if (out != nullptr)
        *out = std::move(timeline);
    return "";
}

// With no target, the full read still runs and its result is dropped, so checking and loading
// apply the same rules.
std::string CheckTimelineFields(const TypeRegistry& types, const OrderedJson& fields) {
    return ReadTimelineFields(types, fields, nullptr);
}

}  // namespace eng
