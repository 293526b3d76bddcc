#pragma once
// An engine presented in a real window on a private X server (Mesa's software GL), 320 x 180
// unless said otherwise, with GL error checks on.

#include <SDL.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/window/game_window.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/private_x_server.h"

// One X server for the whole test process: SDL's video stays connected to it from the first
// window on (sanitizer builds never stop it), so it must outlive every test.
inline PrivateXServer& SharedXServer() {
    static PrivateXServer server(1280, 720);
    return server;
}

class WindowTest : public EngineTest {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    WindowTest() : server_(SharedXServer()) {}
    ~WindowTest() override { window_.reset(); }

    // Opens the window and joins it to the engine; false (with the reason added to the test's
    // failure) when it cannot.
    ::testing::AssertionResult OpenWindow(eng::WindowSettings settings = Small()) {
        if (!server_.Running())
            return ::testing::AssertionFailure() << server_.Failure();
        std::string error;
        window_ = eng::GameWindow::Open(settings, error);
        if (!window_)
            return ::testing::AssertionFailure() << "no window: " << error;
        window_->Attach(engine());
        return ::testing::AssertionSuccess();
    }

    static eng::WindowSettings Small() {
        eng::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.glDebug = true;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        settings.screenshot = (std::filesystem::current_path() / (name + ".png")).string();
        return settings;
    }

    eng::GameWindow& window() { return *window_; }

    // The back buffer's pixel at window point (x, y), origin top left; read after a frame was
    // presented with a screenshot path set.
    std::array<int, 3> PixelAt(int x, int y) {
        const auto& frame = window_->LastFrame();
        const glm::ivec2 size = window_->LastFrameSize();
        if (x < 0 || y < 0 || x >= size.x || y >= size.y || frame.empty())
            return {-1, -1, -1};
        const std::size_t i = (static_cast<std::size_t>(size.y - 1 - y) * size.x + x) * 4;
        return {frame[i], frame[i + 1], frame[i + 2]};
    }

    // Leaves the last frame as a PNG in the test's working folder for a person to look at.
    void KeepPicture() {
        std::string error;
        EXPECT_TRUE(window_->WriteScreenshot(error)) << error;
    }

    void Push(SDL_Event event) { SDL_PushEvent(&event); }
    SDL_Event WindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) const {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window_->Handle());
        event.window.event = static_cast<Uint8>(id);
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }

private:
    PrivateXServer& server_;
    std::unique_ptr<eng::GameWindow> window_;
};
