/*
 * Turns stage change requests into a switch of the current stage and passes the engine's scene
 * notices on to the stages. A request arrives as an event, is kept in Args and makes its stage
 * current; LoadScene later reads Args to choose between a direct load and the loading stage. A
 * load notice then goes to whichever of the two is in charge, and an unload notice lets the
 * previous stage exit. Init must come first, since it fills the stage table.
 */
#include "SDK/Stage/StageMgr.h"

#include "SDK/Event/Define.h"
#include "SDK/Event/EventCenter.h"
#include "SDK/Updater.h"
#include "engine/assets/assets.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace GameBase {

StageMgr::StageMgr() = default;
StageMgr::~StageMgr() = default;

void StageMgr::Init() {
    if (!inited_) {
        inited_ = true;
        Updater::Instance().RegisterUpdate(ENG_METHOD(this, &StageMgr::OnUpdate));
        EventCenter::Instance().AddListener<eng::AnyRef>(
            Define::EvtId_ChangeScene_0o, ENG_METHOD(this, &StageMgr::eh_changeScene));
    }
    // Each callback captures the count of its own Init. After a second Init the count is 2, so
    // callbacks holding 1 do nothing and a notice is not handled twice.
    const int generation = ++noticeGeneration_;
    eng::AssetSystem& assets = eng::Engine::Current()->Assets();
    assets.SubscribeSceneLoaded([this, generation](const std::string&) {
        if (generation == noticeGeneration_) {
            OnSceneLoaded();
        }
    });
    assets.SubscribeSceneUnloaded([this, generation](const std::vector<std::string>&) {
        if (generation == noticeGeneration_) {
            OnSceneUnloaded();
        }
    });
    stageDic.clear();
    stageDic.emplace(Define::SceneId_Logo, std::make_unique<LogoStage>());
    stageDic.emplace(Define::SceneId_Login, std::make_unique<LoginStage>());
    stageDic.emplace(Define::SceneId_MainCity, std::make_unique<MainCityStage>());
    stageDic.emplace(Define::SceneId_Fighting,
                     std::make_unique<FightingStage>(Define::SceneId_Fighting));
    stageDic.emplace(Define::SceneId_BreakCar,
                     std::make_unique<FightingStage>(Define::SceneId_BreakCar));
    loadingStage = std::make_unique<LoadingStage>();
    Args = StageArgs(-1, false);
}

void StageMgr::eh_changeScene(eng::AnyRef args) {
    const StageArgs* request = args.As<StageArgs>();
    if (request == nullptr) {
        return;
    }
    // Other ids are dropped here because changeStage looks the stage up with at(), which throws on
    // a missing key.
    switch (request->StageId) {
        case Define::SceneId_Logo:
        case Define::SceneId_Login:
        case Define::SceneId_MainCity:
        case Define::SceneId_Fighting:
        case Define::SceneId_BreakCar:
            changeStage(*request);
            break;
        default:
            break;
    }
}

void StageMgr::changeStage(const StageArgs& args) {
    if (CurStage != nullptr) {
        PrevStage = CurStage;
    }
    // Stored before Enter, so a LoadScene made during Enter reads this request and not the last
    // one.
    Args = args;
    CurStage = stageDic.at(args.StageId).get();
    CurStage->Enter();
}

void StageMgr::LoadScene() {
    if (Args.IsAsynchronous) {
        loadingStage->Enter();
        return;
    }
    LoadSceneByIndex(Args.StageId);
    if (CurStage != nullptr) {
        CurStage->StartLoadScene();
    }
}

void StageMgr::LoadSceneByIndex(int buildIndex) {
    if (scenes_ == nullptr) {
        eng::LogError("StageMgr: no scene loader set, cannot load scene " +
                      std::to_string(buildIndex));
        return;
    }
    scenes_->LoadScene(buildIndex);
}

void StageMgr::OnSceneLoaded() {
    if (Args.IsAsynchronous) {
        loadingStage->OnLoadOver();
        // With the flag down, the next load notice goes to CurStage.
        Args.IsAsynchronous = false;
    } else if (CurStage != nullptr) {
        CurStage->OnLoadOver();
    }
}

void StageMgr::OnSceneUnloaded() {
    if (PrevStage != nullptr) {
        BaseStage* leaving = PrevStage;
        // Cleared before Exit, so another unload notice, even one raised inside Exit, cannot make
        // the same stage exit twice.
        PrevStage = nullptr;
        leaving->Exit();
    }
}

void StageMgr::OnUpdate(float delta) {
    if (CurStage != nullptr) {
        CurStage->OnUpdate(delta);
    }
}

}  // namespace GameBase
