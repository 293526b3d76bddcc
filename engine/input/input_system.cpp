/*
 * Queues control changes and, once per update, applies them to the devices and then evaluates the
 * attached action sets. A change is checked when queued, shaped to its control's range or dead
 * zone when applied, and then stored in the device. Whatever a callback queues waits for the next
 * update, because the queue is drained before the sets run. UI pointer calls bypass the queue and
 * go straight to the toolkit.
 */
#include "engine/input/input_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/errors.h"
#include "engine/input/action_set.h"
#include "engine/ui/events.h"

namespace eng::input {

namespace {
constexpr float kStickFullLength = 0.95f;

bool IsGamepadStick(const InputDevice& device, int control) {
    if (device.Kind() != DeviceKind::Gamepad || device.IsScreenPad())
        return false;
    static const int left = ControlIndex(DeviceKind::Gamepad, "left-stick");
    static const int right = ControlIndex(DeviceKind::Gamepad, "right-stick");
    return control == left || control == right;
}
}  // namespace

glm::vec2 ApplyRadialDeadZone(glm::vec2 value, float deadZone) {
    const float length = glm::length(value);
    // Written as a negated test so that a NaN length also gives zero; the second test prevents a
    // division by zero when the dead zone is negative.
    if (!(length > deadZone) || length <= 0.f)
        return glm::vec2(0.f);
    const float span = kStickFullLength - deadZone;
    // With a dead zone of 0.15 the span is 0.8, so a length of 0.55 becomes (0.55 - 0.15) / 0.8 =
    // 0.5. A dead zone of 0.95 or more leaves no span, and any length beyond it reads 1.
    const float scaled = span > 0.f ? std::min((length - deadZone) / span, 1.f) : 1.f;
    return value * (scaled / length);
}

InputSystem::InputSystem() {
    screenPadId_ = nextDeviceId_++;
    devices_.push_back(
        std::make_unique<InputDevice>(screenPadId_, DeviceKind::Gamepad, "screen pad", true));
}

InputSystem::~InputSystem() {
    // Clears the back pointer of every set still attached, so a set that outlives the system is
    // not left pointing at it.
    for (ActionSet* set : sets_)
        if (set)
            set->system_ = nullptr;
}

int InputSystem::AddDevice(DeviceKind kind, std::string name) {
    const int id = nextDeviceId_++;
    if (name.empty())
        name = fmt::format("{} {}", DeviceKindName(kind), id);
    devices_.push_back(std::make_unique<InputDevice>(id, kind, std::move(name), false));
    return id;
}

bool InputSystem::RemoveDevice(int deviceId) {
    if (deviceId == screenPadId_)
        return false;
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [deviceId](const auto& d) { return d->Id() == deviceId; });
    if (it == devices_.end())
        return false;
    devices_.erase(it);
    std::erase_if(queue_, [deviceId](const Change& c) { return c.device == deviceId; });
    return true;
}

InputDevice* InputSystem::Device(int deviceId) const {
    for (const auto& d : devices_)
        if (d->Id() == deviceId)
            return d.get();
    return nullptr;
}

void InputSystem::SetControl(int deviceId, std::string_view control, glm::vec2 value,
                             int updatesLater) {
    InputDevice* device = Device(deviceId);
    if (!device)
        throw ArgumentError(fmt::format("no input device with id {}", deviceId));
    const int index = ControlIndex(device->Kind(), control);
    if (index < 0)
        throw ArgumentError(fmt::format("a {} has no control \"{}\" (controls: {})",
                                        DeviceKindName(device->Kind()), control,
                                        ControlNamesText(device->Kind())));
    SetControl(deviceId, index, value, updatesLater);
}

void InputSystem::SetControl(int deviceId, std::string_view control, float value,
                             int updatesLater) {
    SetControl(deviceId, control, glm::vec2(value, 0.f), updatesLater);
}

void InputSystem::SetControl(int deviceId, int control, glm::vec2 value, int updatesLater) {
    InputDevice* device = Device(deviceId);
    if (!device)
        throw ArgumentError(fmt::format("no input device with id {}", deviceId));
    if (control < 0 || control >= device->ControlCount())
        throw ArgumentError(fmt::format("no control slot {} on {}", control, device->Name()));
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
        throw ArgumentError(fmt::format("control value of {} is not a finite number",
                                        ControlsOf(device->Kind())[control].name));
    Change change;
    change.device = deviceId;
    change.control = control;
    change.value = value;
    change.updatesLater = std::max(updatesLater, 0);
    queue_.push_back(change);
}

void InputSystem::ReleaseAll() {
    // The release takes its place in the queue: it overrides changes due before it, and those
    // queued after it still apply. A delayed change queued earlier still arrives on its own
    // update.
    Change change;
    change.kind = Change::Kind::ReleaseAll;
    queue_.push_back(change);
    ui::PointerInput::Instance().ReleaseAll();
}

void InputSystem::PointerDown(int pointerId, glm::vec2 screen) {
    ui::PointerInput::Instance().Down(screen, pointerId);
}

void InputSystem::PointerMove(int pointerId, glm::vec2 screen) {
    ui::PointerInput::Instance().Move(screen, pointerId);
}

void InputSystem::PointerUp(int pointerId, glm::vec2 screen) {
    ui::PointerInput::Instance().Up(screen, pointerId);
}

glm::vec2 InputSystem::Shape(const InputDevice& device, int control, glm::vec2 value) const {
    const ControlType type = ControlsOf(device.Kind())[control].type;
    if (type != ControlType::Vector2) {
        value.y = 0.f;
        // Gamepad axes are limited to 0..1 as well, while axes of other devices keep their sign
        // and size.
        if (type == ControlType::Button ||
            (device.Kind() == DeviceKind::Gamepad && type == ControlType::Axis))
            value.x = std::clamp(value.x, 0.f, 1.f);
        return value;
    }
    if (IsGamepadStick(device, control))
        return ApplyRadialDeadZone(value, settings_.gamepadDeadZone);
    return value;
}

void InputSystem::Apply(InputDevice& device, int control, glm::vec2 value) {
    static const int position = ControlIndex(DeviceKind::Mouse, "position");
    static const int delta = ControlIndex(DeviceKind::Mouse, "delta");
    const glm::vec2 shaped = Shape(device, control, value);
    // Must run before the position is stored, since the motion is measured from the old one.
    // Motions add up within an update: x going from 10 to 15 to 18 gives a delta of 5 + 3 = 8.
    if (device.Kind() == DeviceKind::Mouse && control == position)
        device.Store(delta, device.Value(delta) + (shaped - device.Value(position)));
    device.Store(control, shaped);
}

void InputSystem::Update(double unscaledTime) {
    static const int delta = ControlIndex(DeviceKind::Mouse, "delta");
    static const int scroll = ControlIndex(DeviceKind::Mouse, "scroll");
    static const int position = ControlIndex(DeviceKind::Mouse, "position");
    ++updates_;
    time_ = unscaledTime;
    // Motion and scrolling are per update.
    for (const auto& d : devices_)
        if (d->Kind() == DeviceKind::Mouse) {
            d->Store(delta, glm::vec2(0.f));
            d->Store(scroll, glm::vec2(0.f));
        }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        Change& c = queue_[i];
        // Delayed changes are compacted to the front in arrival order. A count of 1 drops to 0
        // here and the change applies in the following update; kept never passes i, so nothing
        // unread is overwritten.
        if (c.updatesLater > 0) {
            --c.updatesLater;
            queue_[kept++] = c;
            continue;
        }
        if (c.kind == Change::Kind::ReleaseAll) {
            // Mouse positions are skipped because zeroing one would make the next move measure its
            // delta from the origin.
            for (const auto& d : devices_)
                for (int k = 0; k < d->ControlCount(); ++k)
                    if (!(d->Kind() == DeviceKind::Mouse && k == position))
                        d->Store(k, glm::vec2(0.f));
            continue;
        }
        if (InputDevice* d = Device(c.device))
            Apply(*d, c.control, c.value);
    }
    queue_.resize(kept);

    updating_ = true;
    // Goes by index and rereads the size because a callback may attach a set and so reallocate the
    // vector; that set is still evaluated in this update.
    for (std::size_t i = 0; i < sets_.size(); ++i)
        if (ActionSet* set = sets_[i])
            set->Evaluate(time_, settings_.tapTime);
    updating_ = false;
    std::erase(sets_, nullptr);
}

void InputSystem::Attach(ActionSet* set) {
    if (std::find(sets_.begin(), sets_.end(), set) == sets_.end())
        sets_.push_back(set);
}

void InputSystem::Detach(ActionSet* set) {
    // During an update the slot is only nulled, which keeps the running loop's indices valid; the
    // update removes the gaps when it ends.
    for (auto& s : sets_)
        if (s == set)
            s = nullptr;
    if (!updating_)
        std::erase(sets_, nullptr);
}

}  // namespace eng::input
