#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/platform/device.h"
#include "engine/tasks/routine.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

// The overlay that outlives every scene: loading screen, background, healthy-gaming notice,
// frame counter, and the camera that renders the screens' camera-mode canvases.
class UICommonMgr : public eng::Component {
public:
    // The last manager created.
    static inline UICommonMgr* Instance = nullptr;

    eng::Ref<eng::ui::Camera> UICamera;
    eng::Ref<eng::GameObject> UIBG;
    eng::Ref<eng::ui::Label> TextShowFPS;
    eng::Ref<eng::ui::Canvas> ScreenSpace_OverlayCanvas;
    eng::Ref<eng::GameObject> GlobalLoadingGO;
    eng::Ref<eng::GameObject> ProgRoot;
    eng::Ref<eng::ui::Label> TxtLoadingTip;
    eng::Ref<eng::ui::Image> ImgLoadingProg;
    eng::Ref<eng::GameObject> HealthyGameAdv;
    bool MShowFps = false;

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

    void StartLoading();
    void UpdateProg(float progress);
    void EndLoading();
    void ShowUIBG(bool show);
    void SetCameraVisible(bool visible);

    int FrameCountSoFar() const { return frameCount; }
    double AccumulatedTime() const { return mMoveCheckDeltaTime; }
    int NowFrameCount() const { return nowFrameCount_; }

    // How long the notice stays, in scaled seconds; negative: not at all.
    static double HealthyNoticeSeconds(eng::PlatformProfile platform);

private:
    eng::Routine HideHealthyNoticeAfter(double seconds);
    void ResetProgress();

    int frameCount = 0;
    double mMoveCheckDeltaTime = 0.0;
    int nowFrameCount_ = 0;
};

// Empty marker on the background canvas.
class UIBGCanvasMgr : public eng::Component {};

// Puts the background camera first in the current camera's stack, once.
class UIBGCamera : public eng::Component {
public:
    eng::Ref<eng::ui::Camera> bgCamera;

    void OnFrame() override;
    eng::ui::Camera* TheMainCamera() const { return theMainCamera.Get(); }

private:
    bool recorded_ = false;
    eng::Ref<eng::ui::Camera> theMainCamera;
};

// Development aid: moves a camera within the main camera's stack from on-screen controls.
class TestCameraOrder : public eng::Component {
public:
    eng::Ref<eng::ui::Camera> needChangeCamera;

    void OnFirstFrame() override;

    void OnInit();
    // One place later; nothing when already last or not in the stack.
    void OnAdd();
    // One place earlier; nothing when already first or not in the stack.
    void OnSub();

private:
    void Move(int by);
    eng::ui::CameraStack* stack_ = nullptr;
};
