// Costs of the input layer against plain code doing the same work: each benchmark times our path
// and then, in the same process, the plain work for as many iterations, and reports `raw_ns`
// (per iteration) and `ratio` (ours ÷ raw). The input update also reports its allocations.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include <glm/glm.hpp>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "engine/input/action_set.h"
#include "engine/input/input_system.h"
#include "engine/input/touch_stick.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

// Every allocation of this executable, to check that an input update allocates nothing. Every
// plain form is replaced, so each allocation is freed by its own pair.
namespace {

using bench::BenchEngine;
using bench::ReportRaw;
using bench::TempFolder;
// Set to zero before any constructor of a global runs, so allocations made during start-up are
// counted as well. Only the difference between two readings has a meaning.
long g_allocations = 0;
}  // namespace

// A request for 0 bytes becomes 1, because malloc(0) may return null and this form must return a
// usable pointer or throw.
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may choose this form when it knows the size. free needs no size, so it is ignored.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// This form reports failure by returning null instead of throwing. The count goes up before malloc
// is tried, so a failed request is counted too.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
// Forwarding to the scalar form counts an array allocation once. Adding an increment here would
// count it twice.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}
// Called when a constructor throws after a nothrow new, to give the memory back.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
using namespace eng::input;

// Twelve actions shaped like a match's: sticks, buttons with press and tap, keys and the mouse.
const char* kTwelve = R"({"name": "Bench", "maps": [{"name": "Player", "actions": [
    {"name": "Move", "kind": "value", "type": "vector2", "initialCheck": true},
    {"name": "Shot", "kind": "value", "type": "vector2", "initialCheck": true},
    {"name": "Dive", "kind": "button", "interaction": "press"},
    {"name": "Skill", "kind": "button", "interaction": "tap"},
    {"name": "Kill", "kind": "button"},
    {"name": "SkillStick", "kind": "value", "type": "vector2", "initialCheck": true},
    {"name": "Click", "kind": "value", "type": "any", "initialCheck": true},
    {"name": "Mouse", "kind": "value", "type": "vector2", "initialCheck": true},
    {"name": "Pause", "kind": "button"},
    {"name": "DiveKey", "kind": "button"},
    {"name": "Left", "kind": "button"},
    {"name": "Right", "kind": "button"}],
  "bindings": [
    {"action": "Move", "path": "gamepad/left-stick"},
    {"action": "Move", "path": "joystick/stick"},
    {"action": "Move", "composite": "dpad2d", "name": "WASD", "parts": {"up": "keyboard/w",
      "down": "keyboard/s", "left": "keyboard/a", "right": "keyboard/d"}},
    {"action": "Shot", "path": "gamepad/right-stick"},
    {"action": "Shot", "path": "joystick/stick"},
    {"action": "Dive", "path": "gamepad/select"},
    {"action": "Skill", "path": "gamepad/start"},
    {"action": "Kill", "path": "keyboard/k", "interaction": "tap"},
    {"action": "SkillStick", "path": "joystick/stick"},
    {"action": "SkillStick", "path": "gamepad/right-stick"},
    {"action": "Click", "path": "mouse/left"},
    {"action": "Mouse", "path": "mouse/position"},
    {"action": "Pause", "path": "keyboard/f7"},
    {"action": "DiveKey", "path": "keyboard/space"},
    {"action": "Left", "path": "mouse/left"},
    {"action": "Right", "path": "mouse/right"}]}]})";

// The handler does next to nothing, so the time measured for a callback is that of reaching it.
struct Receiver {
    int calls = 0;
    void On(const ActionContext&) { ++calls; }
};

// Times Update with three controls held still, then computes the same twelve results straight from
// the device states. The devices and their values are shared by both halves, so the raw half must
// come after the timed loop and must not change a control.
void BM_InputUpdateOfTwelveActions(benchmark::State& state) {
    BenchEngine be;
    InputSystem& input = be.engine->Input();
    auto set = ActionSet::FromJson(kTwelve, input);
    Receiver receiver;
    // Twelve actions with three events each give 36 listeners, all on one receiver.
    for (InputAction* a : set->Actions()) {
        a->Started().Add(ENG_METHOD(&receiver, &Receiver::On));
        a->Performed().Add(ENG_METHOD(&receiver, &Receiver::On));
        a->Canceled().Add(ENG_METHOD(&receiver, &Receiver::On));
    }
    set->Enable();
    const int kb = input.AddDevice(DeviceKind::Keyboard);
    const int mouse = input.AddDevice(DeviceKind::Mouse);
    const int pad = input.AddDevice(DeviceKind::Gamepad);
    // Nothing in the timed loop sets a control, so these values hold for every update: one key,
    // one stick pushed diagonally and a resting mouse.
    input.SetControl(kb, "w", 1.f);
    input.SetControl(pad, "right-stick", glm::vec2(0.6f, 0.6f));
    input.SetControl(mouse, "position", glm::vec2(500.f, 300.f));
    double t = 0.0;
    // Two untimed updates, at 0 and 1/70 s, let the actions react to the held controls first. The
    // timed updates then measure the steady state, with time moving on by one frame each.
    input.Update(t);
    input.Update(t += 1.0 / 70.0);
    // Read after all the set-up, so that only the timed loop lies between this reading and the
    // next.
    const long before = g_allocations;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        input.Update(t += 1.0 / 70.0);
        benchmark::DoNotOptimize(set->Actions()[0]->ReadVector2());
    }
    const double oursNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                          double(state.iterations());
    // The right side of an assignment is evaluated first, so the difference is taken before
    // counters creates its entry. The memory for that entry is therefore not part of the result.
    state.counters["allocs_per_update"] =
        double(g_allocations - before) / double(state.iterations());

    // The same device states read directly, with the same twelve results.
    const InputDevice& k = *input.Device(kb);
    const InputDevice& m = *input.Device(mouse);
    const InputDevice& g = *input.Device(pad);
    // The screen pad is read below with the gamepad's control indices, alongside the real gamepad.
    const InputDevice& screen = *input.Device(input.ScreenPadId());
    // Names are turned into indices once, outside the raw lambda, so the plain side pays only for
    // array-like reads and arithmetic.
    const int w = ControlIndex(DeviceKind::Keyboard, "w");
    const int s = ControlIndex(DeviceKind::Keyboard, "s");
    const int a = ControlIndex(DeviceKind::Keyboard, "a");
    const int d = ControlIndex(DeviceKind::Keyboard, "d");
    const int kk = ControlIndex(DeviceKind::Keyboard, "k");
    const int f7 = ControlIndex(DeviceKind::Keyboard, "f7");
    const int space = ControlIndex(DeviceKind::Keyboard, "space");
    const int left = ControlIndex(DeviceKind::Gamepad, "left-stick");
    const int right = ControlIndex(DeviceKind::Gamepad, "right-stick");
    const int select = ControlIndex(DeviceKind::Gamepad, "select");
    const int start = ControlIndex(DeviceKind::Gamepad, "start");
    const int mleft = ControlIndex(DeviceKind::Mouse, "left");
    const int mright = ControlIndex(DeviceKind::Mouse, "right");
    const int position = ControlIndex(DeviceKind::Mouse, "position");
    glm::vec2 out[12];
    // On equal lengths the first argument wins, so the order of the arguments decides ties.
    auto larger = [](glm::vec2 x, glm::vec2 y) { return glm::length(y) > glm::length(x) ? y : x; };
    ReportRaw(state, oursNs, [&] {
        // Opposite keys cancel out. With only w held this is (0, 1); w and d together give (1, 1),
        // which is scaled to about (0.71, 0.71). The length test is needed because normalizing a
        // zero vector would divide by zero.
        glm::vec2 wasd(k.Value(d).x - k.Value(a).x, k.Value(w).x - k.Value(s).x);
        if (glm::length(wasd) > 0.f)
            wasd = glm::normalize(wasd);
        out[0] = larger(larger(g.Value(left), screen.Value(left)), wasd);
        out[1] = larger(g.Value(right), screen.Value(right));
        out[2] = glm::vec2(std::max(g.Value(select).x, screen.Value(select).x), 0.f);
        out[3] = glm::vec2(std::max(g.Value(start).x, screen.Value(start).x), 0.f);
        out[4] = k.Value(kk);
        // SkillStick has the same two paths as Shot in the JSON, so the result is reused. No
        // joystick is added, which is why its shared path is not read here.
        out[5] = out[1];
        out[6] = m.Value(mleft);
        out[7] = m.Value(position);
        out[8] = k.Value(f7);
        out[9] = k.Value(space);
        out[10] = m.Value(mleft);
        out[11] = m.Value(mright);
        benchmark::DoNotOptimize(out);
    });
}
BENCHMARK(BM_InputUpdateOfTwelveActions);

// Times a pointer move that is routed through the interface to a stick, against calling the
// stick's OnDrag directly with the same positions.
void BM_PointerMoveToATouchStick(benchmark::State& state) {
    BenchEngine be;
    eng::ui::SetScreenSize({1920, 1080});
    eng::ui::PointerInput& pointers = eng::ui::PointerInput::Instance();
    // The pointer input is one object for the whole process. It is reset here and again at the
    // end, so a pressed pointer does not carry over between runs of this body.
    pointers.Reset();
    eng::World& world = be.engine->World();
    eng::GameObject& root = world.CreateObject("Canvas");
    root.AddComponent<eng::ui::Canvas>();
    root.AddComponent<eng::ui::CanvasHitTester>();
    eng::GameObject& area = world.CreateObject("Area", &root.GetTransform());
    eng::ui::BoxOf(area).SetSizeDelta({800, 800});
    // Area holds the only Image of the scene as well as the stick. The background and the handle
    // are bare boxes that the stick is given to work with.
    area.AddComponent<eng::ui::Image>();
    eng::GameObject& bg = world.CreateObject("Bg", &area.GetTransform());
    eng::ui::BoxOf(bg).SetSizeDelta({300, 300});
    eng::GameObject& handle = world.CreateObject("Handle", &bg.GetTransform());
    eng::ui::BoxOf(handle).SetSizeDelta({120, 120});
    auto& stick = area.AddComponent<TouchStick>();
    stick.SetBackground(&eng::ui::BoxOf(bg));
    stick.SetHandle(&eng::ui::BoxOf(handle));
    be.engine->Step();
    // The press lands at the middle of the 1920 x 1080 screen. The next move is 40 across and 20
    // up or down, about 45 in all, and starts the drag before the clock does.
    pointers.Down({960, 540}, 1);
    pointers.Move({1000, 560}, 1);  // past the drag threshold
    int i = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        // i & 63 runs from 0 to 63 and starts over, so x goes from 960 to 1023 and jumps back. No
        // two moves in a row have the same position.
        pointers.Move({960.f + float(i & 63), 560.f}, 1);
        ++i;
        benchmark::DoNotOptimize(stick.Direction());
    }
    const double oursNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                          double(state.iterations());
    eng::ui::PointerEventData e;
    e.pointerId = 1;
    // The counter i carries on from the first loop, so the plain side walks through the same 64
    // positions.
    ReportRaw(state, oursNs, [&] {
        e.position = {960.f + float(i & 63), 560.f};
        ++i;
        stick.OnDrag(e);
        benchmark::DoNotOptimize(stick.Direction());
    });
    pointers.Reset();
}
BENCHMARK(BM_PointerMoveToATouchStick);

}  // namespace
