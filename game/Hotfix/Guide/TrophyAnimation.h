#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {
class Animator;
class GameObject;
namespace ui {
class Camera;
class Canvas;
class Image;
class RectBox;
}  // namespace ui
}  // namespace eng

// The hub's trophy fly-in: a match's pending trophies appear as images that spread in a circle,
// fly one after another into the hub's trophy display and are credited one by one on arrival.
class TrophyAnimation : public eng::Component {
public:
    // Settings (the last seven may come from game-config row 104).
    eng::Ref<eng::ui::RectBox> mTargetRT;
    eng::Ref<eng::ui::RectBox> mStartRT;
    eng::Ref<eng::ui::Image> ImgTrophy;
    float AnimStartDelay = 0.f;
    eng::Ref<eng::ui::Image> mMask;
    float spreadDuration = 0.5f;
    float flyDuration = 1.2f;
    float circleRadius = 300.f;
    float startDelay = 0.2f;
    float betweenDelay = 0.1f;
    float traphyStartSize = 100.f;
    float traphyEndSize = 20.f;
    // At most this many images fly, however many trophies are pending: a damaged record could
    // hold millions. Every pending trophy is still credited.
    int maxFlyImages = 30;

    // Run-time state.
    std::vector<eng::Ref<eng::GameObject>> trophyList;
    int mTrophyMaxNum = 0;
    int remainingCount = 0;
    glm::vec2 centerPos{0.f};
    eng::ui::Camera* uiCamera = nullptr;
    eng::ui::Canvas* parentCanvas = nullptr;
    eng::Ref<eng::Animator> mAnimator;
    float endAnimTime = 0.f;
    bool hasPlay = false;

    // A square of that many screen pixels, in canvas units.
    glm::vec2 CalculateScaledSize(float pixels) const;

    eng::Task<> StartTrophyAnimationAsync(int count);
    eng::Task<> FlySingleTrophyAsync(eng::Ref<eng::GameObject> image, glm::vec3 target,
                                     glm::vec2 endSize);
    // Not tied to the component: it reads only the profile.
    static eng::Task<> ShowTryUseInMainCityAsync();
    eng::Task<> StopAudioAsync();
    void PlayAudio();

    // How many images this run shows.
    int FlyCount() const;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    // The field whose absence stops the run, or null when all are set.
    const char* MissingField() const;
    // The enclosing canvas, its camera and the screen point of the spread's centre.
    void LocateSpreadCentre();

    eng::CancellationToken token_;
    bool started_ = false;
};
