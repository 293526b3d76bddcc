/*
 * Finds, enables, restricts and disposes groups of input actions. A set attaches itself to an
 * input system when constructed; Evaluate then runs the actions in the order of actions_, and each
 * action asks the set back through AllowsBinding and AllowsDevice which sources may feed it. Maps
 * and the set hold plain pointers to the same action objects, so enabling through either has the
 * same effect. Operations that start with CheckAlive throw once Dispose has run, while the plain
 * queries without it keep answering.
 */
#include "engine/input/action_set.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"

namespace eng::input {

namespace {
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test must come first: this form of std::equal reads as many characters from b as a
    // has. The casts below are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Strips one pair of braces, and only when both are there: "{ab}" gives "ab", "{ab" stays as it
// is, and "{}" gives an empty view. The result points into the argument's characters.
std::string_view WithoutBraces(std::string_view id) {
    if (id.size() >= 2 && id.front() == '{' && id.back() == '}')
        return id.substr(1, id.size() - 2);
    return id;
}
}  // namespace

// ActionMap -----------------------------------------------------------------------------------

ActionMap::ActionMap(ActionSet& set, std::string name, std::string id)
    : set_(&set), name_(std::move(name)), id_(std::move(id)) {}

InputAction* ActionMap::FindAction(std::string_view name) const {
    for (InputAction* a : actions_)
        if (a->Name() == name)
            return a;
    return nullptr;
}

void ActionMap::Enable() {
    // Checked here as well as in each action, so a map without actions also throws after disposal.
    set_->CheckAlive();
    for (InputAction* a : actions_)
        a->Enable();
}

void ActionMap::Disable() {
    set_->CheckAlive();
    // An action in progress runs its canceled listeners inside this call.
    for (InputAction* a : actions_)
        a->Disable();
}

bool ActionMap::Enabled() const {
    set_->CheckAlive();
    // False for a map without actions.
    return std::any_of(actions_.begin(), actions_.end(),
                       [](const InputAction* a) { return a->Enabled(); });
}

// ActionSet -----------------------------------------------------------------------------------

std::unique_ptr<ActionSet> ActionSet::FromJson(std::string_view json) {
    Engine* engine = Engine::Current();
    if (!engine)
        throw InvalidOperationError("input actions need a running engine");
    return FromJson(json, engine->Input());
}

ActionSet::ActionSet(InputSystem& system, std::string name)
    : system_(&system), name_(std::move(name)) {
    system_->Attach(this);
}

ActionSet::~ActionSet() {
    // Dispose leaves system_ null, so a disposed set is not detached a second time.
    if (system_)
        system_->Detach(this);
}

void ActionSet::CheckAlive() const {
    if (disposed_)
        throw ObjectDisposedError(fmt::format("input actions \"{}\" were disposed", name_));
}

ActionMap* ActionSet::FindMap(std::string_view name) const {
    // Has no disposal check: the maps stay in place after Dispose and can still be found.
    for (const auto& m : maps_)
        if (m->Name() == name)
            return m.get();
    return nullptr;
}

void ActionSet::Enable() {
    CheckAlive();
    for (InputAction* a : actions_)
        a->Enable();
}

void ActionSet::Disable() {
    CheckAlive();
    for (InputAction* a : actions_)
        a->Disable();
}

void ActionSet::Dispose() {
    if (disposed_)
        return;
    // The actions go first, while system_ is still set and disposed_ still false: canceling one in
    // progress runs its listeners, which get the system's time and may still query the set.
    for (InputAction* a : actions_)
        a->MarkDisposed();
    disposed_ = true;
    // Already null when a canceled listener called Dispose again from the loop above; the inner
    // call has then done the detaching.
    if (system_)
        system_->Detach(this);
    system_ = nullptr;
}

const std::optional<std::string>& ActionSet::BindingMask() const {
    CheckAlive();
    return bindingMask_;
}

void ActionSet::SetBindingMask(std::optional<std::string> path) {
    CheckAlive();
    // Tested before the assignment, so a rejected path leaves the previous mask in force.
    if (path && !ParseControlPath(*path))
        throw ArgumentError(fmt::format("binding mask \"{}\" names no control", *path));
    bindingMask_ = std::move(path);
}

const std::optional<std::vector<int>>& ActionSet::Devices() const {
    CheckAlive();
    return devices_;
}

void ActionSet::SetDevices(std::optional<std::vector<int>> deviceIds) {
    CheckAlive();
    // An empty list is not the same as nullopt: it lets no device through, while nullopt lets all
    // through.
    devices_ = std::move(deviceIds);
}

const std::vector<std::string>& ActionSet::ControlSchemes() const {
    CheckAlive();
    return schemes_;
}

bool ActionSet::Contains(const InputAction* action) const {
    CheckAlive();
    // Compares addresses only and never reads through the argument; null answers false.
    return action && std::find(actions_.begin(), actions_.end(), action) != actions_.end();
}

std::span<InputAction* const> ActionSet::Actions() const {
    CheckAlive();
    return actions_;
}

std::vector<const InputBinding*> ActionSet::Bindings() const {
    CheckAlive();
    std::vector<const InputBinding*> out;
    // The pointers lead to the bindings stored inside the actions, so they are valid only as long
    // as those are.
    for (const auto& m : maps_)
        out.insert(out.end(), m->bindings_.begin(), m->bindings_.end());
    return out;
}

InputAction* ActionSet::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    CheckAlive();
    auto find = [this](auto&& matches) -> InputAction* {
        for (InputAction* a : actions_)
            if (matches(*a))
                return a;
        return nullptr;
    };
    // The exact pass covers the whole set before case is ignored: with "Jump" ahead of "jump",
    // asking for "jump" finds the second one.
    InputAction* found = find([&](const InputAction& a) { return a.Name() == nameOrId; });
    if (!found)
        found = find([&](const InputAction& a) { return EqualsIgnoringCase(a.Name(), nameOrId); });
    // Splits at the first slash, so "UI/Sub/Go" means map "UI" and action "Sub/Go". Whole names
    // were tried before, so an action whose own name holds a slash wins over this reading.
    if (const auto slash = nameOrId.find('/'); !found && slash != std::string_view::npos) {
        const std::string_view map = nameOrId.substr(0, slash);
        const std::string_view action = nameOrId.substr(slash + 1);
        found =
            find([&](const InputAction& a) { return a.map_->Name() == map && a.Name() == action; });
        if (!found)
            found = find([&](const InputAction& a) {
                return EqualsIgnoringCase(a.map_->Name(), map) &&
                       EqualsIgnoringCase(a.Name(), action);
            });
    }
    // Empty ids are kept out on both sides; otherwise "" or "{}" would match the first action that
    // has no id.
    if (!found && !WithoutBraces(nameOrId).empty())
        found = find([&](const InputAction& a) {
            return !a.Id().empty() &&
                   EqualsIgnoringCase(WithoutBraces(a.Id()), WithoutBraces(nameOrId));
        });
    if (!found && throwIfNotFound)
        throw ArgumentError(fmt::format("no input action \"{}\" in \"{}\"", nameOrId, name_));
    return found;
}

int ActionSet::FindBinding(std::string_view maskPath, InputAction** action) const {
    CheckAlive();
    for (const auto& m : maps_)
        for (const InputBinding* b : m->bindings_) {
            // A composite matches on any one of its parts, so the path of a single part finds the
            // whole composite.
            if (!b->Matches(maskPath))
                continue;
            InputAction* owner = m->FindAction(b->action);
            if (action)
                *action = owner;
            // The subtraction is valid only because b points into the owner's own contiguous
            // bindings: the third element gives 2. A binding whose action is not in the map ends
            // the search with -1 and a null action.
            return owner ? static_cast<int>(b - owner->bindings_.data()) : -1;
        }
    if (action)
        *action = nullptr;
    return -1;
}

bool ActionSet::AllowsDevice(int deviceId) const {
    return !devices_ || std::find(devices_->begin(), devices_->end(), deviceId) != devices_->end();
}

bool ActionSet::AllowsBinding(const InputBinding& binding) const {
    return !bindingMask_ || binding.Matches(*bindingMask_);
}

void ActionSet::Evaluate(double time, double tapTime) {
    // disposed_ is tested before each action because a listener run by the previous one may
    // dispose the set. Going by index needs no iterator to stay valid across those listeners.
    for (std::size_t i = 0; i < actions_.size() && !disposed_; ++i)
        actions_[i]->Evaluate(time, tapTime);
}

}  // namespace eng::input
