#pragma once

#include <memory>

#include "engine/assets/asset_handle.h"
#include "engine/assets/asset_system.h"
#include "engine/settings/settings.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {

// Waits for an operation. Cancelling the token ends the wait (OperationCanceled), not the
// operation.
Task<> AwaitOperation(std::shared_ptr<AsyncOperation> operation, CancellationToken token = {});

// The asset settings: "asset-load-frames" holds every load that many frames (tests).
SettingsTable AssetSettingsTable();

}  // namespace eng
