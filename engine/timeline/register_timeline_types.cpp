/*
 * Registers the timeline module's types so that asset and scene data can name them and have their
 * fields read through the type registry. Two types get hand-written JSON adapters: a reference is
 * a plain string, and a track list is handed to the timeline asset reader. Registration runs
 * bottom up, because a list or field table refers to the type info of its elements, which must
 * exist first.
 */
#include "engine/timeline/register_timeline_types.h"

#include "engine/assets/field_io.h"
#include "engine/core/engine.h"
#include "engine/core/type_registry.h"
#include "engine/timeline/timeline.h"
#include "engine/timeline/timeline_markers.h"
#include "engine/timeline/timeline_player.h"
#include "engine/timeline/transform_track.h"

namespace eng {

namespace {

using TrackList = std::vector<std::shared_ptr<const TimelineTrack>>;

// Timeline assets load as data assets: their tracks are read with the current engine's types.
bool ReadTracks(void* target, const OrderedJson& value, std::string* why) {
    // The adapter's signature carries no registry, so the track types are looked up in the current
    // engine's.
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        *why = "no engine names the track types";
        return false;
    }
    *why = ReadTimelineTracks(engine->Types(), value, "", static_cast<TrackList*>(target));
    // The empty pointer makes messages start at the list itself, as in "/0/type: ...". A null
    // target passes through as a null list, which only checks the value.
    return why->empty();
}

bool ReadReference(void* target, const OrderedJson& value, std::string* why) {
    if (!value.is_string()) {
        *why = "expected the name of a reference";
        return false;
    }
    // A null target only checks the value. The name is not looked up here, so an unknown one still
    // reads without error.
    if (target != nullptr)
        static_cast<TimelineReference*>(target)->name = value.get<std::string>();
    return true;
}

bool WriteReference(const void* source, OrderedJson* out, std::string*) {
    *out = static_cast<const TimelineReference*>(source)->name;
    return true;
}

}  // namespace

void RegisterTimelineTypes(TypeRegistry& types) {
    // Timeline stands for the whole set: once it is registered, everything below is skipped.
    if (types.Of<Timeline>() != nullptr)
        return;
    TimelineTrackType(types);
    TimelineClipType(types);

    types.Register<TimelineReference>("eng.TimelineReference");
    AddCustomAdapter(typeid(TimelineReference), {&ReadReference, &WriteReference});

    const TypeInfo& trackList = types.Register<TrackList>("eng.TimelineTrackList").Info();
    // Track lists get a reader but no writer.
    AddCustomAdapter(typeid(TrackList), {&ReadTracks, nullptr});
    types.Register<Timeline>("eng.Timeline")
        .Field("duration", &Timeline::duration, FieldKind::Double)
        .Field("tracks", &Timeline::tracks, FieldKind::Custom, &trackList);

    const TypeInfo& marker = types.Register<TimelineMarker>("eng.TimelineMarker")
                                 .Field("time", &TimelineMarker::time, FieldKind::Double)
                                 .Field("name", &TimelineMarker::name, FieldKind::String);
    const TypeInfo& markerList = RegisterListType<TimelineMarker>(types, "eng.TimelineMarkerList",
                                                                  FieldKind::Struct, &marker);
    // Only the track's own fields belong in this table; the track reader handles type, name, muted
    // and clips itself before it looks here.
    RegisterTimelineTrack<MarkerTrack>(types, "eng.MarkerTrack")
        .Field("markers", &MarkerTrack::markers, FieldKind::List, &markerList);

    const TypeInfo& key = types.Register<TransformKey>("eng.TransformKey")
                              .Field("time", &TransformKey::time, FieldKind::Double)
                              .Field("position", &TransformKey::position, FieldKind::Vec3)
                              .Field("rotation", &TransformKey::rotation, FieldKind::Vec3)
                              .Field("scale", &TransformKey::scale, FieldKind::Vec3);
    const TypeInfo& keyList =
        RegisterListType<TransformKey>(types, "eng.TransformKeyList", FieldKind::Struct, &key);
    RegisterTimelineClip<TransformClip>(types, "eng.TransformClip")
        .Field("keys", &TransformClip::keys, FieldKind::List, &keyList);
    // No fields are chained because the keys live in the clips' data.
    RegisterTimelineTrack<TransformTrack>(types, "eng.TransformTrack");

    TimelinePlayer::RegisterType(types);
}

}  // namespace eng
