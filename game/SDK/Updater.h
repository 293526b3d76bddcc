#pragma once

#include <memory>
#include <vector>

#include "SDK/Base/Singleton.h"
#include "engine/core/delegate.h"

namespace GameBase {

// The framework's per-frame heartbeat: two lists of callbacks called once per frame with the
// frame's scaled delta in seconds. The start-up manager calls Tick() every frame.
class Updater : public Base::Singleton<Updater> {
public:
    using UpdateFunc = eng::Delegate<void(float)>;

    // Registers the scene-loaded and scene-unload handlers on the event centre.
    Updater();

    // Appends to the list kept for the whole run (no duplicate test).
    void RegisterUpdate(UpdateFunc func);
    // Removes the first equal entry of that list; nothing when absent.
    void UnRegisterUpdate(const UpdateFunc& func);
    // The same on the list emptied at each framework scene unload.
    void AddUpdate(UpdateFunc func);
    void RemoveUpdate(const UpdateFunc& func);
    void UnRegisterAllUpdate();

    void Pause() { isPause = true; }
    void Resume() { isPause = false; }
    bool IsPaused() const { return isPause; }

    // Once per frame: the long-lived list, then the scene list, each first registered first;
    // a callback registered during the walk runs in the same frame. Does nothing while paused.
    void Tick();

    void eh_OnSceneLoaded(int stageId);
    void eh_OnSceneUnload(int stageId);

    int LongtimeCount() const { return static_cast<int>(longtimeUpdateList.size()); }
    int SceneInnerCount() const { return static_cast<int>(sceneInnerUpdateList.size()); }

private:
    // Shared entries, so a callback stays alive while it runs even if the walk's list changes.
    using Entry = std::shared_ptr<const UpdateFunc>;
    static void Walk(const std::vector<Entry>& list, float delta);
    static void RemoveFirst(std::vector<Entry>& list, const UpdateFunc& func);

    std::vector<Entry> longtimeUpdateList;
    std::vector<Entry> sceneInnerUpdateList;
    bool isPause = false;
};

}  // namespace GameBase
