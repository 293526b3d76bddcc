#include "engine/assets/assets.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/tasks/routine.h"

namespace eng {
namespace {

class AssetSystemHost : public Component {
public:
    AssetSystemHost() : system_(std::make_unique<AssetSystem>()) {}
    AssetSystem& System() { return *system_; }
    void OnDestroyed() override {
        if (auto* engine = Engine::Current(); engine != nullptr && hook_ != 0) {
            engine->RemovePhaseHook(hook_);
        }
        system_.reset();
    }
    void HookPresent(Engine& engine) {
        hook_ = engine.AddPhaseHook(FramePhase::Present, [this] {
            if (system_) {
                system_->RunAfterDestruction();
            }
        });
    }
    static Routine EndLoop(AssetSystemHost* host) {
        for (;;) {
            co_await routine::EndOfFrame();
            if (host->system_) {
                host->system_->RunEndOfFrame();
            }
        }
    }
    bool Alive() const { return system_ != nullptr; }

    static Routine Loop(AssetSystemHost* host) {
        for (;;) {
            co_await routine::NextFrame();
            if (host->system_) {
                host->system_->Update();
            }
        }
    }

private:
    std::unique_ptr<AssetSystem> system_;
    int hook_ = 0;
};

}  // namespace

AssetSystem& Assets() {
    auto* engine = Engine::Current();
    if (engine == nullptr) {
        throw std::logic_error("Assets() needs a running engine");
    }
    auto* host = engine->World().FindComponent<AssetSystemHost>(true);
    if (host == nullptr || !host->Alive()) {
        auto& object = engine->World().CreateObject("[AssetSystem]");
        MarkSurvivor(object);
        host = &object.AddComponent<AssetSystemHost>();
        auto& device = engine->Device();
        // No content folder: the editor-simulation play mode then reads the source tree's.
        host->System().SetFolders({device.ReadOnlyDataPath(),
                                   device.PersistentDataPath(),
                                   {},
                                   device.ApplicationDataPath()});
        if (const char* frames = std::getenv("FERROWICK_ASSET_LOAD_FRAMES")) {
            host->System().SetLoadFrames(std::atoi(frames));
        }
        host->System().Initialize();
        host->StartRoutine(AssetSystemHost::Loop(host));
        host->StartRoutine(AssetSystemHost::EndLoop(host));
        host->HookPresent(*engine);
    }
    return host->System();
}

Task<> AwaitOperation(std::shared_ptr<AsyncOperation> operation, CancellationToken token) {
    // The predicate is built apart from the co_await (a g++ 12 coroutine fault otherwise).
    std::weak_ptr<AsyncOperation> weak = operation;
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
