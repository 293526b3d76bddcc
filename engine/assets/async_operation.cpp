/*
 * Moves an operation from None through Processing to Succeed or Failed. Both outcomes pass through
 * Finish, where the first one wins and the queued callbacks run once.
 */
#include "engine/assets/async_operation.h"

#include <algorithm>

#include "engine/log/log.h"

namespace eng {

void AsyncOperation::OnCompleted(CompletedCallback callback) {
    if (!callback) {
        return;
    }
    if (IsDone()) {
        callback(*this);
    } else {
        callbacks_.push_back(std::move(callback));
    }
}

RoutineWait AsyncOperation::Wait() const {
    std::weak_ptr<const AsyncOperation> self = weak_from_this();
    return routine::Until([self] {
        auto op = self.lock();
        return !op || op->IsDone();
    });
}

void AsyncOperation::SetProgress(float progress) {
    if (!IsDone()) {
        // Progress never falls: after 0.6, a report of 0.4 keeps 0.6, and 1.7 is cut to 1.
        progress_ = std::clamp(std::max(progress_, progress), 0.f, 1.f);
    }
}

void AsyncOperation::MarkProcessing() {
    if (status_ == OperationStatus::None) {
        status_ = OperationStatus::Processing;
    }
}

void AsyncOperation::MarkSucceeded() {
    Finish(OperationStatus::Succeed);
}

void AsyncOperation::MarkFailed(std::string error) {
    // The text is set before Finish because callbacks may read it, and a late failure must not put
    // an error on a finished operation.
    if (!IsDone()) {
        error_ = std::move(error);
    }
    Finish(OperationStatus::Failed);
}

void AsyncOperation::Finish(OperationStatus status) {
    if (IsDone()) {
        return;
    }
    status_ = status;
    progress_ = 1.f;
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    // Keep this alive while its callbacks run; they may drop the last outside reference.
    auto keep = weak_from_this().lock();
    for (auto& callback : callbacks) {
        // A std::exception from one callback is logged so that the remaining ones still run.
        try {
            callback(*this);
        } catch (const std::exception& e) {
            LogException(e);
        }
    }
}

void GameOperation::Abort() {
    if (!IsDone()) {
        // If OnAbort marks an outcome itself, that one stands.
        OnAbort();
        MarkFailed("aborted");
    }
}

void GameOperation::StartByAssets() {
    MarkProcessing();
    OnStart();
}

void GameOperation::UpdateByAssets() {
    if (!IsDone()) {
        OnUpdate();
    }
}

}  // namespace eng
