#pragma once

#include <string>
#include <vector>

#include "engine/timeline/timeline.h"

namespace eng {

class TimelinePlayer;

// A named point on a marker track, in seconds of timeline time.
struct TimelineMarker {
    double time = 0.0;
    std::string name;
};

// The hook a component implements to hear the markers of the player on its object. A played
// step (not a jump) that passes or reaches markers calls it once per marker, in time order
// (reverse when playing backward), on every such component of the object in component order.
class TimelineMarkerReceiver {
public:
    virtual ~TimelineMarkerReceiver() = default;
    virtual void OnTimelineMarker(TimelinePlayer& player, const TimelineMarker& marker) = 0;
};

// "eng.MarkerTrack": a track of markers ("markers": [{"time": s, "name": n}]). A step forward
// from a to b passes the markers in (a, b], backward from a to b those in [b, a); a loop's wrap
// passes both pieces. The asset check refuses a marker outside [0, duration].
class MarkerTrack : public TimelineTrack {
public:
    std::vector<TimelineMarker> markers;

    const std::vector<TimelineMarker>* Markers() const override { return &markers; }
    std::string Check(double timelineDuration) const override;
};

}  // namespace eng
