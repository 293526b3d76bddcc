#pragma once
// SDL's video subsystem, started and stopped by its one user (the window): audio and game
// controllers start and stop their own subsystems in any order.

#include <string>

namespace eng {

// Sets the process's SDL hints (before any SDL subsystem starts; every caller may call it).
void SetSdlHints();
// false with SDL's error text in `error`.
bool StartSdlVideo(std::string& error);
void StopSdlVideo();

}  // namespace eng
