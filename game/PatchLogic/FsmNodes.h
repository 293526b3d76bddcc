#pragma once

#include "engine/fsm/state_machine.h"
#include "engine/tasks/routine.h"

class PatchOperation;

// The patch flow's states. Each logs when it is entered and left and sends its tip on entry.

class PatchStateNode : public eng::StateNode {
public:
    void OnCreate(eng::StateMachine& machine) override { _machine = &machine; }
    // Logs "<name> OnEnter", sends the tip, then does the state's work.
    void OnEnter() final;
    void OnExit() final;

protected:
    PatchStateNode(const char* name, const char* tip) : _name(name), _tip(tip) {}
    // The state's work on entry.
    virtual void Begin() = 0;

    eng::StateMachine* _machine = nullptr;

private:
    const char* _name;
    const char* _tip;
};

class FsmInitializePackage : public PatchStateNode {
public:
    FsmInitializePackage();

    // The package server for the current platform profile.
    static std::string GetHostServerURL();

private:
    void Begin() override;
    static eng::Routine InitPackage(FsmInitializePackage* self);
};

class FsmRequestPackageVersion : public PatchStateNode {
public:
    FsmRequestPackageVersion();

private:
    void Begin() override;
    static eng::Routine UpdatePackageVersion(FsmRequestPackageVersion* self);
};

class FsmUpdatePackageManifest : public PatchStateNode {
public:
    FsmUpdatePackageManifest();

private:
    void Begin() override;
    static eng::Routine UpdateManifest(FsmUpdatePackageManifest* self);
};

class FsmCreateDownloader : public PatchStateNode {
public:
    FsmCreateDownloader();

private:
    void Begin() override;
    void CreateDownloader();
};

class FsmDownloadPackageFiles : public PatchStateNode {
public:
    FsmDownloadPackageFiles();

private:
    void Begin() override;
    static eng::Routine BeginDownload(FsmDownloadPackageFiles* self);
};

class FsmDownloadPackageOver : public PatchStateNode {
public:
    FsmDownloadPackageOver();

private:
    void Begin() override;
};

class FsmClearCacheBundle : public PatchStateNode {
public:
    FsmClearCacheBundle();

private:
    void Begin() override;
};

class FsmStartGame : public PatchStateNode {
public:
    FsmStartGame();
    void OnCreate(eng::StateMachine& machine) override;

private:
    void Begin() override;
    PatchOperation* _owner = nullptr;
};
