#pragma once

namespace eng {

class TypeRegistry;

// Registers what scene files and timeline assets may name of the timeline module: the asset
// ("eng.Timeline"), the default track and clip ("eng.TimelineTrack", "eng.TimelineClip"), the
// marker track ("eng.MarkerTrack"), the transform track and clip ("eng.TransformTrack",
// "eng.TransformClip"), clip references ("eng.TimelineReference") and the player
// ("eng.TimelinePlayer"). A second call does nothing.
void RegisterTimelineTypes(TypeRegistry& types);

}  // namespace eng
