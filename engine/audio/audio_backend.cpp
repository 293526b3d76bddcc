/*
 * Records audio events in order, in a list that can be bounded, and counts them by kind and clip.
 */
#include "engine/audio/audio_backend.h"

namespace eng {

void NullAudioBackend::OnAudioEvent(const AudioEvent& event) {
    events_.push_back(event);
    // Trimmed in halves, so keeping the newest costs no more than recording them.
    if (limit_ > 0 && events_.size() >= 2 * limit_)
        Trim();
}

void NullAudioBackend::SetKeepLimit(std::size_t limit) {
    limit_ = limit;
    if (limit_ > 0 && events_.size() > limit_)
        Trim();
}

void NullAudioBackend::Trim() {
    // Callers make sure the list is longer than the limit, or this unsigned subtraction would
    // wrap. With a limit of 100, the 200th event drops the oldest 100.
    const std::size_t drop = events_.size() - limit_;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(drop));
}

std::size_t NullAudioBackend::Count(AudioEventKind kind, std::string_view clip) const {
    std::size_t n = 0;
    for (const auto& e : events_) {
        // An empty clip name matches events of every clip.
        if (e.kind == kind && (clip.empty() || e.clip == clip)) {
            ++n;
        }
    }
    return n;
}

}  // namespace eng
