// The console drawn into a real SDL2 window with an OpenGL 3.3 context, on a private X server
// (Xvfb) with Mesa's software renderer.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Other/RuntimeLog.h"
#include "engine/debuggui/debug_gui.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/private_x_server.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class RuntimeLogWindowTest : public EngineTest {
protected:
    RuntimeLogWindowTest() {
        auto options = DefaultOptions();
        options.device.screenWidth = kWidth;
        options.device.screenHeight = kHeight;
        Rebuild(options);
    }
    ~RuntimeLogWindowTest() override {
        // The engine's debug GUI outlives this window: it lets go of it first.
        engine().DebugGui().DetachWindow();
        if (context_ != nullptr) {
            SDL_GL_DeleteContext(context_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        // No SDL_Quit: unloading the GL driver would hide its frames from the leak report.
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // Declared first: the X server outlives the window and context closed above.
    PrivateXServer server;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

TEST_F(RuntimeLogWindowTest, ConsoleTitleStripIsDrawnWhereTheWindowRectSays) {
    ASSERT_TRUE(server.Running()) << server.Failure();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("console", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    SDL_GL_MakeCurrent(window_, context_);

    RuntimeLog& log = world().CreateObject("Console").AddComponent<RuntimeLog>();
    eng::LogError("shown in red");
    log.SetShown(true);
    eng::DebugGui* gui = &engine().DebugGui();
    ASSERT_TRUE(gui->AttachWindow(window_, context_));

    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    for (int frame = 0; frame < 3; ++frame) {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.f, 1.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        Step();  // the GUI pass draws, the present phase renders
        glFinish();
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        SDL_GL_SwapWindow(window_);
    }
    // Rows come bottom-up from GL.
    auto at = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return std::array<int, 3>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    const auto background = at(5, 5);
    EXPECT_EQ(background, (std::array<int, 3>{0, 255, 0})) << "outside the console";
    const int titleY = static_cast<int>(log.windowRect.y) + 4;
    const int titleX =
        static_cast<int>(log.windowRect.x) + static_cast<int>(log.windowRect.width) - 6;
    EXPECT_NE(at(titleX, titleY), background) << "no title strip at the window rectangle";
    EXPECT_EQ(at(titleX, static_cast<int>(log.windowRect.y) - 3), background);
    EXPECT_NE(at(static_cast<int>(log.windowRect.x) + 5,
                 static_cast<int>(log.windowRect.y + log.windowRect.height) - 5),
              background)
        << "the window body is drawn too";

    // Top-down rows for the picture.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < kHeight; ++y) {
        std::copy_n(&pixels[static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 4], kWidth * 4,
                    &flipped[static_cast<std::size_t>(y) * kWidth * 4]);
    }
    const std::string png = (std::filesystem::current_path() / "runtime_log_window.png").string();
    EXPECT_NE(stbi_write_png(png.c_str(), kWidth, kHeight, 4, flipped.data(), kWidth * 4), 0);
    gui->DetachWindow();
}

}  // namespace
