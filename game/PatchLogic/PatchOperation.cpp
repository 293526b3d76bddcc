/*
 * Drives one package through a state machine and lets the user's answers choose the state to go on
 * from. The constructor subscribes to the answers and adds the nodes, OnStart enters the first
 * node, and OnUpdate ticks the machine until SetFinish. Answers come in from the bus and become
 * state changes in OnHandleEventMessage.
 */
#include "PatchLogic/PatchOperation.h"

#include <typeinfo>

#include "PatchLogic/FsmNodes.h"
#include "PatchLogic/PatchEventDefine.h"
#include "engine/core/delegate.h"
#include "engine/core/errors.h"
#include "engine/log/log.h"

PatchOperation::PatchOperation(std::string packageName, eng::PlayMode playMode,
                               eng::Component& routineHost)
    : _machine(this), _packageName(std::move(packageName)), _routineHost(&routineHost) {
    using namespace UserEventDefine;
    _eventGroup.Add<UserTryInitialize>(ENG_METHOD(this, &PatchOperation::OnHandleEventMessage));
    _eventGroup.Add<UserBeginDownloadWebFiles>(
        ENG_METHOD(this, &PatchOperation::OnHandleEventMessage));
    _eventGroup.Add<UserTryRequestPackageVersion>(
        ENG_METHOD(this, &PatchOperation::OnHandleEventMessage));
    _eventGroup.Add<UserTryUpdatePackageManifest>(
        ENG_METHOD(this, &PatchOperation::OnHandleEventMessage));
    _eventGroup.Add<UserTryDownloadWebFiles>(
        ENG_METHOD(this, &PatchOperation::OnHandleEventMessage));

    _machine.AddNode<FsmInitializePackage>();
    _machine.AddNode<FsmRequestPackageVersion>();
    _machine.AddNode<FsmUpdatePackageManifest>();
    _machine.AddNode<FsmCreateDownloader>();
    _machine.AddNode<FsmDownloadPackageFiles>();
    _machine.AddNode<FsmDownloadPackageOver>();
    _machine.AddNode<FsmClearCacheBundle>();
    _machine.AddNode<FsmStartGame>();

    // Read from the member, because the packageName argument was already moved from in the
    // initialiser list.
    _machine.SetBlackboardValue("PackageName", _packageName);
    _machine.SetBlackboardValue("PlayMode", playMode);
}

PatchOperation::~PatchOperation() {
    // Covers an operation destroyed before SetFinish; otherwise the bus would keep handlers bound
    // to a dead object.
    _eventGroup.RemoveAllListener();
}

void PatchOperation::OnStart() {
    // Set before Run: if the first state got as far as SetFinish inside Run, setting it afterwards
    // would overwrite Done and keep the machine ticking.
    _steps = ESteps::Update;
    _machine.Run<FsmInitializePackage>();
}

void PatchOperation::OnUpdate() {
    if (_steps == ESteps::Update) {
        _machine.Update();
    }
}

void PatchOperation::SetFinish() {
    // Done stops OnUpdate from ticking the machine, and dropping the listeners keeps late answers
    // from changing state after success is reported.
    _steps = ESteps::Done;
    _eventGroup.RemoveAllListener();
    Succeed();
    eng::LogInfo("Package " + _packageName + " patch done !");
}

void PatchOperation::OnHandleEventMessage(const eng::Message& message) {
    using namespace UserEventDefine;
    // On a reference typeid gives the object's real type, and the match is exact: a class derived
    // from one of these messages would reach the throw below.
    const auto& type = typeid(message);
    if (type == typeid(UserTryInitialize)) {
        _machine.ChangeState<FsmInitializePackage>();
    } else if (type == typeid(UserBeginDownloadWebFiles)) {
        _machine.ChangeState<FsmDownloadPackageFiles>();
    } else if (type == typeid(UserTryRequestPackageVersion)) {
        _machine.ChangeState<FsmRequestPackageVersion>();
    } else if (type == typeid(UserTryUpdatePackageManifest)) {
        _machine.ChangeState<FsmUpdatePackageManifest>();
    } else if (type == typeid(UserTryDownloadWebFiles)) {
        // A retry after a failed download goes back to creating the downloader, while
        // UserBeginDownloadWebFiles goes straight to the download state.
        _machine.ChangeState<FsmCreateDownloader>();
    } else {
        throw eng::NotImplementedError(message.TypeName());
    }
}
