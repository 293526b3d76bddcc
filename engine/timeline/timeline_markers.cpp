/*
 * Checks a marker track against its timeline's length, naming the first marker outside by its
 * index; markers exactly at 0 or the duration pass.
 */
#include "engine/timeline/timeline_markers.h"

#include <fmt/format.h>

namespace eng {

std::string MarkerTrack::Check(double timelineDuration) const {
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const double t = markers[i].time;
        if (t < 0.0 || t > timelineDuration)
            return fmt::format("/markers/{}/time: {} is outside the timeline (0 to {})", i, t,
                               timelineDuration);
    }
    return "";
}

}  // namespace eng
