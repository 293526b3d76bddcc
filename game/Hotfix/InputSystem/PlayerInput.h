#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/action_set.h"
#include "engine/input/input_action.h"

namespace eng::input {
class InputSystem;
}

namespace Marrowfen::Quillory {

// The callbacks of the "Player" map, one per action in action order. Each handler is attached
// to its action's started, performed and canceled lists.
class IPlayerActions {
public:
    virtual ~IPlayerActions() = default;
    virtual void OnMoveJoyStick(const eng::input::ActionContext& context) = 0;
    virtual void OnShotJoyStick(const eng::input::ActionContext& context) = 0;
    virtual void OnDiveBtn(const eng::input::ActionContext& context) = 0;
    virtual void OnSkillBtn(const eng::input::ActionContext& context) = 0;
    virtual void OnTestKillBtn(const eng::input::ActionContext& context) = 0;
    virtual void OnSkillJoyStick(const eng::input::ActionContext& context) = 0;
    virtual void OnClick(const eng::input::ActionContext& context) = 0;
    virtual void OnMousePosition(const eng::input::ActionContext& context) = 0;
    virtual void OnTestPauseAI(const eng::input::ActionContext& context) = 0;
    virtual void OnDiveKey(const eng::input::ActionContext& context) = 0;
    virtual void OnLeftMouseShot(const eng::input::ActionContext& context) = 0;
    virtual void OnRightMouseSkill(const eng::input::ActionContext& context) = 0;
};

// The local player's input-action wrapper, made per match and held by the match controller:
// the built-in description with its one map "Player" and twelve actions. Not the protocol
// message of the same name.
class PlayerInput {
public:
    class PlayerActions;

    // Parses the built-in description on the current engine's input system (or the given one)
    // and finds the map and its actions; a missing one throws eng::ArgumentError.
    PlayerInput();
    explicit PlayerInput(eng::input::InputSystem& system);
    // The same over another description (tests check the lookups with it).
    PlayerInput(eng::input::InputSystem& system, std::string_view description);
    ~PlayerInput();
    PlayerInput(const PlayerInput&) = delete;
    PlayerInput& operator=(const PlayerInput&) = delete;

    // The built-in description.
    static std::string_view Description();

    void Enable() { asset->Enable(); }
    void Disable() { asset->Disable(); }
    // Destroys the asset: any later use of an action throws eng::ObjectDisposedError.
    void Dispose() { asset->Dispose(); }

    const std::optional<std::string>& bindingMask() const { return asset->BindingMask(); }
    void bindingMask(std::optional<std::string> path) { asset->SetBindingMask(std::move(path)); }
    const std::optional<std::vector<int>>& devices() const { return asset->Devices(); }
    void devices(std::optional<std::vector<int>> ids) { asset->SetDevices(std::move(ids)); }
    const std::vector<std::string>& controlSchemes() const { return asset->ControlSchemes(); }
    bool Contains(const eng::input::InputAction* action) const { return asset->Contains(action); }
    std::span<eng::input::InputAction* const> Actions() const { return asset->Actions(); }
    auto begin() const { return Actions().begin(); }
    auto end() const { return Actions().end(); }
    std::vector<const eng::input::InputBinding*> bindings() const { return asset->Bindings(); }
    eng::input::InputAction* FindAction(std::string_view nameOrId,
                                        bool throwIfNotFound = false) const {
        return asset->FindAction(nameOrId, throwIfNotFound);
    }
    int FindBinding(std::string_view maskPath, eng::input::InputAction** action) const {
        return asset->FindBinding(maskPath, action);
    }

    PlayerActions Player();

    std::unique_ptr<eng::input::ActionSet> asset;
    eng::input::ActionMap* m_Player = nullptr;
    std::vector<IPlayerActions*> m_PlayerActionsCallbackInterfaces;
    eng::input::InputAction* m_Player_MoveJoyStick = nullptr;
    eng::input::InputAction* m_Player_ShotJoyStick = nullptr;
    eng::input::InputAction* m_Player_DiveBtn = nullptr;
    eng::input::InputAction* m_Player_SkillBtn = nullptr;
    eng::input::InputAction* m_Player_TestKillBtn = nullptr;
    eng::input::InputAction* m_Player_SkillJoyStick = nullptr;
    eng::input::InputAction* m_Player_Click = nullptr;
    eng::input::InputAction* m_Player_MousePosition = nullptr;
    eng::input::InputAction* m_Player_TestPauseAI = nullptr;
    eng::input::InputAction* m_Player_DiveKey = nullptr;
    eng::input::InputAction* m_Player_LeftMouseShot = nullptr;
    eng::input::InputAction* m_Player_RightMouseSkill = nullptr;

private:
    void Build(eng::input::InputSystem& system, std::string_view description);
};

// A light view on the wrapper through which the map's actions are reached.
class PlayerInput::PlayerActions {
public:
    explicit PlayerActions(PlayerInput& wrapper) : m_Wrapper(&wrapper) {}

    eng::input::InputAction& MoveJoyStick() const { return *m_Wrapper->m_Player_MoveJoyStick; }
    eng::input::InputAction& ShotJoyStick() const { return *m_Wrapper->m_Player_ShotJoyStick; }
    eng::input::InputAction& DiveBtn() const { return *m_Wrapper->m_Player_DiveBtn; }
    eng::input::InputAction& SkillBtn() const { return *m_Wrapper->m_Player_SkillBtn; }
    eng::input::InputAction& TestKillBtn() const { return *m_Wrapper->m_Player_TestKillBtn; }
    eng::input::InputAction& SkillJoyStick() const { return *m_Wrapper->m_Player_SkillJoyStick; }
    eng::input::InputAction& Click() const { return *m_Wrapper->m_Player_Click; }
    eng::input::InputAction& MousePosition() const { return *m_Wrapper->m_Player_MousePosition; }
    eng::input::InputAction& TestPauseAI() const { return *m_Wrapper->m_Player_TestPauseAI; }
    eng::input::InputAction& DiveKey() const { return *m_Wrapper->m_Player_DiveKey; }
    eng::input::InputAction& LeftMouseShot() const { return *m_Wrapper->m_Player_LeftMouseShot; }
    eng::input::InputAction& RightMouseSkill() const {
        return *m_Wrapper->m_Player_RightMouseSkill;
    }

    eng::input::ActionMap& Get() const { return *m_Wrapper->m_Player; }
    void Enable() const { Get().Enable(); }
    void Disable() const { Get().Disable(); }
    bool enabled() const { return Get().Enabled(); }
    operator eng::input::ActionMap&() const { return Get(); }

    // Ignored for null or a receiver already registered.
    void AddCallbacks(IPlayerActions* instance) const;
    void RemoveCallbacks(IPlayerActions* instance) const;
    // Detaches every registered receiver, then adds this one.
    void SetCallbacks(IPlayerActions* instance) const;

private:
    void UnregisterCallbacks(IPlayerActions* instance) const;

    PlayerInput* m_Wrapper;
};

inline PlayerInput::PlayerActions PlayerInput::Player() {
    return PlayerActions(*this);
}

}  // namespace Marrowfen::Quillory
