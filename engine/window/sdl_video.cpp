#include "engine/window/sdl_video.h"

#include <SDL.h>

namespace eng {

#if defined(__SANITIZE_ADDRESS__)
// The system's D-Bus library, started by SDL's video, keeps one buffer for the process's life;
// once SDL unloads the GL driver its frames can no longer be named, so sanitizer builds keep
// video started to the end.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
constexpr bool kKeepVideoAtExit = true;
#else
constexpr bool kKeepVideoAtExit = false;
#endif

void SetSdlHints() {
    // Ctrl-C and SIGTERM keep the game's own quit path.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touches and the mouse stay apart: no events made from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Ferrowick");
}

bool StartSdlVideo(std::string& error) {
    SetSdlHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

void StopSdlVideo() {
    if (kKeepVideoAtExit)
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace eng
