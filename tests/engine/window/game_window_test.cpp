// The window, its context, the pump and the swap, on a private X server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/debuggui/debug_gui.h"
#include "engine/paint/png_io.h"
#include "engine/ui/camera.h"
#include "tests/engine/window/window_fixture.h"

namespace {

namespace fs = std::filesystem;

// Keeps every pause callback in order, so a test can check the sequence as well as the number of
// calls.
class PauseRecorder : public eng::Component {
public:
    std::vector<bool> seen;
    void OnPause(bool paused) override { seen.push_back(paused); }
};

TEST_F(WindowTest, ACoreContextOpensAndAFrameIsClearedAndWrittenAsAPicture) {
    ASSERT_TRUE(OpenWindow());
    const std::string line = window().Describe();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check; the text after it depends on the GL driver.
    EXPECT_EQ(line.rfind("window 320x180 (drawable 320x180), OpenGL ", 0), 0u) << line;
    Step(2);
    EXPECT_EQ(window().PresentCount(), 2);
    EXPECT_EQ(PixelAt(5, 5), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0) << "GL errors with gl-debug on";

    std::string error;
    ASSERT_TRUE(window().WriteScreenshot(error)) << error;
    const auto picture = eng::LoadPng(window().Settings().screenshot, &error);
    ASSERT_TRUE(picture.has_value()) << error;
    EXPECT_EQ(picture->Width(), 320);
    EXPECT_EQ(picture->Height(), 180);
    // No temporary file may stay beside the finished picture.
    EXPECT_FALSE(fs::exists(window().Settings().screenshot + ".tmp"));
}

TEST_F(WindowTest, TheScreenSizeIsTheDrawableFromTheNextFrameOn) {
    ASSERT_TRUE(OpenWindow());
    Step();
    EXPECT_EQ(eng::ui::ScreenSize(), glm::ivec2(320, 180));
    EXPECT_EQ(engine().Device().ScreenWidth(), 320);
    // The display is larger than the 320 x 180 window, which shows that the two sizes are reported
    // separately.
    EXPECT_EQ(engine().Device().NativeDisplayWidth(), 1280);
    EXPECT_EQ(engine().Device().NativeDisplayHeight(), 720);
    EXPECT_EQ(engine().DebugGui().ScreenSize(), glm::vec2(320, 180));

    SDL_SetWindowSize(window().Handle(), 400, 225);
    // The window system applies a resize in its own time, so frames are stepped until the new size
    // arrives. The limit of 200 turns a resize that never comes into a failed check instead of a
    // hang.
    for (int i = 0; i < 200 && eng::ui::ScreenSize() != glm::ivec2(400, 225); ++i)
        Step();
    EXPECT_EQ(eng::ui::ScreenSize(), glm::ivec2(400, 225));
    // This pixel lies outside the old 320 x 180 area, so it also checks that the picture read back
    // has grown.
    EXPECT_EQ(PixelAt(395, 220), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(WindowTest, FullScreenTakesTheDisplayAndLeavingItRestoresTheSize) {
    ASSERT_TRUE(OpenWindow());
    Step();
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.windowID = SDL_GetWindowID(window().Handle());
    f11.key.keysym.scancode = SDL_SCANCODE_F11;
    f11.key.keysym.sym = SDLK_F11;
    Push(f11);
    for (int i = 0; i < 200 && eng::ui::ScreenSize() != glm::ivec2(1280, 720); ++i)
        Step();
    EXPECT_TRUE(window().Fullscreen());
    EXPECT_EQ(window().DrawableSize(), glm::ivec2(1280, 720));

    // The copy keeps the event type and window id; only the key and its modifier change, so both
    // shortcuts are checked as the same toggle.
    SDL_Event altEnter = f11;
    altEnter.key.keysym.scancode = SDL_SCANCODE_RETURN;
    altEnter.key.keysym.sym = SDLK_RETURN;
    altEnter.key.keysym.mod = KMOD_LALT;
    Push(altEnter);
    for (int i = 0; i < 200 && eng::ui::ScreenSize() != glm::ivec2(320, 180); ++i)
        Step();
    EXPECT_FALSE(window().Fullscreen());
    EXPECT_EQ(window().DrawableSize(), glm::ivec2(320, 180));
}

TEST_F(WindowTest, MinimisePausesRestoreResumesAndClosingQuits) {
    ASSERT_TRUE(OpenWindow());
    auto& recorder = world().CreateObject("Pause").AddComponent<PauseRecorder>();
    Step();
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Step();
    EXPECT_FALSE(engine().IsApplicationPaused()) << "focus loss alone does not pause";
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Step();
    EXPECT_TRUE(engine().IsApplicationPaused());
    // The restore event is queued before the wait begins, so the wait has something to end it. The
    // recorder must then hold exactly one pause and one resume, which also shows that the focus
    // loss added no callback.
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(window().WaitWhilePaused());
    EXPECT_EQ(recorder.seen, (std::vector<bool>{true, false}));

    EXPECT_FALSE(engine().IsQuitRequested());
    // Closing only raises the quit request; the engine goes on running and can still be asked
    // about it.
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    Step();
    EXPECT_TRUE(engine().IsQuitRequested());
}

TEST_F(WindowTest, AScreenshotThatCannotBeWrittenNamesItsPath) {
    auto settings = Small();
    settings.screenshot = "/nonexistent-folder/shot.png";
    ASSERT_TRUE(OpenWindow(settings));
    std::string error;
    // The two failures have different causes: first there is no frame to write, then the folder
    // does not exist. Only the second must name the path.
    EXPECT_FALSE(window().WriteScreenshot(error)) << "nothing presented yet";
    Step();
    EXPECT_FALSE(window().WriteScreenshot(error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

}  // namespace
