// Device events through the window's pump into the input layer and the UI.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/window/sdl_input.h"
#include "tests/engine/window/window_fixture.h"

namespace {

using eng::SdlInputBackend;

TEST(SdlInputPoints, WindowPixelsBecomeDrawablePointsFromTheBottomLeft) {
    struct Case {
        glm::vec2 pixel;
        glm::ivec2 window;
        glm::ivec2 drawable;
        glm::vec2 screen;
    };
    for (const Case& c : {Case{{0, 0}, {320, 180}, {320, 180}, {0.5f, 179.5f}},
                          Case{{319, 179}, {320, 180}, {320, 180}, {319.5f, 0.5f}},
                          Case{{10, 20}, {320, 180}, {640, 360}, {21.f, 319.f}}}) {
        const glm::vec2 got =
            SdlInputBackend::ScreenPoint(c.pixel.x, c.pixel.y, c.window, c.drawable);
        EXPECT_FLOAT_EQ(got.x, c.screen.x) << c.pixel.x;
        EXPECT_FLOAT_EQ(got.y, c.screen.y) << c.pixel.y;
    }
}

class SdlInputTest : public WindowTest {
protected:
    // The event starts zeroed and names the window it is meant for, so the window must be open.
    // The key symbol is looked up from the scancode, so the two agree under the current keyboard
    // layout.
    SDL_Event KeyEvent(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window().Handle());
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        return e;
    }
    // x and y are window pixels from the top left. A click takes two events, one down and one up.
    SDL_Event MouseButton(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window().Handle());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Reads the keyboard as the input layer sees it: 1 while held, 0 when up. The name must form a
    // valid control path and the window must be open, as neither result is checked before use.
    float Key(const char* name) {
        eng::input::InputSystem& input = engine().Input();
        const auto* device = input.Device(window().Input()->KeyboardId());
        const auto path = eng::input::ParseControlPath(std::string("keyboard/") + name);
        return device->Value(path->control).x;
    }
};

TEST_F(SdlInputTest, KeysReachTheKeyboardAtThatFramesUpdateAndFocusLossReleasesThem) {
    ASSERT_TRUE(OpenWindow());
    Step();
    Push(KeyEvent(SDL_SCANCODE_W, true));
    Push(KeyEvent(SDL_SCANCODE_D, true));
    Step();
    EXPECT_EQ(Key("w"), 1.f);
    EXPECT_EQ(Key("d"), 1.f);
    // W gets no key-up here, so it is still held when the focus is lost below.
    Push(KeyEvent(SDL_SCANCODE_D, false));
    Step();
    EXPECT_EQ(Key("d"), 0.f);
    // No key-up for W is pushed, so its return to 0 has to come from the focus loss itself.
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Step();
    EXPECT_EQ(Key("w"), 0.f) << "focus loss releases a held key";
}

TEST_F(SdlInputTest, AMouseClickAtAButtonsPixelClicksItOnce) {
    ASSERT_TRUE(OpenWindow());
    eng::GameObject& canvasObject = world().CreateObject("Canvas");
    canvasObject.AddComponent<eng::ui::Canvas>();
    canvasObject.AddComponent<eng::ui::CanvasHitTester>();
    eng::GameObject& buttonObject = world().CreateObject("Button", &canvasObject.GetTransform());
    eng::ui::BoxOf(buttonObject).SetSizeDelta({40, 40});
    // Measured from the middle of the canvas, so the button covers x from 240 to 280 and y from
    // 120 to 160 counted from the bottom left.
    eng::ui::BoxOf(buttonObject).SetAnchoredPosition({100, 50});
    buttonObject.AddComponent<eng::ui::Image>();
    auto& button = buttonObject.AddComponent<eng::ui::Button>();
    int clicks = 0;
    button.OnClick().Add(std::function<void()>([&clicks] { ++clicks; }));
    Step();
    // The button's centre: (160 + 100, 90 + 50) from the bottom left.
    Push(MouseButton(260, 180 - 1 - 140, true));
    // Press and release arrive in the same frame and must still count as one click. The y becomes
    // 180 - 1 - 140 = 39, counted from the top.
    Push(MouseButton(260, 180 - 1 - 140, false));
    Step();
    EXPECT_EQ(clicks, 1);
    Push(MouseButton(20, 20, true));
    Push(MouseButton(20, 20, false));
    Step();
    EXPECT_EQ(clicks, 1) << "a click beside it";
}

TEST_F(SdlInputTest, TypedTextGoesToTheFocusedFieldAndItsKeysStayThere) {
    ASSERT_TRUE(OpenWindow());
    eng::GameObject& canvasObject = world().CreateObject("Canvas");
    canvasObject.AddComponent<eng::ui::Canvas>();
    eng::GameObject& fieldObject = world().CreateObject("Field", &canvasObject.GetTransform());
    eng::ui::BoxOf(fieldObject).SetSizeDelta({100, 30});
    auto& field = fieldObject.AddComponent<eng::ui::InputField>();
    int ends = 0;
    field.OnEndEdit().Add(
        std::function<void(const std::string&)>([&ends](const std::string&) { ++ends; }));
    Step();
    field.Focus();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window().Handle());
    // SDL's text is a fixed array inside the event, so the write is bounded by its size.
    std::snprintf(text.text.text, sizeof text.text.text, "ab");
    Push(text);
    // Follows the text within one frame, so the result "a" depends on the events being handled in
    // the order they were pushed.
    Push(KeyEvent(SDL_SCANCODE_BACKSPACE, true));
    Push(KeyEvent(SDL_SCANCODE_BACKSPACE, false));
    Step();
    EXPECT_EQ(field.Text(), "a");
    EXPECT_EQ(Key("backspace"), 0.f) << "keys of a focused field stay out of the input layer";
    // No key-up follows, so Return is still down when the input layer is read; it reads 0 because
    // the field kept the key, even though the field has lost its focus by then.
    Push(KeyEvent(SDL_SCANCODE_RETURN, true));
    Step();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(Key("enter"), 0.f);
}

TEST_F(SdlInputTest, AWheelNotchOverAScrollViewMovesItByTheWheelStep) {
    ASSERT_TRUE(OpenWindow());
    eng::GameObject& canvasObject = world().CreateObject("Canvas");
    canvasObject.AddComponent<eng::ui::Canvas>();
    canvasObject.AddComponent<eng::ui::CanvasHitTester>();
    eng::GameObject& viewObject = world().CreateObject("View", &canvasObject.GetTransform());
    eng::ui::BoxOf(viewObject).SetSizeDelta({100, 100});
    viewObject.AddComponent<eng::ui::Image>();
    auto& view = viewObject.AddComponent<eng::ui::ScrollView>();
    view.horizontal = false;
    view.movement = eng::ui::ScrollView::Movement::Clamped;
    eng::GameObject& content = world().CreateObject("Content", &viewObject.GetTransform());
    // 400 units of content in a view of 100 leave 300 to scroll, so a step of 60 is not cut short
    // by the clamped movement.
    eng::ui::BoxOf(content).SetSizeDelta({100, 400});
    view.SetContent(&eng::ui::BoxOf(content));
    Step();
    // Taken after a step and used for a difference, so the place the content starts from does not
    // matter.
    const float before = eng::ui::BoxOf(content).AnchoredPosition().y;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window().Handle());
    // The middle of the 320 by 180 window, where the view is. The motion goes before the wheel
    // event, which is given no position of its own here.
    motion.motion.x = 160;
    motion.motion.y = 90;
    Push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(window().Handle());
    // One notch down, which moves the content up by 60 and so brings its lower part into view.
    wheel.wheel.y = -1;
    Push(wheel);
    Step();
    EXPECT_FLOAT_EQ(eng::ui::BoxOf(content).AnchoredPosition().y - before, 60.f);
}

}  // namespace
