#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/engine.h"

namespace Marrowfen::Quillory {

// Moves whenever the set of open screens or shown tips may have changed, so a watcher of the
// whole world searches it again only then (bullets and effects change the world every frame).
struct UIChangeCounters {
    // A screen link made, destroyed or re-ordered among its canvas's screens.
    std::uint64_t screens = 0;
    // A tip woken or enabled.
    std::uint64_t tips = 0;
};

// The engine's counters; made on first use. Null without an engine, or once it has shut down.
inline UIChangeCounters* UIChangesOf(eng::Engine* engine) {
    if (engine == nullptr)
        return nullptr;
    if (auto* counters = engine->GetService<UIChangeCounters>())
        return counters;
    if (engine->IsShutDown())
        return nullptr;
    engine->SetService(std::make_shared<UIChangeCounters>());
    return engine->GetService<UIChangeCounters>();
}

inline void NoteScreensChanged() {
    if (UIChangeCounters* counters = UIChangesOf(eng::Engine::Current()))
        ++counters->screens;
}

inline void NoteTipsChanged() {
    if (UIChangeCounters* counters = UIChangesOf(eng::Engine::Current()))
        ++counters->tips;
}

}  // namespace Marrowfen::Quillory
