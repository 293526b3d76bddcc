#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasks/routine.h"

namespace eng {

enum class OperationStatus { None = 0, Processing = 1, Succeed = 2, Failed = 3 };

// An asynchronous operation of the asset system: package requests, loads, downloads, and
// operations the game defines (derive from GameOperation). Completion callbacks always run on
// the main thread, in the frame phase or when a callback is added to a finished operation.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    using CompletedCallback = std::function<void(AsyncOperation&)>;

    virtual ~AsyncOperation() = default;

    OperationStatus Status() const { return status_; }
    const std::string& Error() const { return error_; }
    bool IsDone() const {
        return status_ == OperationStatus::Succeed || status_ == OperationStatus::Failed;
    }
    bool Succeeded() const { return status_ == OperationStatus::Succeed; }
    // 0 to 1; 1 once done.
    float Progress() const { return progress_; }

    // Runs once on completion, or at once when the operation is already done.
    void OnCompleted(CompletedCallback callback);

    // `co_await op->Wait();` inside a routine.
    RoutineWait Wait() const;

protected:
    void SetProgress(float progress);
    void MarkProcessing();
    void MarkSucceeded();
    void MarkFailed(std::string error);

private:
    void Finish(OperationStatus status);

    OperationStatus status_ = OperationStatus::None;
    std::string error_;
    float progress_ = 0.f;
    std::vector<CompletedCallback> callbacks_;
};

// Base class of operations the game defines and hands to AssetSystem::StartOperation: OnStart
// once, OnUpdate once per frame (after the components' frame hooks) while it runs, OnAbort when
// aborted. The game marks the outcome with Succeed() or Fail().
class GameOperation : public AsyncOperation {
public:
    void Abort();

protected:
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnAbort() {}

    void Succeed() { MarkSucceeded(); }
    void Fail(std::string error) { MarkFailed(std::move(error)); }

private:
    friend class AssetSystem;
    void StartByAssets();
    void UpdateByAssets();
};

}  // namespace eng
