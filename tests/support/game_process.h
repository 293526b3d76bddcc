#pragma once
// The built game run as a child process (windowed tests and walks): its output in a file, the
// FERROWICK_* settings of the test process left out; and pixels of the pictures it writes.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/paint/png_io.h"

// The `app/ferrowick` found above the running test executable; empty when not built.
std::filesystem::path GameExecutable();

struct GameOutcome {
    int status = -1;  // exit code, -1 when it did not exit normally
    std::string out;  // standard output and error together
};

// Runs the game with `args` until it exits, its output in `log`.
GameOutcome RunGame(const std::vector<std::string>& args, const std::filesystem::path& log);

// A pixel of a loaded picture in screen rows, origin top left (loaded rows start at the bottom),
// in 0..255.
std::array<float, 3> ScreenPixel(const eng::HostImage& image, int x, int y);

// Each channel within `tolerance` of `want`.
bool NearColor(const std::array<float, 3>& got, const std::array<float, 3>& want,
               float tolerance = 4.f);
