#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (double buffer, 24-bit
// depth, 8-bit stencil, no multisampling, colours in gamma space), its event pump and the
// swap. Every call stays on the main thread.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/window/window_settings.h"

struct SDL_Window;
union SDL_Event;

namespace eng {

class Engine;
class SdlInputBackend;
namespace gl {
class GlPresenter;
}

class GameWindow {
public:
    // Starts SDL's video and opens the window and its context; null with `error` naming what
    // failed (SDL's error text, "no display", or the GL version the display offers).
    static std::unique_ptr<GameWindow> Open(const WindowSettings& settings, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // "window 1280x720 (drawable 1280x720), <GL version>, <GL renderer>".
    std::string Describe() const;

    // Joins `engine`'s frame: the pump in the frame-start phase (screen sizes, window events,
    // device events), the picture and the swap early in the present phase. The debug GUI draws
    // into this window. Detach (or the destructor) leaves the engine as it was.
    void Attach(Engine& engine);
    void Detach();

    // Every pending event, routed; the frame's screen sizes set on the device services.
    void Pump();
    // Paced runs while the application is paused: waits up to 100 ms for an event and routes
    // it. Answers whether the application is still paused.
    bool WaitWhilePaused();

    // Draws the frame and swaps. With a screenshot path the frame is read back first.
    void Present();
    // Writes the last presented frame to the screenshot path (through "<path>.tmp"); false
    // with `error` naming the path when it cannot be written or nothing was presented.
    bool WriteScreenshot(std::string& error) const;

    // The input layer's SDL backend while attached (null otherwise).
    SdlInputBackend* Input() const { return input_.get(); }

    glm::ivec2 WindowSize() const;
    glm::ivec2 DrawableSize() const;
    bool Fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    SDL_Window* Handle() const { return window_; }
    void* Context() const { return context_; }
    const WindowSettings& Settings() const { return settings_; }
    // The last frame read back for the screenshot (RGBA rows, bottom row first), and its size.
    const std::vector<std::uint8_t>& LastFrame() const { return lastFrame_; }
    glm::ivec2 LastFrameSize() const { return lastFrameSize_; }
    // With --frame-stats: "frame times: p50 A ms, p95 B ms, p99 C ms, max D ms over N frames"
    // of the whole frames presented so far; empty without.
    std::string FrameSummary() const;

    // What the last present drew and uploaded.
    const gl::GlPresenter& Presenter() const { return *presenter_; }
    // Frames presented so far.
    std::int64_t PresentCount() const { return presents_; }

private:
    GameWindow() = default;
    void Route(const SDL_Event& event);
    // The application pause, with the sound device's.
    void Pause(bool paused);
    void UpdateScreenSizes();
    void CheckGl(const char* pass);

    WindowSettings settings_;
    std::unique_ptr<gl::GlPresenter> presenter_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    Engine* engine_ = nullptr;
    int frameStartHook_ = 0;
    int presentHook_ = 0;
    bool fullscreen_ = false;
    glm::ivec2 windowedSize_{0, 0};
    glm::ivec2 drawable_{0, 0};
    std::unique_ptr<SdlInputBackend> input_;
    std::vector<std::uint8_t> lastFrame_;
    glm::ivec2 lastFrameSize_{0, 0};
    std::int64_t presents_ = 0;
    // Frame figures: one CSV line per frame while the file is open.
    std::FILE* stats_ = nullptr;
    std::chrono::steady_clock::time_point frameStart_{};
    std::vector<double> frameMs_;
};

}  // namespace eng
