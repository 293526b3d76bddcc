#pragma once

#include <functional>
#include <map>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"
#include "engine/timeline/timeline_player.h"

namespace Marrowfen::Quillory {

// What the hub's three timeline holders share: the player beside them, where each keyed clip
// starts and ends, loops held back while a move is asked for, and the start wait.
template <typename Key>
class HubTimelineHolder : public eng::Component {
public:
    eng::Ref<eng::TimelinePlayer> director;
    float delay = 0.1f;
    bool isInited = false;
    std::optional<std::map<Key, double>> clipStartTimeDic;
    std::optional<std::map<Key, double>> clipEndTimeDic;
    // While set, the end of a loop clip lets the timeline run on.
    bool forbidLoop = false;

    eng::TimelinePlayer* Director() const { return director.Get(); }

    // Forward: the key's start at speed +1; backward: its end at speed -1. False, with nothing
    // changed, for an unregistered key or without a player.
    bool JumpClip(const Key& key, bool forward) {
        eng::TimelinePlayer* player = director.Get();
        if (player == nullptr || !clipStartTimeDic || !clipEndTimeDic)
            return false;
        auto start = clipStartTimeDic->find(key);
        auto end = clipEndTimeDic->find(key);
        if (start == clipStartTimeDic->end() || end == clipEndTimeDic->end())
            return false;
        player->speed = forward ? 1.0 : -1.0;
        player->SetTime(forward ? start->second : end->second);
        return true;
    }

    bool Forward() const {
        eng::TimelinePlayer* player = director.Get();
        return player != nullptr && player->speed > 0.0;
    }

protected:
    void OnWake() override { director = eng::Ref<eng::TimelinePlayer>(GetComponent()); }

    // Stores the times of a key seen for the first time; answers whether the key was already
    // in the start table and in the end table.
    std::pair<bool, bool> StoreClipTime(const Key& key, double start, double end) {
        if (!clipStartTimeDic)
            clipStartTimeDic.emplace();
        if (!clipEndTimeDic)
            clipEndTimeDic.emplace();
        const bool hadStart = !clipStartTimeDic->emplace(key, start).second;
        const bool hadEnd = !clipEndTimeDic->emplace(key, end).second;
        return {hadStart, hadEnd};
    }

    // Leaves out the main screen's tracks: muted, rebuilt and evaluated once.
    void PlayWithoutMainScreenTrack() {
        eng::TimelinePlayer* player = director.Get();
        if (player == nullptr || player->Asset() == nullptr)
            return;
        player->MuteTracks("主界面轨道");
        player->RebuildGraph();
        player->Evaluate();
    }

    void ClearTimes() {
        director = {};
        if (clipStartTimeDic)
            clipStartTimeDic->clear();
        if (clipEndTimeDic)
            clipEndTimeDic->clear();
    }

    // Waits the start delay (ended by the holder's destruction), then marks the holder ready and
    // runs the start action.
    eng::Task<> StartRoutine(std::function<void()> action) {
        eng::Ref<HubTimelineHolder> self(this);
        if (co_await eng::Delay(delay, DestroyToken()).SuppressCancellation() || !self)
            co_return;
        isInited = true;
        if (action)
            action();
    }

private:
    eng::TimelinePlayer* GetComponent() const {
        return GetObject().template GetComponent<eng::TimelinePlayer>();
    }
};

}  // namespace Marrowfen::Quillory
