#pragma once

#include <string>

#include "engine/assets/async_operation.h"
#include "engine/assets/play_mode.h"
#include "engine/core/message_bus.h"
#include "engine/fsm/state_machine.h"

namespace eng {
class Component;
}

// Brings a package up to date before the game loads from it: initialise, request the version,
// update the manifest, finish. Runs on the asset system (StartOperation); the states' routines
// run on the routine host given here.
class PatchOperation : public eng::GameOperation {
public:
    enum class ESteps { None = 0, Update = 1, Done = 2 };

    PatchOperation(std::string packageName, eng::PlayMode playMode, eng::Component& routineHost);
    ~PatchOperation() override;

    void SetFinish();
    void OnHandleEventMessage(const eng::Message& message);

    ESteps Steps() const { return _steps; }
    eng::StateMachine& Machine() { return _machine; }
    eng::Component& RoutineHost() const { return *_routineHost; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnAbort() override {}

private:
    eng::ListenerGroup _eventGroup;
    eng::StateMachine _machine;
    std::string _packageName;
    ESteps _steps = ESteps::None;
    eng::Component* _routineHost;
};
