/*
 * Turns waiting on an operation into a polled coroutine wait, and describes the load-delay setting
 * for the settings system.
 */
#include "engine/assets/assets.h"

#include <functional>

namespace eng {

Task<> AwaitOperation(std::shared_ptr<AsyncOperation> operation, CancellationToken token) {
    // The predicate is built apart from the co_await (a g++ 12 coroutine fault otherwise).
    std::weak_ptr<AsyncOperation> weak = operation;
    // Holding only a weak reference, the predicate counts a null or expired operation as done. A
    // failed one ends the wait too, so callers check the outcome.
    std::function<bool()> done = [weak] {
        auto op = weak.lock();
        return !op || op->IsDone();
    };
    auto wait = WaitUntil(std::move(done), token);
    co_await std::move(wait);
}

SettingsTable AssetSettingsTable() {
    SettingsTable table;
    table.domain = "assets";
    SettingSpec frames;
    frames.name = "asset-load-frames";
    frames.kind = SettingKind::Integer;
    frames.defaultValue = "0";
    frames.description = "Hold every asset load this many frames with rising progress (tests)";
    frames.min = 0;
    frames.max = 1000;
    table.settings.push_back(frames);
    return table;
}

}  // namespace eng
