#pragma once

#include "engine/fsm/state_machine.h"
#include "engine/tasks/routine.h"

class PatchOperation;

// The patch flow's states. Each logs when it is entered and left and sends its tip on entry.

class FsmInitializePackage : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    void OnEnter() override;
    void OnExit() override;

    // The package server for the current platform profile.
    static std::string GetHostServerURL();

private:
    static eng::Routine InitPackage(FsmInitializePackage* self);
    eng::StateMachine* _machine = nullptr;
};

class FsmRequestPackageVersion : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    void OnEnter() override;
    void OnExit() override;

private:
    static eng::Routine UpdatePackageVersion(FsmRequestPackageVersion* self);
    eng::StateMachine* _machine = nullptr;
};

class FsmUpdatePackageManifest : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    void OnEnter() override;
    void OnExit() override;

private:
    static eng::Routine UpdateManifest(FsmUpdatePackageManifest* self);
    eng::StateMachine* _machine = nullptr;
};

class FsmCreateDownloader : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    void OnEnter() override;
    void OnExit() override;

private:
    void CreateDownloader();
    eng::StateMachine* _machine = nullptr;
};

class FsmDownloadPackageFiles : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    void OnEnter() override;
    void OnExit() override;

private:
    static eng::Routine BeginDownload(FsmDownloadPackageFiles* self);
    eng::StateMachine* _machine = nullptr;
};

class FsmDownloadPackageOver : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    void OnEnter() override;
    void OnExit() override;

private:
    eng::StateMachine* _machine = nullptr;
};

class FsmClearCacheBundle : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    void OnEnter() override;
    void OnExit() override;

private:
    eng::StateMachine* _machine = nullptr;
};

class FsmStartGame : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override;
    void OnEnter() override;
    void OnExit() override;

private:
    PatchOperation* _owner = nullptr;
};
