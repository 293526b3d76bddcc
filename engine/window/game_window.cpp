/*
 * Opens an SDL window with an OpenGL 3.3 core context and ties it to the engine's frame. Open
 * builds the window; Attach then hooks it into two phases. At frame start Pump drains the event
 * queue through Route, which hands each event to the debug console, the window itself or the input
 * backend. In the present phase Present clears the screen, lets the presenter draw, adds the debug
 * GUI and swaps. Both rely on drawable_, the last known size in pixels. Detach undoes Attach and
 * has to happen before the presenter, the context and the window go, as the destructor does.
 */
#include "engine/window/game_window.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/audio/audio_output.h"
#include "engine/core/engine.h"
#include "engine/debuggui/debug_gui.h"
#include "engine/log/log.h"
#include "engine/paint/png_io.h"
#include "engine/platform/device.h"
#include "engine/present/gl/gl_presenter.h"
#include "engine/ui/camera.h"
#include "engine/ui/camera_target.h"
#include "engine/window/gl.h"
#include "engine/window/sdl_input.h"
#include "engine/window/sdl_video.h"

namespace eng {

namespace {

// The present phase runs the window's picture before every other present hook (the audio
// hand-over and the frame pacing come after the swap).
constexpr int kPresentOrder = -100;

// Reads the leading "major.minor" of a GL version string: "4.6.0" and "3.3" pass, "3.2" does not.
// A null string, or one that starts with text such as "OpenGL ES", fails because no numbers are
// read.
bool AtLeastGl33(const char* version) {
    int major = 0;
    int minor = 0;
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return false;
    return major > 3 || (major == 3 && minor >= 3);
}

// SDL applies these attributes to windows and contexts created afterwards, so this has to run
// before SDL_CreateWindow. The reset first drops whatever an earlier caller had asked for.
void AskForCoreContext() {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

// The version a plain context of this display offers, for the reason of a refusal.
std::string OfferedVersion(SDL_Window* window) {
    // Drops the 3.3 core request, so SDL asks for its default kind of context and the display can
    // answer with what it has.
    SDL_GL_ResetAttributes();
    SDL_GLContext plain = SDL_GL_CreateContext(window);
    if (plain == nullptr)
        return std::string("no OpenGL context (") + SDL_GetError() + ")";
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Copied into a string while the context still exists, because the characters belong to GL.
    std::string text = version != nullptr ? version : "an unknown version";
    SDL_GL_DeleteContext(plain);
    return text;
}

// Callback for the GL debug output, with the signature GL prescribes. Notifications are dropped,
// errors go to the error log and everything else becomes a warning.
void APIENTRY OnGlMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei,
                          const GLchar* message, const void*) {
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION)
        return;
    const std::string text = std::string("OpenGL: ") + (message != nullptr ? message : "");
    if (type == GL_DEBUG_TYPE_ERROR)
        LogError(text);
    else
        LogWarning(text);
}

}  // namespace

// On failure returns null with the reason in error, and the destructor releases whatever was built
// so far, which is why it tests its members for null. The object is made after StartSdlVideo has
// succeeded, so the destructor's StopSdlVideo matches a start that worked.
std::unique_ptr<GameWindow> GameWindow::Open(const WindowSettings& settings, std::string& error) {
    if (!DisplayNamed()) {
        error = "no display";
        return nullptr;
    }
    if (!StartSdlVideo(error))
        return nullptr;
    std::unique_ptr<GameWindow> made(new GameWindow());
    made->settings_ = settings;
    AskForCoreContext();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    made->window_ = SDL_CreateWindow("Ferrowick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     settings.width, settings.height, flags);
    if (made->window_ == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    made->windowedSize_ = {settings.width, settings.height};
    // A configured size below the usual minimum lowers the minimum to itself, so the window can
    // keep the size it was asked for.
    SDL_SetWindowMinimumSize(made->window_, std::min(settings.width, kMinWindowWidth),
                             std::min(settings.height, kMinWindowHeight));
    made->context_ = SDL_GL_CreateContext(made->window_);
    const char* version = nullptr;
    if (made->context_ != nullptr) {
        SDL_GL_MakeCurrent(made->window_, made->context_);
        version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    }
    if (made->context_ == nullptr || !AtLeastGl33(version)) {
        // The unsuitable context goes before OfferedVersion creates one of its own, and the null
        // keeps the destructor from deleting it a second time.
        if (made->context_ != nullptr) {
            SDL_GL_DeleteContext(made->context_);
            made->context_ = nullptr;
        }
        error =
            "OpenGL 3.3 core profile needed; this display offers " + OfferedVersion(made->window_);
        return nullptr;
    }
    if (settings.glDebug) {
        using Callback = void(APIENTRY*)(GLDEBUGPROC, const void*);
        // Looked up at run time because the function is core only from OpenGL 4.3, so a 3.3
        // context may lack it. The window then opens without the callback.
        if (auto callback =
                reinterpret_cast<Callback>(SDL_GL_GetProcAddress("glDebugMessageCallback"))) {
            // Synchronous output calls back on the thread of the offending GL call and before that
            // call returns, so a breakpoint in the callback shows the culprit on the stack.
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            callback(OnGlMessage, nullptr);
        }
    }
    made->presenter_ = std::make_unique<gl::GlPresenter>(settings.glDebug);
    if (settings.fullscreen)
        made->SetFullscreen(true);
    // No engine is attached yet, so this just fills drawable_; Attach calls it again to pass the
    // sizes on.
    made->UpdateScreenSizes();
    return made;
}

// Detach comes first because the engine's hooks capture this object and its services point at the
// presenter without owning it. The presenter then goes while its context still exists and is
// current, followed by the context and last the window.
GameWindow::~GameWindow() {
    Detach();
    if (stats_ != nullptr)
        std::fclose(stats_);
    if (context_ != nullptr) {
        SDL_GL_MakeCurrent(window_, context_);
        presenter_.reset();
    }
    if (context_ != nullptr)
        SDL_GL_DeleteContext(context_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    StopSdlVideo();
}

// The GL strings come from the context current on the calling thread; a query that returns null is
// shown as "unknown".
std::string GameWindow::Describe() const {
    const glm::ivec2 size = WindowSize();
    const glm::ivec2 drawable = DrawableSize();
    auto text = [](GLenum name) {
        const char* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value != nullptr ? value : "unknown");
    };
    return fmt::format("window {}x{} (drawable {}x{}), OpenGL {}, {}", size.x, size.y, drawable.x,
                       drawable.y, text(GL_VERSION), text(GL_RENDERER));
}

// May be called again, with the same or another engine, since it detaches first. The engine is
// kept as a plain pointer, so it has to outlive the attachment.
void GameWindow::Attach(Engine& engine) {
    Detach();
    engine_ = &engine;
    frameStartHook_ = engine.AddPhaseHook(FramePhase::FrameStart, [this] { Pump(); });
    presentHook_ = engine.AddPhaseHook(
        FramePhase::Present, [this] { Present(); }, kPresentOrder);
    UpdateScreenSizes();
    // Camera::Render draws through the presenter, which this window owns.
    engine.SetService<ui::CameraRenderer>(
        std::shared_ptr<ui::CameraRenderer>(presenter_.get(), [](ui::CameraRenderer*) {}));
    // So do the projected draw lists the paint devices execute.
    engine.SetService<ProjectedListRunner>(
        std::shared_ptr<ProjectedListRunner>(presenter_.get(), [](ProjectedListRunner*) {}));
    // The services above carry deleters that do nothing, because presenter_ keeps ownership;
    // Detach must clear them before the presenter is destroyed.
    engine.DebugGui().AttachWindow(window_, context_);
    input_ = std::make_unique<SdlInputBackend>(engine.Input());
    // The file is opened once and survives a Detach, so a later Attach goes on adding rows instead
    // of truncating it. A file that cannot be opened is logged and the game runs on without
    // figures.
    if (!settings_.frameStats.empty() && stats_ == nullptr) {
        stats_ = std::fopen(settings_.frameStats.c_str(), "w");
        if (stats_ == nullptr)
            LogError("cannot write the frame figures to " + settings_.frameStats);
        else
            std::fputs(
                "frame,game_time,simulation_ms,present_ms,swap_ms,bytes_uploaded,"
                "draw_calls\n",
                stats_);
    }
}

// Does nothing when no engine is attached, so Attach and the destructor can call it freely.
// engine_ is cleared last because the steps before it still go through it.
void GameWindow::Detach() {
    if (engine_ == nullptr)
        return;
    input_.reset();
    engine_->ClearService<ui::CameraRenderer>();
    engine_->ClearService<ProjectedListRunner>();
    engine_->DebugGui().DetachWindow();
    engine_->RemovePhaseHook(frameStartHook_);
    engine_->RemovePhaseHook(presentHook_);
    engine_ = nullptr;
}

// In SDL's window units, which can be fewer than the pixels on a high-DPI display; DrawableSize
// gives the pixels.
glm::ivec2 GameWindow::WindowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 GameWindow::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void GameWindow::SetFullscreen(bool on) {
    // Besides saving work this guards windowedSize_: a second request for fullscreen would
    // otherwise store the fullscreen size as the one to return to.
    if (on == fullscreen_)
        return;
    if (on) {
        windowedSize_ = WindowSize();
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        // Without a window manager nothing puts the old size back.
        SDL_SetWindowSize(window_, windowedSize_.x, windowedSize_.y);
    }
    fullscreen_ = on;
}

void GameWindow::UpdateScreenSizes() {
    const glm::ivec2 drawable = DrawableSize();
    // A minimised window reports nothing: the last size holds.
    if (drawable.x > 0 && drawable.y > 0)
        drawable_ = drawable;
    if (engine_ == nullptr)
        return;
    DeviceServices& device = engine_->Device();
    device.SetScreenSize(drawable_.x, drawable_.y);
    SDL_DisplayMode mode;
    // When the display is unknown or its mode cannot be read, the device keeps the native size it
    // had.
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0)
        device.SetNativeDisplaySize(mode.w, mode.h);
    engine_->DebugGui().SetScreenSize(drawable_.x, drawable_.y);
}

// Runs as the FrameStart hook. The time is taken before the events, so handling them counts as
// simulation in the frame figures. The sizes are refreshed afterwards because the events may have
// resized the window.
void GameWindow::Pump() {
    frameStart_ = std::chrono::steady_clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        Route(event);
    UpdateScreenSizes();
}

// Waits up to 100 ms for a first event, then drains the queue without waiting, so a paused game
// neither spins nor misses the event that resumes it. The result says whether to keep waiting, and
// is false without an engine.
bool GameWindow::WaitWhilePaused() {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100) != 0) {
        Route(event);
        while (SDL_PollEvent(&event) != 0)
            Route(event);
    }
    return engine_ != nullptr && engine_->IsApplicationPaused();
}

void GameWindow::Route(const SDL_Event& event) {
    // The console first: what it wants goes no further (the grave key toggles it either way).
    const bool console = engine_ != nullptr && engine_->DebugGui().HandleEvent(event);
    // The toggle key is let through even when the console has handled it, so the input backend
    // sees its presses and releases too.
    const bool grave = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
                       event.key.keysym.scancode == DebugGui::kToggleConsoleKey;
    if (console && !grave)
        return;
    // A case that returns consumes the event; one that breaks passes it on to the input backend
    // below.
    switch (event.type) {
        case SDL_QUIT:
            if (engine_ != nullptr)
                engine_->RequestQuit();
            return;
        case SDL_WINDOWEVENT:
            // This break leaves the outer switch, so another window's event skips the handling
            // here but still reaches the input backend.
            if (event.window.windowID != SDL_GetWindowID(window_))
                break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    if (engine_ != nullptr)
                        engine_->RequestQuit();
                    return;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    Pause(true);
                    return;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    Pause(false);
                    return;
                default:
                    break;
            }
            break;
        // For a removal, which is the id of an opened device, not an index, so it can be compared
        // with DeviceId. Capture devices are ignored, as is the loss of an output the game does
        // not play on.
        case SDL_AUDIODEVICEREMOVED:
            if (engine_ != nullptr && event.adevice.iscapture == 0) {
                auto* output = dynamic_cast<SdlAudioOutput*>(&engine_->Audio());
                if (output != nullptr && output->DeviceId() == event.adevice.which) {
                    LogWarning("sound device removed: the game goes on silent");
                    engine_->SetAudioBackend(nullptr);
                }
            }
            return;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool altEnter = (key == SDLK_RETURN || key == SDLK_KP_ENTER) &&
                                  (event.key.keysym.mod & KMOD_ALT) != 0;
            // Without the repeat test, holding the key would flip the mode over and over. Repeated
            // presses and the release are not consumed and go on to the input backend.
            if (event.key.repeat == 0 && (key == SDLK_F11 || altEnter)) {
                SetFullscreen(!fullscreen_);
                return;
            }
            break;
        }
        default:
            break;
    }
    // Both sizes go along because SDL reports mouse positions in window units while the engine's
    // screen size is in pixels.
    if (input_)
        input_->Handle(event, WindowSize(), drawable_);
}

// Hiding and minimising can both be reported for one action; the comparison makes the second
// report a no-op. Sound is paused along with the game when the backend is SDL's, and any other
// backend is left alone.
void GameWindow::Pause(bool paused) {
    if (engine_ == nullptr || engine_->IsApplicationPaused() == paused)
        return;
    engine_->SetApplicationPaused(paused);
    if (auto* output = dynamic_cast<SdlAudioOutput*>(&engine_->Audio()))
        output->SetPaused(paused);
}

void GameWindow::CheckGl(const char* pass) {
    if (!settings_.glDebug)
        return;
    // GL holds an error until it is read and may hold several, so the loop runs until none is
    // left. Otherwise a leftover would be blamed on the pass checked next.
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError())
        LogError(fmt::format("OpenGL error 0x{:04x} in the {} pass", code, pass));
}

// The order matters: the debug GUI draws over the presenter's picture, the screenshot is read once
// both are done, and the swap comes last.
void GameWindow::Present() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point presentStart = Clock::now();
    SDL_GL_MakeCurrent(window_, context_);
    // Set for every frame, so a change of the engine's VSync takes effect at the next present.
    SDL_GL_SetSwapInterval(engine_ != nullptr && engine_->VSync() ? 1 : 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable_.x, drawable_.y);
    // glClear obeys the scissor box and the write masks. Left as earlier drawing set them, they
    // would let parts of the last picture, depth or stencil survive the clear.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    CheckGl("clear");
    if (engine_ != nullptr)
        presenter_->Present(*engine_, drawable_);
    // The console draws over everything, inside this frame.
    if (engine_ != nullptr && DebugGui::InFrame() == &engine_->DebugGui()) {
        engine_->DebugGui().EndFrame();
        CheckGl("debug GUI");
    }
    // Every frame overwrites the previous copy, so WriteScreenshot finds the last one presented.
    // Four bytes per pixel make 8294400 bytes at 1920x1080.
    if (!settings_.screenshot.empty()) {
        lastFrameSize_ = drawable_;
        lastFrame_.resize(static_cast<std::size_t>(drawable_.x) * drawable_.y * 4);
        // What the presenter left bound (a target it drew into or read back) is not the screen.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Packs the rows without gaps, as the buffer size assumes. With an alignment of 8 left
        // over from elsewhere, a row 3 pixels wide would take 16 bytes instead of 12 and the read
        // would overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Read before the swap, since the back buffer's contents are undefined after it.
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, drawable_.x, drawable_.y, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame_.data());
        CheckGl("screenshot");
    }
    // Timed apart from the drawing, because waiting for the display under VSync shows up in the
    // swap.
    const Clock::time_point swapStart = Clock::now();
    SDL_GL_SwapWindow(window_);
    ++presents_;
    if (stats_ != nullptr && engine_ != nullptr) {
        const Clock::time_point end = Clock::now();
        auto ms = [](Clock::duration d) {
            return std::chrono::duration<double, std::milli>(d).count();
        };
        // The three spans join end to end: 4 ms of simulation, 3 ms of presenting and 2 ms of
        // swapping are stored as a frame of 9 ms.
        const double simulation = ms(presentStart - frameStart_);
        frameMs_.push_back(ms(end - frameStart_));
        // The columns have to match the heading line that Attach writes.
        std::fprintf(stats_, "%lld,%.4f,%.3f,%.3f,%.3f,%llu,%d\n",
                     static_cast<long long>(engine_->Clock().FrameCount()), engine_->Clock().Time(),
                     simulation, ms(swapStart - presentStart), ms(end - swapStart),
                     static_cast<unsigned long long>(presenter_->UploadedBytes()),
                     presenter_->DrawCalls());
    }
}

// Empty when no frame times were recorded, which includes every run without a figures file, as
// Present stores them only while that file is open.
std::string GameWindow::FrameSummary() const {
    if (frameMs_.empty())
        return {};
    std::vector<double> sorted = frameMs_;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&sorted](double share) {
        // Rounds down to a recorded frame instead of interpolating: with 10 frames, p50 is index 4
        // (from 4.5) and p95 index 8 (from 8.55). A share of at most 1 stays within the vector,
        // which is not empty here.
        const auto i = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
        return sorted[i];
    };
    return fmt::format(
        "frame times: p50 {:.2f} ms, p95 {:.2f} ms, p99 {:.2f} ms, max {:.2f} ms "
        "over {} frames",
        at(0.5), at(0.95), at(0.99), sorted.back(), sorted.size());
}

// Needs a frame that Present has copied, which happens when a screenshot path is set; otherwise it
// fails with a message.
bool GameWindow::WriteScreenshot(std::string& error) const {
    const std::string& path = settings_.screenshot;
    if (lastFrame_.empty()) {
        error = "no frame was presented for the screenshot " + path;
        return false;
    }
    HostImage image(lastFrameSize_.x, lastFrameSize_.y);
    // Rows as GL reads them, bottom first: the file comes out top-down. Opaque throughout.
    std::copy(lastFrame_.begin(), lastFrame_.end(), image.Bytes());
    // Alpha is the fourth byte of each pixel. Blending can leave values below 255 in the back
    // buffer, which would make the picture partly see-through in a viewer.
    for (std::size_t i = 3; i < lastFrame_.size(); i += 4)
        image.Bytes()[i] = 255;
    // Written beside the target and then renamed over it, so a failed or interrupted write does
    // not leave a partial picture under the final name.
    const std::string temporary = path + ".tmp";
    std::string why;
    if (!WritePng(image, temporary, &why)) {
        error = fmt::format("cannot write the screenshot {}: {}", path, why);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = fmt::format("cannot write the screenshot {}: {}", path, ec.message());
        return false;
    }
    return true;
}

}  // namespace eng
