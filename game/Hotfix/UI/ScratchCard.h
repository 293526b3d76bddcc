#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"
#include "engine/ui/events.h"

namespace eng::ui {
class Canvas;
class CpuTexture;
class Image;
class RawImage;
class RectBox;
}  // namespace eng::ui

namespace Hotfix::UI {

// A coating on a raw image that the player scratches off: each stamp of an elliptic brush
// clears pixels of the card's own copy of the coating. Released with enough of the effective
// region (a central rectangle, in texture fractions) cleared, the card completes: the coating
// fades out over unscaled time and onComplete runs.
class ScratchCard : public eng::Component,
                    public eng::ui::PointerDownHandler,
                    public eng::ui::PointerMoveHandler,
                    public eng::ui::PointerUpHandler {
public:
    // Settings (template fields). brushSize is in canvas units and replaced by game config 1001
    // at each reset; effectiveRect is (x, y, width, height).
    int brushSize = 100;
    float revealThreshold = 0.3f;
    float moveThresholdRatio = 0.3f;
    float revealFadeDuration = 0.5f;
    glm::vec4 effectiveRect{0.1f, 0.1f, 0.8f, 0.8f};
    eng::Ref<eng::ui::RawImage> scratchArea;  // the raw image on this object when unset
    eng::Ref<eng::ui::Image> brushPreview;
    eng::Color clearColor{1.f, 1.f, 1.f, 0.f};

    std::function<void()> onComplete;

    // Initialises the card again from the texture its raw image shows now.
    void ResetScratchCard();
    void SetCompleteCallback(std::function<void()> callback) { onComplete = std::move(callback); }
    // Whether the last reset found a readable coating with effective pixels, so that the card
    // can complete at all.
    bool CanComplete() const { return scratchTexture_ != nullptr && effectiveTotalPixels_ > 0; }

    void OnPointerDown(eng::ui::PointerEventData& e) override;
    void OnPointerMove(eng::ui::PointerEventData& e) override;
    void OnPointerUp(eng::ui::PointerEventData& e) override;
    void OnDestroyed() override;

    // The texture pixel under a screen point (false outside the card): u and v from the
    // rectangle's pivot, rounded half to even, clamped to the texture.
    bool ScreenToPixel(glm::vec2 screen, int& x, int& y) const;
    // The brush's radii in texture pixels (half to even, at least 1).
    void GetTextureBrushRadii(int& rx, int& ry) const;
    // One stamp centred on a pixel; answers whether a pixel changed (then Apply ran once).
    bool ScratchAt(int cx, int cy);
    // Completes the card when enough is cleared; answers whether it did now.
    bool CheckComplete();
    void CancelRevealAnimation();

    bool IsCompleted() const { return isCompleted_; }
    bool IsPressed() const { return isPressed_; }
    int EffectiveTotalPixels() const { return effectiveTotalPixels_; }
    int EffectiveRevealedPixels() const { return effectiveRevealedPixels_; }
    int RevealedPixelCount() const { return revealedCount_; }
    bool IsEffectivePixel(int x, int y) const;
    const std::shared_ptr<eng::ui::CpuTexture>& ScratchTexture() const { return scratchTexture_; }
    float CanvasScaleFactor() const { return canvasScaleFactor_; }
    float MoveThreshold() const { return moveThreshold_; }

private:
    void Initialize();
    void LogicAwake();
    void ShowPreview(glm::vec2 screen);
    void HidePreview();
    void ReleaseWorkingTexture();
    static eng::Task<> RevealAllAsync(eng::Ref<ScratchCard> self, eng::CancellationSource fade);

    std::shared_ptr<eng::ui::CpuTexture> scratchTexture_;
    std::vector<std::uint8_t> originalPixels_;
    int texWidth_ = 0;
    int texHeight_ = 0;
    int totalPixels_ = 0;
    int effectiveTotalPixels_ = 0;
    int effectiveRevealedPixels_ = 0;
    std::vector<std::uint8_t> isEffectivePixel_;
    // One flag per pixel: the cleared set, each pixel counted once.
    std::vector<std::uint8_t> revealed_;
    int revealedCount_ = 0;
    eng::Ref<eng::ui::RectBox> rt_;
    eng::Ref<eng::ui::Canvas> canvas_;
    bool isCompleted_ = false;
    bool isPressed_ = false;
    glm::vec2 lastPos_{0.f};
    float moveThreshold_ = 0.f;
    bool isLogicAwake_ = false;
    float canvasScaleFactor_ = 1.f;
    std::optional<eng::CancellationSource> revealCts_;
};

}  // namespace Hotfix::UI
