/*
 * Keeps the values and change counters of a device's controls in two arrays indexed by control
 * slot and sized once from the kind's control table; reads outside it answer zero.
 */
#include "engine/input/input_device.h"

#include <cmath>

namespace eng::input {

InputDevice::InputDevice(int id, DeviceKind kind, std::string name, bool screenPad)
    : id_(id), kind_(kind), name_(std::move(name)), screenPad_(screenPad) {
    const auto count = ControlsOf(kind).size();
    values_.assign(count, glm::vec2(0.f));
    versions_.assign(count, 0);
}

glm::vec2 InputDevice::Value(int control) const {
    if (control < 0 || control >= ControlCount())
        return glm::vec2(0.f);
    return values_[control];
}

float InputDevice::Magnitude(int control) const {
    if (control < 0 || control >= ControlCount())
        return 0.f;
    return MagnitudeOf(ControlsOf(kind_)[control].type, values_[control]);
}

std::uint32_t InputDevice::Version(int control) const {
    if (control < 0 || control >= ControlCount())
        return 0;
    return versions_[control];
}

// The comparison is exact: storing 0.5 over 0.5 leaves the version alone and answers false, while
// 0.5 to 0.6 raises it by one. A slot out of range also answers false.
bool InputDevice::Store(int control, glm::vec2 value) {
    if (control < 0 || control >= ControlCount() || values_[control] == value)
        return false;
    values_[control] = value;
    ++versions_[control];
    return true;
}

float MagnitudeOf(ControlType type, glm::vec2 value) {
    return type == ControlType::Vector2 ? glm::length(value) : std::fabs(value.x);
}

}  // namespace eng::input
