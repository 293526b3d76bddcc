#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/delegate.h"
#include "engine/input/control_path.h"

namespace eng::input {

class ActionMap;
class ActionSet;
class InputAction;
class InputSystem;
struct ActionSetBuilder;

// A value action follows its control's value; a button action is pressed or not.
enum class ActionKind { Value, Button };
enum class ValueType { Vector2, Axis, Button, Any };
// What turns value changes into phases. The value itself never depends on it.
enum class Interaction { None, Press, Tap };
enum class ActionPhase { Waiting, Started, Performed, Canceled };

std::string_view ActionKindName(ActionKind kind);
std::string_view ValueTypeName(ValueType type);
// "" for None.
std::string_view InteractionName(Interaction interaction);
std::string_view PhaseName(ActionPhase phase);

// Press point of buttons (and of every action's IsPressed) and the level it is released below.
inline constexpr float kPressPoint = 0.5f;
inline constexpr float kReleasePoint = 0.375f;

// What a phase callback receives.
struct ActionContext {
    InputAction* action = nullptr;
    ActionPhase phase = ActionPhase::Waiting;
    // Unscaled seconds of the input update that fired it.
    double time = 0.0;

    glm::vec2 ReadVector2() const;
    float ReadFloat() const;
};

// One callback list of an action. Listeners are delegates with identity: removing with an equal
// delegate removes it. Adding or removing while the list runs takes effect at the next run.
class ActionEvent {
public:
    using Listener = Delegate<void(const ActionContext&)>;

    void Add(Listener listener);
    // Removes the most recently added listener equal to this one; false when none is.
    bool Remove(const Listener& listener);
    void Clear();
    int Count() const;

private:
    friend class InputAction;
    void Invoke(const ActionContext& context);

    struct Entry {
        Listener listener;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    int running_ = 0;
};

// One binding of an action: a control path, or a "dpad2d" composite of four button paths.
struct InputBinding {
    std::string id;
    std::string action;     // the action's name
    std::string path;       // "" for a composite
    std::string composite;  // "dpad2d", or "" for a plain path
    std::string name;       // a composite's name ("WASD")
    // A composite's part paths: up, down, left, right.
    std::array<std::string, 4> parts;
    // Overrides the action's interaction when set.
    std::optional<Interaction> interaction;

    bool IsComposite() const { return !composite.empty(); }
    // Whether the binding takes part under a binding mask: its path, or one of a composite's
    // parts, is the mask's path.
    bool Matches(std::string_view maskPath) const;

    // Resolved when the description is read.
    ControlPath control;
    std::array<ControlPath, 4> partControls;
};

// A named action of a map. Reads are those of the last input update. Every operation of an
// action whose set was disposed throws ObjectDisposedError naming it.
class InputAction {
public:
    InputAction(ActionMap& map, std::string name, std::string id, ActionKind kind, ValueType type,
                Interaction interaction, bool initialStateCheck);
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    // Name and id stay readable after disposal (for messages).
    const std::string& Name() const { return name_; }
    const std::string& Id() const { return id_; }
    // "Map/Action".
    std::string FullName() const;
    ActionKind Kind() const;
    ValueType Type() const;
    Interaction GetInteraction() const;
    bool InitialStateCheck() const;
    ActionMap& Map() const;
    std::span<const InputBinding> Bindings() const;

    void Enable();
    // Reads zero afterwards; an action in progress is canceled (its canceled callbacks run once).
    void Disable();
    bool Enabled() const;
    bool IsDisposed() const { return disposed_; }

    // A 2D value reads its length.
    float ReadFloat() const;
    // A 1D value reads (value, 0).
    glm::vec2 ReadVector2() const;
    // The value (or its length) reached the press point and has not fallen below the release
    // point since.
    bool IsPressed() const;
    // Performed at least once in the last input update.
    bool WasTriggered() const;
    ActionPhase Phase() const;
    // The control that drives the value ("gamepad/left-stick"; a composite's first actuated
    // part) and its device; "" and -1 while nothing actuates the action.
    std::string ActiveControl() const;
    int ActiveDeviceId() const;

    ActionEvent& Started();
    ActionEvent& Performed();
    ActionEvent& Canceled();

private:
    friend class ActionSet;
    friend class ActionMap;
    friend class InputSystem;
    friend struct ActionSetBuilder;

    struct Candidate {
        glm::vec2 value{0.f};
        float magnitude = 0.f;
        int binding = -1;
        int device = -1;
        std::optional<ControlPath> control;
    };
    struct Ignored {
        int device;
        int control;
        std::uint32_t version;
    };

    void CheckAlive() const;
    void AddBinding(InputBinding binding);
    // Every matching control of the set's devices, the largest magnitude first found.
    Candidate Sample() const;
    bool IsIgnored(int device, int control) const;
    void ForgetChangedIgnored();
    void IgnoreActuatedControls();
    // One input update: value, pressed state, phases and callbacks.
    void Evaluate(double time, double tapTime);
    void Fire(ActionEvent& event, ActionPhase phase, double time);
    void ResetState();
    void MarkDisposed();

    ActionMap* map_;
    std::string name_;
    std::string id_;
    ActionKind kind_;
    ValueType type_;
    Interaction interaction_;
    bool initialCheck_;
    std::vector<InputBinding> bindings_;

    bool enabled_ = false;
    bool disposed_ = false;
    glm::vec2 value_{0.f};
    float magnitude_ = 0.f;
    bool pressed_ = false;
    bool triggered_ = false;
    ActionPhase phase_ = ActionPhase::Waiting;
    Interaction current_ = Interaction::None;
    double tapStart_ = 0.0;
    int activeDevice_ = -1;
    std::optional<ControlPath> activeControl_;
    std::vector<Ignored> ignored_;
    ActionEvent started_;
    ActionEvent performed_;
    ActionEvent canceled_;
};

}  // namespace eng::input
