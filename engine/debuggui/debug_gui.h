#pragma once
// Immediate-mode debug GUI over Dear ImGui: one context per DebugGui, the CJK font, and frames
// built on the virtual screen size. Headless, a frame is built and its draw data discarded, so
// the same drawing code runs in tests; with a window attached it is rendered through the SDL2
// and OpenGL3 back ends.

#include <bitset>
#include <glm/vec2.hpp>
#include <string>

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;

namespace eng {

class DebugGui {
public:
    // Scancode of the grave-accent key (left of 1), the console's toggle.
    static constexpr int kToggleConsoleKey = 53;
    static constexpr const char* kDefaultFontPath =
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // Creates the context and builds the font atlas (with the simplified Chinese glyph ranges;
    // falls back to the built-in font with a warning when the font file is missing).
    DebugGui(int width, int height, std::string fontPath = kDefaultFontPath);
    ~DebugGui();
    DebugGui(const DebugGui&) = delete;
    DebugGui& operator=(const DebugGui&) = delete;

    // The instance whose frame is open, or null: GUI hooks draw only inside a frame.
    static DebugGui* InFrame();
    // The current engine's debug GUI (Engine::DebugGui(), made on first use on the engine's
    // screen size) with its frame open: the first call of a frame opens it and the engine's
    // present phase closes it, so every GUI hook of the frame draws into one frame. Null
    // without an engine.
    static DebugGui* ForFrame();

    void SetScreenSize(int width, int height);
    glm::vec2 ScreenSize() const;
    bool FontLoaded() const { return fontLoaded_; }
    ImGuiContext* Context() const { return context_; }

    // Opens a frame; delta in seconds (0 or less counts as 1/60).
    void BeginFrame(double delta);
    // Closes the frame: renders it to the attached window, else discards it.
    void EndFrame();
    bool FrameOpen() const { return frameOpen_; }
    // No window, and no key or mouse button held now or in the last frame: a frame built now
    // would see no input, so a hidden window may skip it.
    bool InputIdle() const { return window_ == nullptr && !Held() && !heldInLastFrame_; }
    // A frame not built: its time joins the next frame's.
    void SkipFrame(double delta);

    // Input for headless runs and tests: read by the next BeginFrame.
    void SetMousePosition(glm::vec2 position);
    void SetMouseButton(int button, bool down);
    void SetKey(int scancode, bool down);

    // With a window: renders each frame there through the SDL2 and OpenGL3 back ends. The
    // context must be current on this thread. Returns false when the back ends fail to start.
    bool AttachWindow(SDL_Window* window, void* glContext);
    void DetachWindow();
    // With a window: hands a pumped event to the GUI and answers whether the GUI keeps it
    // (mouse events while it wants the mouse, keys and text while it wants the keyboard), so
    // the game does not see it too. False without a window.
    bool HandleEvent(const SDL_Event& event);
    bool WindowAttached() const { return window_ != nullptr; }

private:
    bool Held() const { return keysHeld_.any() || buttonsHeld_.any(); }

    ImGuiContext* context_ = nullptr;
    SDL_Window* window_ = nullptr;
    int width_;
    int height_;
    bool fontLoaded_ = false;
    bool frameOpen_ = false;
    std::bitset<512> keysHeld_;
    std::bitset<5> buttonsHeld_;
    bool heldInLastFrame_ = false;
    double skippedTime_ = 0.0;
};

}  // namespace eng
