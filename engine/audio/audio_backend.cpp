#include "engine/audio/audio_backend.h"

namespace eng {

std::size_t NullAudioBackend::Count(AudioEventKind kind, std::string_view clip) const {
    std::size_t n = 0;
    for (const auto& e : events_) {
        if (e.kind == kind && (clip.empty() || e.clip == clip)) {
            ++n;
        }
    }
    return n;
}

}  // namespace eng
