#pragma once

namespace GameBase {

class BaseStage {
public:
    explicit BaseStage(int id) : Id(id) {}
    virtual ~BaseStage() = default;

    // Loads the stage's scene through the manager.
    virtual void Enter();
    virtual void StartLoadScene() {}
    // Sends EvtId_OnSceneLoadOver_0i with the id.
    virtual void OnLoadOver();
    virtual void OnUpdate(float /*delta*/) {}
    // Sends EvtId_OnSceneUnload_0i with the id, releases the asset manager's bundles and asks
    // the engine to drop assets nothing uses.
    virtual void Exit();

    int Id;
};

class LogoStage : public BaseStage {
public:
    LogoStage() : BaseStage(1) {}
};

class LoadingStage : public BaseStage {
public:
    LoadingStage() : BaseStage(2) {}
    void Enter() override;
    void OnLoadOver() override;
};

class LoginStage : public BaseStage {
public:
    LoginStage() : BaseStage(3) {}
    void OnLoadOver() override;
};

class MainCityStage : public BaseStage {
public:
    MainCityStage() : BaseStage(4) {}
    void OnLoadOver() override;
    void OnUpdate(float) override {}
};

class FightingStage : public BaseStage {
public:
    explicit FightingStage(int id) : BaseStage(id) {}
    void StartLoadScene() override {}
    void OnLoadOver() override;
    void OnUpdate(float) override {}
};

}  // namespace GameBase
