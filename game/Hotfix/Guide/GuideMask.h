#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/Guide/GuideStep.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_box.h"

namespace eng::ui {
class Button;
class Camera;
class Canvas;
class CpuTexture;
class Image;
class InputField;
class Label;
class RawImage;
}  // namespace eng::ui

namespace Marrowfen::Quillory {

// The guide overlay of one step: a screen-sized mask texture, one texel per screen pixel, dark
// but for a hole over the step's target, with an optional tip beside the hole. Using the target
// (its button's click, or an entered text) ends the step.
class GuideMask : public eng::Component,
                  public eng::ui::PointerDownHandler,
                  public eng::ui::PointerClickHandler {
public:
    eng::Ref<eng::GameObject> tipTextTemplate;  // inactive tip copied for each step
    eng::Color highlightColor{1.f, 1.f, 1.f, 0.f};
    eng::Color maskColor{0.f, 0.f, 0.f, 0.7f};
    bool debugMode = false;  // not used
    eng::Ref<eng::ui::RawImage> maskImage;
    std::shared_ptr<eng::ui::CpuTexture> maskTexture;
    eng::ui::Rect screenHighlightRect;
    eng::Ref<eng::GameObject> tipText;  // the tip made from the template
    eng::Ref<eng::ui::Image> fingerGuide;
    GuideStep currentStep;
    std::function<void()> onStepCompleted;
    eng::Ref<eng::ui::Canvas> maskCanvas;
    eng::Ref<eng::ui::Camera> uiCamera;
    bool isPointerOverHighlightArea = false;
    eng::Ref<eng::ui::InputField> mInputField;
    // One colour per screen pixel (RGBA8), copied into the texture at every refill.
    std::vector<std::uint8_t> fullScreenPixels;
    int screenWidth = 0;
    int screenHeight = 0;
    float timeDelta = 0.f;

    // Sets the overlay up for one step; onCompleted runs once when the step is used. Without a
    // step target the error is logged and the overlay shows nothing and catches nothing.
    void Initialize(const GuideStep& step, std::function<void()> onCompleted);
    // True when the point lies outside the hole (there the overlay takes the hit).
    bool IsRaycastLocationValid(glm::vec2 screenPoint, const eng::ui::Camera* camera) const;
    bool IsSetUp() const { return setUp_; }
    // Refill, hole from the target's current place, upload, tip placed again (what a frame of
    // the first two seconds starts).
    void Refresh();

    void OnPointerDown(eng::ui::PointerEventData& e) override;
    void OnPointerClick(eng::ui::PointerEventData& e) override;

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void MakeTexture(int width, int height);
    void ComputeHole();
    void PlaceTip();
    void ListenToTarget();
    void StopListening();
    void Complete();
    void DestroyDecorations();

    bool setUp_ = false;
    bool completed_ = false;
    eng::Ref<eng::ui::Button> targetButton_;
    eng::Ref<eng::ui::Label> tipLabel_;
};

}  // namespace Marrowfen::Quillory
