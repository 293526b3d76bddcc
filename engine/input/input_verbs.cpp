/*
 * Registers the script verbs that simulate input. Each handler checks its argument count, parses
 * the words strictly and then acts; arguments refused here end in a DriverError. Keys, mouse, pads
 * and joystick go through one shared ScriptInput on the input system, whereas touch drives the UI
 * toolkit's pointers through the driver and the pointer registry. A touch pointer stays down
 * between verbs, so down has to come before move, to or up with the same id.
 */
#include "engine/input/input_verbs.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/input/control_path.h"
#include "engine/input/script_input.h"
#include "engine/ui/driver.h"
#include "engine/ui/events.h"

namespace eng::input {

namespace {

using Args = std::vector<std::string>;
using ui::DriverError;

constexpr int kMaxPointerId = 31;

void Usage(const Args& a, std::size_t min, std::size_t max, const char* usage) {
    if (a.size() < min || a.size() > max)
        throw DriverError(fmt::format("usage: {}", usage));
}

float Number(const std::string& text, const char* what) {
    float value = 0.f;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text has to be consumed, so "1.5x" fails, and "inf" and "nan", which from_chars
    // accepts, are refused here too.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        throw DriverError(fmt::format("bad {} \"{}\" (a number)", what, text));
    return value;
}

int Whole(const std::string& text, int min, int max, const char* what) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Overflow shows up in ec, so a number too large for an int is refused and not wrapped.
    if (ec != std::errc() || ptr != end || value < min || value > max)
        throw DriverError(
            fmt::format("bad {} \"{}\" (a whole number from {} to {})", what, text, min, max));
    return value;
}

bool IsWhole(const std::string& text) {
    // A sign does not count as a digit, so "-1" is not taken for a pad number.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// An optional leading pad number: answers it (0 when absent) and drops it from the arguments.
int TakePad(Args& a) {
    // A first word made only of digits is read as the pad, so "0 connect" and "connect" both
    // select pad 0 and leave "connect" behind. A number out of range throws and is not passed on
    // as an ordinary argument.
    if (!a.empty() && IsWhole(a[0])) {
        const int pad = Whole(a[0], 0, ScriptInput::kMaxPads - 1, "pad number");
        a.erase(a.begin());
        return pad;
    }
    return 0;
}

std::string PressedText() {
    std::string out;
    for (int id : ui::PointerInput::Instance().PressedIds())
        out += (out.empty() ? "" : ", ") + std::to_string(id);
    return out.empty() ? "none" : out;
}

int HeldPointer(const std::string& text) {
    const int id = Whole(text, 0, kMaxPointerId, "pointer id");
    if (!ui::PointerInput::Instance().IsPressed(id))
        throw DriverError(fmt::format("pointer {} is not down (down: {})", id, PressedText()));
    return id;
}

glm::vec2 OptionalOffset(const Args& a, std::size_t at) {
    if (a.size() <= at)
        return glm::vec2(0.f);
    // With at = 3, "1 down PATH 5" has four words where five are needed, so a lone DX is refused
    // and not paired with a zero DY.
    if (a.size() < at + 2)
        throw DriverError("an offset takes both DX and DY");
    return {Number(a[at], "DX"), Number(a[at + 1], "DY")};
}

}  // namespace

void RegisterInputVerbs(ui::Script& script, InputSystem& system) {
    // The device handlers each hold a copy of this pointer, so the one backend they share lives on
    // after this function returns.
    auto backend = std::make_shared<ScriptInput>(system);
    // Backend errors carry the allowed values; the script reports them like its own.
    auto guard = [](auto&& fn) {
        try {
            fn();
        } catch (const ArgumentError& e) {
            throw DriverError(e.what());
        }
    };
    script.RegisterVerb("key", [backend, guard](ui::Driver&, const Args& a) {
        Usage(a, 2, 2, "key NAME down|up|tap");
        guard([&] { backend->Key(a[0], ParsePressAction(a[1])); });
    });
    script.RegisterVerb("mouse", [backend, guard](ui::Driver&, const Args& a) {
        Usage(a, 2, 2, "mouse left|right|middle down|up|tap");
        guard([&] { backend->MouseButton(a[0], ParsePressAction(a[1])); });
    });
    script.RegisterVerb("mouse-move", [backend, guard](ui::Driver&, const Args& a) {
        Usage(a, 2, 2, "mouse-move X Y");
        const glm::vec2 p{Number(a[0], "X"), Number(a[1], "Y")};
        guard([&] { backend->MouseMove(p); });
    });
    script.RegisterVerb("pad", [backend, guard](ui::Driver&, const Args& args) {
        // The arguments arrive const, so TakePad gets a copy to shorten; the count checked below
        // then excludes the pad number.
        Args a = args;
        const int pad = TakePad(a);
        Usage(a, 1, 1, "pad [N] connect|disconnect");
        if (a[0] == "connect")
            guard([&] { backend->PadConnect(pad); });
        else if (a[0] == "disconnect")
            guard([&] { backend->PadDisconnect(pad); });
        else
            throw DriverError(
                fmt::format("bad pad action \"{}\" (allowed: connect, disconnect)", a[0]));
    });
    script.RegisterVerb("pad-stick", [backend, guard](ui::Driver&, const Args& args) {
        Args a = args;
        const int pad = TakePad(a);
        Usage(a, 3, 3, "pad-stick [N] left|right X Y");
        const glm::vec2 v{Number(a[1], "X"), Number(a[2], "Y")};
        guard([&] { backend->PadStick(pad, a[0], v); });
    });
    script.RegisterVerb("pad-button", [backend, guard](ui::Driver&, const Args& args) {
        Args a = args;
        const int pad = TakePad(a);
        Usage(a, 2, 2, "pad-button [N] NAME down|up|tap");
        guard([&] { backend->PadButton(pad, a[0], ParsePressAction(a[1])); });
    });
    script.RegisterVerb("pad-trigger", [backend, guard](ui::Driver&, const Args& args) {
        Args a = args;
        const int pad = TakePad(a);
        Usage(a, 2, 2, "pad-trigger [N] left|right V");
        const float v = Number(a[1], "V");
        guard([&] { backend->PadTrigger(pad, a[0], v); });
    });
    script.RegisterVerb("joy-stick", [backend, guard](ui::Driver&, const Args& a) {
        Usage(a, 2, 2, "joy-stick X Y");
        const glm::vec2 v{Number(a[0], "X"), Number(a[1], "Y")};
        guard([&] { backend->JoyStick(v); });
    });
    script.RegisterVerb("joy-button", [backend, guard](ui::Driver&, const Args& a) {
        Usage(a, 2, 2, "joy-button K down|up");
        const int k = Whole(a[0], 0, kJoystickButtonCount - 1, "joystick button");
        guard([&] { backend->JoyButton(k, ParsePressAction(a[1], false) == PressAction::Down); });
    });
    // The touch handler keeps this raw pointer for printing, so the script must stay at the same
    // address while the verb can run.
    ui::Script* out = &script;
    script.RegisterVerb("touch", [out](ui::Driver& d, const Args& a) {
        constexpr const char* usage =
            "touch ID down PATH [DX DY] | touch ID move DX DY [STEPS] | touch ID to PATH [DX DY] "
            "| touch ID up";
        // This wide check makes a[1] readable; each action then narrows the count to its own form.
        Usage(a, 2, 5, usage);
        ui::PointerInput& pointers = ui::PointerInput::Instance();
        const std::string& what = a[1];
        if (what == "down") {
            Usage(a, 3, 5, usage);
            const int id = Whole(a[0], 0, kMaxPointerId, "pointer id");
            GameObject& hit = d.PressAt(a[2], id, OptionalOffset(a, 3));
            const glm::vec2 p = pointers.Position(id);
            out->Print(fmt::format("input: pointer {} down at ({:.0f}, {:.0f}) on {}", id, p.x, p.y,
                                   ui::Driver::PathOf(hit)));
        } else if (what == "move") {
            Usage(a, 4, 5, usage);
            const int id = HeldPointer(a[0]);
            const glm::vec2 delta{Number(a[2], "DX"), Number(a[3], "DY")};
            const int steps = a.size() > 4 ? Whole(a[4], 1, 100000, "step count") : 1;
            const glm::vec2 from = pointers.Position(id);
            // Each point is measured from the start, not from the previous point, so rounding does
            // not build up: a DX of 100 in 4 steps visits 25, 50, 75 and 100. The loop ends early
            // when the pointer is lifted during a step.
            for (int i = 1; i <= steps && pointers.IsPressed(id); ++i) {
                d.Step();
                pointers.Move(from + delta * (static_cast<float>(i) / steps), id);
            }
        } else if (what == "to") {
            Usage(a, 3, 5, usage);
            const int id = HeldPointer(a[0]);
            // The target is worked out before the step, so it is where the object stood then, even
            // if the step moves it.
            const glm::vec2 to = d.ScreenPointOf(d.Require(a[2])) + OptionalOffset(a, 3);
            d.Step();
            pointers.Move(to, id);
        } else if (what == "up") {
            Usage(a, 2, 2, usage);
            const int id = HeldPointer(a[0]);
            // The verb takes no position: the pointer lifts where it last was, without a step in
            // between.
            pointers.Up(pointers.Position(id), id);
        } else {
            throw DriverError(
                fmt::format("bad touch action \"{}\" (allowed: down, move, to, up)", what));
        }
    });
}

}  // namespace eng::input
