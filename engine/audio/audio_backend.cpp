#include "engine/audio/audio_backend.h"

namespace eng {
namespace {
AudioBackend* g_active = nullptr;
}  // namespace

std::size_t NullAudioBackend::Count(AudioEventKind kind, std::string_view clip) const {
    std::size_t n = 0;
    for (const auto& e : events_) {
        if (e.kind == kind && (clip.empty() || e.clip == clip)) {
            ++n;
        }
    }
    return n;
}

NullAudioBackend& DefaultNullAudioBackend() {
    static NullAudioBackend backend;
    return backend;
}

AudioBackend& ActiveAudioBackend() {
    return g_active != nullptr ? *g_active : DefaultNullAudioBackend();
}

void SetActiveAudioBackend(AudioBackend* backend) {
    g_active = backend;
}

}  // namespace eng
