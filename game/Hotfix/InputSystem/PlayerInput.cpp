/*
 * Builds the player's input actions from a JSON description and connects handler objects to them.
 * Construction parses the description, looks up each action by name and stores the pointers in
 * members. The callback methods then walk one slot table to add or remove a handler object's
 * methods on every action. A list in the wrapper records which objects are connected, and adding,
 * removing and replacing must keep it in step with the listeners.
 */
#include "Hotfix/InputSystem/PlayerInput.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/errors.h"
#include "engine/input/input_system.h"

namespace Marrowfen::Quillory {

namespace {

using eng::input::InputAction;

// The ids were authored once and never change: saved rebindings would name them.
constexpr std::string_view kDescription = R"json({
  "name": "PlayerInput",
  "maps": [ { "name": "Player", "id": "e3c8ff3c-b716-4b53-b59e-195a59b8bb20",
    "actions": [
      { "name": "MoveJoyStick", "id": "da967149-930c-4588-adc0-550b311d8cfc", "kind": "value",
        "type": "vector2", "interaction": "", "initialCheck": true },
      { "name": "ShotJoyStick", "id": "b4bd5c96-8b62-4f6b-9373-f3ecc62dee27", "kind": "value",
        "type": "vector2", "interaction": "", "initialCheck": true },
      { "name": "DiveBtn", "id": "e8c8d4fe-b0f3-4002-ace6-7aebf7e47468", "kind": "button",
        "type": "button", "interaction": "press", "initialCheck": false },
      { "name": "SkillBtn", "id": "4d17303a-a57f-494b-99d5-af0bd2aa9b11", "kind": "button",
        "type": "button", "interaction": "tap", "initialCheck": false },
      { "name": "TestKillBtn", "id": "d33c64a3-9ac9-4b73-8c0d-10995a0170a8", "kind": "button",
        "type": "button", "interaction": "", "initialCheck": false },
      { "name": "SkillJoyStick", "id": "1f4364ee-50b7-4bda-8e37-a4cda250fb45", "kind": "value",
        "type": "vector2", "interaction": "", "initialCheck": true },
      { "name": "Click", "id": "b25a2888-fb41-42a5-855a-fdb848369fb2", "kind": "value",
        "type": "any", "interaction": "", "initialCheck": true },
      { "name": "MousePosition", "id": "01251ded-0e00-42bc-a0d7-7007e1ebdb0b", "kind": "value",
        "type": "vector2", "interaction": "", "initialCheck": true },
      { "name": "TestPauseAI", "id": "cb702635-49e8-44ba-869e-e2bf9a6714cd", "kind": "button",
        "type": "button", "interaction": "", "initialCheck": false },
      { "name": "DiveKey", "id": "9c45d8c5-d8d4-4d5b-a7b7-8d1adebaf4a7", "kind": "button",
        "type": "button", "interaction": "", "initialCheck": false },
      { "name": "LeftMouseShot", "id": "3e5291e0-0f8c-4df2-94bc-39eafbaaee15", "kind": "button",
        "type": "button", "interaction": "", "initialCheck": false },
      { "name": "RightMouseSkill", "id": "2eec04aa-d068-4a0f-ab83-56d26a4497f1", "kind": "button",
        "type": "button", "interaction": "", "initialCheck": false } ],
    "bindings": [
      { "id": "afdf662f-9761-4002-bcb0-71524345fe92", "action": "MoveJoyStick",
        "path": "gamepad/left-stick" },
      { "id": "78219849-2ece-4384-8321-7f2ae19e45ce", "action": "MoveJoyStick",
        "path": "joystick/stick" },
      { "id": "19bedeb5-6aa7-45d0-a933-7d47d6a6640b", "action": "MoveJoyStick",
        "composite": "dpad2d", "name": "WASD",
        "parts": { "up": "keyboard/w", "down": "keyboard/s", "left": "keyboard/a",
                   "right": "keyboard/d" } },
      { "id": "70e28b56-3240-4a2d-9e45-cdc65d03949b", "action": "ShotJoyStick",
        "path": "gamepad/right-stick" },
      { "id": "feb68289-e93c-494e-bac7-362057fbeb08", "action": "ShotJoyStick",
        "path": "joystick/stick" },
      { "id": "1beb8d57-c217-400a-aaff-2c6c45f829f5", "action": "DiveBtn",
        "path": "gamepad/select" },
      { "id": "6ce24791-a616-48ce-b702-03af4c8bfcbc", "action": "SkillBtn",
        "path": "gamepad/start" },
      { "id": "3c13d323-f90f-49f7-84cd-1b100bdb6633", "action": "TestKillBtn",
        "path": "keyboard/k", "interaction": "tap" },
      { "id": "aac01431-8a13-4d62-bce6-8e17e79bea32", "action": "SkillJoyStick",
        "path": "joystick/stick" },
      { "id": "e218a459-0ed9-4d5c-80c1-8322a7b5984f", "action": "SkillJoyStick",
        "path": "gamepad/right-stick" },
      { "id": "c1386b2b-3a16-4673-a155-deef2e0ca67d", "action": "Click", "path": "mouse/left" },
      { "id": "7ab8d3fc-157e-4622-a6e6-260c9c75688f", "action": "MousePosition",
        "path": "mouse/position" },
      { "id": "06c819ea-0441-40fe-9e36-5855aeef7e50", "action": "TestPauseAI",
        "path": "keyboard/f7" },
      { "id": "5d0e6a43-2f1c-4b8e-9a27-3c61f0b4d8e2", "action": "DiveKey",
        "path": "keyboard/space" },
      { "id": "a7c4e913-86b2-4d05-b1f8-0e2d9c5a7b36", "action": "LeftMouseShot",
        "path": "mouse/left" },
      { "id": "3b9f1d7e-c542-4a86-8e0b-61d4f2a9c7e5", "action": "RightMouseSkill",
        "path": "mouse/right" } ] } ],
  "schemes": []
})json";

using Handler = void (IPlayerActions::*)(const eng::input::ActionContext&);

// Action field and handler, in action order.
struct Slot {
    // Pointer to the PlayerInput member that holds the action, so one loop can fill or read the
    // fields of any instance.
    InputAction* PlayerInput::*action;
    Handler handler;
    // Handed to BindMethod along with the handler, both when adding and when removing.
    const char* name;
};

// Adding, removing and building all loop over this table, so an action missing here would be
// neither looked up nor connected.
constexpr std::array<Slot, 12> kSlots{{
    {&PlayerInput::m_Player_MoveJoyStick, &IPlayerActions::OnMoveJoyStick, "OnMoveJoyStick"},
    {&PlayerInput::m_Player_ShotJoyStick, &IPlayerActions::OnShotJoyStick, "OnShotJoyStick"},
    {&PlayerInput::m_Player_DiveBtn, &IPlayerActions::OnDiveBtn, "OnDiveBtn"},
    {&PlayerInput::m_Player_SkillBtn, &IPlayerActions::OnSkillBtn, "OnSkillBtn"},
    {&PlayerInput::m_Player_TestKillBtn, &IPlayerActions::OnTestKillBtn, "OnTestKillBtn"},
    {&PlayerInput::m_Player_SkillJoyStick, &IPlayerActions::OnSkillJoyStick, "OnSkillJoyStick"},
    {&PlayerInput::m_Player_Click, &IPlayerActions::OnClick, "OnClick"},
    {&PlayerInput::m_Player_MousePosition, &IPlayerActions::OnMousePosition, "OnMousePosition"},
    {&PlayerInput::m_Player_TestPauseAI, &IPlayerActions::OnTestPauseAI, "OnTestPauseAI"},
    {&PlayerInput::m_Player_DiveKey, &IPlayerActions::OnDiveKey, "OnDiveKey"},
    {&PlayerInput::m_Player_LeftMouseShot, &IPlayerActions::OnLeftMouseShot, "OnLeftMouseShot"},
    {&PlayerInput::m_Player_RightMouseSkill, &IPlayerActions::OnRightMouseSkill,
     "OnRightMouseSkill"},
}};

// Runs parallel to kSlots: entry i is the name looked up for slot i. Index 2, for example, puts
// the action "DiveBtn" into m_Player_DiveBtn. A new action has to go into both arrays at the same
// index, or fields would receive the wrong actions.
constexpr std::array<const char*, 12> kActionNames{
    "MoveJoyStick", "ShotJoyStick",  "DiveBtn",     "SkillBtn", "TestKillBtn",   "SkillJoyStick",
    "Click",        "MousePosition", "TestPauseAI", "DiveKey",  "LeftMouseShot", "RightMouseSkill"};

// Throws when no engine is running, so the default constructor works only inside one. The other
// constructors are given their input system and do not come here.
eng::input::InputSystem& CurrentInput() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        throw eng::InvalidOperationError("PlayerInput needs a running engine");
    return engine->Input();
}

// Adding and removing both build their listener here from the same three values. Removal has no
// stored listener to go by, so the rebuilt one has to match the one that was added.
eng::input::ActionEvent::Listener ListenerOf(IPlayerActions* instance, const Slot& slot) {
    return eng::BindMethod(instance, slot.handler, slot.name);
}

}  // namespace

PlayerInput::PlayerInput() {
    Build(CurrentInput(), kDescription);
}

PlayerInput::PlayerInput(eng::input::InputSystem& system) {
    Build(system, kDescription);
}

// Takes another description, which must still have a map "Player" holding all twelve action names;
// Build throws otherwise.
PlayerInput::PlayerInput(eng::input::InputSystem& system, std::string_view description) {
    Build(system, description);
}

PlayerInput::~PlayerInput() = default;

// The view refers to a constant with static lifetime, so it stays valid for the whole run.
std::string_view PlayerInput::Description() {
    return kDescription;
}

// Throws ArgumentError when the map or an action is missing. It is called from the constructors,
// so a failure means no PlayerInput comes into being and no field can be seen half filled.
void PlayerInput::Build(eng::input::InputSystem& system, std::string_view description) {
    auto set = eng::input::ActionSet::FromJson(description, system);
    eng::input::ActionMap* map = set->FindMap("Player");
    if (map == nullptr)
        throw eng::ArgumentError("PlayerInput: the description has no map \"Player\"");
    for (std::size_t i = 0; i < kSlots.size(); ++i) {
        InputAction* action = map->FindAction(kActionNames[i]);
        if (action == nullptr)
            throw eng::ArgumentError(fmt::format(
                "PlayerInput: the map \"Player\" has no action \"{}\"", kActionNames[i]));
        // Writes through the slot's member pointer, so the field that is set depends on i alone.
        this->*kSlots[i].action = action;
    }
    m_Player = map;
    // The map and action pointers were found through this set, so it is kept in the object for as
    // long as they are used.
    asset = std::move(set);
}

// Connects one handler object to all twelve actions, in three phases each: 36 listeners in total.
// The same method receives started, performed and canceled.
void PlayerInput::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    // Null is ignored, and so is an object already in the list; adding it again would make each of
    // its handlers run twice per event.
    if (instance == nullptr || std::find(list.begin(), list.end(), instance) != list.end())
        return;
    list.push_back(instance);
    for (const Slot& slot : kSlots) {
        InputAction& action = *(m_Wrapper->*slot.action);
        action.Started().Add(ListenerOf(instance, slot));
        action.Performed().Add(ListenerOf(instance, slot));
        action.Canceled().Add(ListenerOf(instance, slot));
    }
}

// Removes the listeners only and leaves the list alone. The callers, RemoveCallbacks and
// SetCallbacks, update the list themselves.
void PlayerInput::PlayerActions::UnregisterCallbacks(IPlayerActions* instance) const {
    for (const Slot& slot : kSlots) {
        InputAction& action = *(m_Wrapper->*slot.action);
        action.Started().Remove(ListenerOf(instance, slot));
        action.Performed().Remove(ListenerOf(instance, slot));
        action.Canceled().Remove(ListenerOf(instance, slot));
    }
}

// Undoes AddCallbacks for one object. Null, or an object that is not in the list, changes nothing,
// so a second call for the same object has no effect.
void PlayerInput::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    auto it = std::find(list.begin(), list.end(), instance);
    if (instance == nullptr || it == list.end())
        return;
    list.erase(it);
    UnregisterCallbacks(instance);
}

// Makes `instance` the only connected object. Passing null disconnects everyone, since
// AddCallbacks then returns without adding.
void PlayerInput::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
    auto& list = m_Wrapper->m_PlayerActionsCallbackInterfaces;
    // Calls UnregisterCallbacks and not RemoveCallbacks, because the latter erases from the list
    // this loop is walking.
    for (IPlayerActions* registered : list)
        UnregisterCallbacks(registered);
    // Must come before the add: if `instance` were still listed, AddCallbacks would take it for
    // connected and return, leaving it without listeners.
    list.clear();
    AddCallbacks(instance);
}

}  // namespace Marrowfen::Quillory
