// The console in the game's own window: the grave key toggles it, and what it covers keeps the
// mouse.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Other/RuntimeLog.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "tests/engine/window/window_fixture.h"

namespace {

// Builds SDL events by hand, so a test can drive the game's window through its event path instead
// of calling the console directly. Each event carries the id of the fixture's window, which is how
// SDL tells one window's input from another's.
class ConsoleWindowTest : public WindowTest {
protected:
    SDL_Event Grave(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window().Handle());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_GRAVE;
        e.key.keysym.sym = SDLK_BACKQUOTE;
        return e;
    }
    SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union and its motion and button records are laid out differently, so the
        // position has to go into the record that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window().Handle());
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(window().Handle());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
};

TEST_F(ConsoleWindowTest, TheGraveKeyTogglesTheConsoleAndAClickOnItMissesTheButtonBelow) {
    ASSERT_TRUE(OpenWindow());
    RuntimeLog& log = world().CreateObject("Console").AddComponent<RuntimeLog>();
    eng::GameObject& canvasObject = world().CreateObject("Canvas");
    canvasObject.AddComponent<eng::ui::Canvas>();
    canvasObject.AddComponent<eng::ui::CanvasHitTester>();
    eng::GameObject& buttonObject = world().CreateObject("Button", &canvasObject.GetTransform());
    eng::ui::BoxOf(buttonObject).SetSizeDelta({320, 180});
    buttonObject.AddComponent<eng::ui::Image>();
    // Counts what reaches the game's button. The console must keep it at 0 while it covers the
    // pointer.
    int clicks = 0;
    buttonObject.AddComponent<eng::ui::Button>().OnClick().Add(
        std::function<void()>([&clicks] { ++clicks; }));
    Step(2);
    EXPECT_FALSE(log.Shown());

    // Press and release are pushed with a step between them, so a frame runs while the key is
    // down.
    Push(Grave(true));
    Step();
    Push(Grave(false));
    Step(3);
    ASSERT_TRUE(log.Shown()) << "the grave key opens the console";

    // Inside the console's window, hovered for a few frames before the click.
    const int x = static_cast<int>(log.windowRect.x) + 20;
    // 20 units in from the window's top left corner: a window at (20, 20) gives the point (40,
    // 40).
    const int y = static_cast<int>(log.windowRect.y) + 20;
    for (int i = 0; i < 3; ++i) {
        Push(Mouse(SDL_MOUSEMOTION, x, y));
        Step();
    }
    Push(Mouse(SDL_MOUSEBUTTONDOWN, x, y));
    Step();
    Push(Mouse(SDL_MOUSEBUTTONUP, x, y));
    Step();
    EXPECT_EQ(clicks, 0) << "the console keeps the click";

    // The same key now has to act as the closing half of the toggle.
    Push(Grave(true));
    Step();
    Push(Grave(false));
    Step(3);
    EXPECT_FALSE(log.Shown()) << "and closes it again";
    KeepPicture();
}

}  // namespace
