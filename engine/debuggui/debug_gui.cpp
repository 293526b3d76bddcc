/*
 * Owns one Dear ImGui context per DebugGui and drives its frames, rendering through the back-end
 * functions when a window is attached. BeginFrame makes the context current and opens the frame,
 * GUI code then draws, and EndFrame closes it; ForFrame opens the current engine's frame on
 * demand. The input setters write into the context and also record what is held, so that idle
 * frames can be skipped and their time carried over.
 */
#include "engine/debuggui/debug_gui.h"

#include <imgui.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace eng {
namespace {
// The instance that opened a frame last. It is cleared only by the instance it points to, so
// closing one frame does not hide another's.
DebugGui* g_inFrame = nullptr;

// Makes this context current for the call and restores the previous one, so two instances
// (tests) never draw into each other.
class ContextScope {
public:
    explicit ContextScope(ImGuiContext* context) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ImGuiContext* previous_;
};
}  // namespace

// Back-end glue lives in debug_gui_window.cpp.
bool DebugGuiStartBackends(SDL_Window* window, void* glContext);
void DebugGuiStopBackends();
void DebugGuiBackendsNewFrame();
void DebugGuiBackendsRender();
bool DebugGuiBackendsProcessEvent(const SDL_Event& event);

DebugGui::DebugGui(int width, int height, std::string fontPath) : width_(width), height_(height) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the executable
    io.LogFilename = nullptr;
    std::error_code ec;
    // With the error code a failed file check counts as a missing font instead of throwing.
    if (!fontPath.empty() && std::filesystem::exists(fontPath, ec)) {
        ImFontConfig config;
        // No oversampling keeps the atlas small, as the Chinese ranges hold thousands of glyphs.
        config.OversampleH = 1;
        config.OversampleV = 1;
        fontLoaded_ = io.Fonts->AddFontFromFileTTF(
                          fontPath.c_str(), 16.0f, &config,
                          io.Fonts->GetGlyphRangesChineseSimplifiedCommon()) != nullptr;
    }
    if (!fontLoaded_) {
        LogWarning("debug GUI: font not found, Chinese text will not show: " + fontPath);
        io.Fonts->AddFontDefault();
    }
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    // Asked for only to build the atlas: NewFrame needs it built, and without a window no back end
    // does it. The pixels are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // The first context stays current; a later instance gives way to the one before it.
    ImGui::SetCurrentContext(previous == nullptr ? context_ : previous);
}

DebugGui::~DebugGui() {
    if (g_inFrame == this) {
        g_inFrame = nullptr;
    }
    // Must come before DestroyContext, since the back ends are shut down with this context made
    // current.
    DetachWindow();
    ImGui::DestroyContext(context_);
}

DebugGui* DebugGui::InFrame() {
    return g_inFrame;
}

DebugGui* DebugGui::ForFrame() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        return nullptr;
    }
    DebugGui& gui = engine->DebugGui();
    if (!gui.FrameOpen()) {
        gui.BeginFrame(engine->Clock().UnscaledDeltaTime());
    }
    return &gui;
}

void DebugGui::SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

glm::vec2 DebugGui::ScreenSize() const {
    return {static_cast<float>(width_), static_cast<float>(height_)};
}

void DebugGui::BeginFrame(double delta) {
    if (frameOpen_) {
        return;
    }
    // Left current on return, unlike in the input setters, so that the drawing calls up to
    // EndFrame reach this context.
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (window_ != nullptr) {
        DebugGuiBackendsNewFrame();
    } else {
        io.DisplaySize = ImVec2(static_cast<float>(width_), static_cast<float>(height_));
    }
    // Dear ImGui expects a positive time step, hence the 1/60 fallback. Two skipped frames of 0.02
    // and a delta of 0.02 give 0.06.
    io.DeltaTime = static_cast<float>((delta > 0.0 ? delta : 1.0 / 60.0) + skippedTime_);
    skippedTime_ = 0.0;
    // Remembers input held as this frame opens. After a release, InputIdle stays false until one
    // more frame has been built and has seen it.
    heldInLastFrame_ = Held();
    ImGui::NewFrame();
    frameOpen_ = true;
    g_inFrame = this;
}

void DebugGui::EndFrame() {
    if (!frameOpen_) {
        return;
    }
    ImGui::SetCurrentContext(context_);
    // Also ends the Dear ImGui frame, so it is needed without a window too.
    ImGui::Render();
    if (window_ != nullptr) {
        DebugGuiBackendsRender();
    }
    frameOpen_ = false;
    if (g_inFrame == this) {
        g_inFrame = nullptr;
    }
}

void DebugGui::SkipFrame(double delta) {
    skippedTime_ += delta > 0.0 ? delta : 1.0 / 60.0;
}

void DebugGui::SetMousePosition(glm::vec2 position) {
    ContextScope scope(context_);
    ImGui::GetIO().MousePos = ImVec2(position.x, position.y);
}

void DebugGui::SetMouseButton(int button, bool down) {
    // The bound matches both the bitset and Dear ImGui's own array of five buttons.
    if (button < 0 || button >= 5) {
        return;
    }
    buttonsHeld_[static_cast<std::size_t>(button)] = down;
    ContextScope scope(context_);
    ImGui::GetIO().MouseDown[button] = down;
}

void DebugGui::SetKey(int scancode, bool down) {
    if (scancode < 0 || scancode >= 512) {
        return;
    }
    keysHeld_[static_cast<std::size_t>(scancode)] = down;
    ContextScope scope(context_);
    ImGui::GetIO().KeysDown[scancode] = down;
}

bool DebugGui::HandleEvent(const SDL_Event& event) {
    if (window_ == nullptr)
        return false;
    ContextScope scope(context_);
    return DebugGuiBackendsProcessEvent(event);
}

bool DebugGui::AttachWindow(SDL_Window* window, void* glContext) {
    // Refused while a frame is open, because EndFrame would then render through back ends that
    // never began that frame.
    if (window == nullptr || frameOpen_) {
        return false;
    }
    // The old back ends stop first, so if the new ones fail to start, the GUI is left without a
    // window.
    DetachWindow();
    ContextScope scope(context_);
    if (!DebugGuiStartBackends(window, glContext)) {
        LogError("debug GUI: the SDL2/OpenGL3 back ends did not start");
        return false;
    }
    window_ = window;
    return true;
}

void DebugGui::DetachWindow() {
    if (window_ == nullptr) {
        return;
    }
    ContextScope scope(context_);
    DebugGuiStopBackends();
    window_ = nullptr;
}

}  // namespace eng
