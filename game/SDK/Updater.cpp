/*
 * Calls the registered callbacks once per tick from two lists that differ in lifetime: one stays
 * until its entries are removed, the other is emptied by the scene unload event. Tick reads the
 * frame time once and walks both lists with the same delta.
 */
#include "SDK/Updater.h"

#include <algorithm>
#include <utility>

#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "engine/core/engine.h"

namespace GameBase {

Updater::Updater() {
    EventCenter& events = EventCenter::Instance();
    events.AddListener<int>(Define::EvtId_OnSceneLoadOver_0i,
                            ENG_METHOD(this, &Updater::eh_OnSceneLoaded));
    events.AddListener<int>(Define::EvtId_OnSceneUnload_0i,
                            ENG_METHOD(this, &Updater::eh_OnSceneUnload));
}

// A callback registered twice is called twice per tick, and each UnRegisterUpdate takes away one
// of the entries.
void Updater::RegisterUpdate(UpdateFunc func) {
    longtimeUpdateList.push_back(std::make_shared<const UpdateFunc>(std::move(func)));
}

void Updater::UnRegisterUpdate(const UpdateFunc& func) {
    RemoveFirst(longtimeUpdateList, func);
}

void Updater::AddUpdate(UpdateFunc func) {
    sceneInnerUpdateList.push_back(std::make_shared<const UpdateFunc>(std::move(func)));
}

void Updater::RemoveUpdate(const UpdateFunc& func) {
    RemoveFirst(sceneInnerUpdateList, func);
}

void Updater::UnRegisterAllUpdate() {
    longtimeUpdateList.clear();
    sceneInnerUpdateList.clear();
}

void Updater::Tick() {
    if (isPause)
        return;
    eng::Engine* engine = eng::Engine::Current();
    // Without a current engine the callbacks still run, with a delta of 0.
    const float delta = engine ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
    Walk(longtimeUpdateList, delta);
    Walk(sceneInnerUpdateList, delta);
}

void Updater::Walk(const std::vector<Entry>& list, float delta) {
    // By position, re-reading the length at each step. A removal during the walk may make it
    // skip the entry after the removed one; nothing in the game removes during a tick.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The copy keeps the callback alive if it registers another, which may reallocate the
        // vector, or if the list is cleared while it runs. After a clear the length is 0 and the
        // loop ends.
        Entry hold = list[i];
        (*hold)(delta);
    }
}

void Updater::RemoveFirst(std::vector<Entry>& list, const UpdateFunc& func) {
    auto found =
        std::find_if(list.begin(), list.end(), [&](const Entry& entry) { return *entry == func; });
    if (found != list.end())
        list.erase(found);
}

void Updater::eh_OnSceneLoaded(int /*stageId*/) {}

void Updater::eh_OnSceneUnload(int /*stageId*/) {
    sceneInnerUpdateList.clear();
}

}  // namespace GameBase
