#pragma once

#include <vector>

#include "engine/anim/curve.h"
#include "engine/anim/tween.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace eng {
class GameObject;
}

namespace eng::ui {
class RectBox;
}

namespace Hotfix::UI {

class ListItem;

// A decorative reel of cells: three seconds after it starts it runs at `startSpeed` and slows
// along `SlowndownCurve` over `SlowndownTime` seconds, jumping back one screen of cells whenever
// it has travelled one, so a fixed strip looks endless. It stops for good when the curve reaches 0.
class InfiniteList : public eng::Component {
public:
    eng::Ref<eng::ui::RectBox> content;
    eng::Ref<eng::GameObject> itemTemplate;
    float itemWidth = 100.f;
    float itemSpacing = 10.f;
    int createItemCount = 18;
    int visibleCount = 9;
    float startSpeed = 300.f;  // units per second
    eng::AnimationCurve SlowndownCurve = eng::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
    float SlowndownTime = 3.f;  // seconds

    // Run-time state.
    float unit = 0.f;
    float oneScreenUnit = 0.f;
    float mStartPosX = 0.f;
    float contentVirtualPos = 0.f;
    float totalVirtualPos = 0.f;
    float moveOffsetDelta = 0.f;
    float curSpeed = 0.f;
    float curSlowndownTime = 0.f;
    std::vector<ListItem*> mListItem;

    // How long after starting the reel begins to move.
    static constexpr double kStartDelay = 3.0;

    void StartScroll();

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void CreateCells();
    eng::Task<> StartLater();

    eng::Tween move_;
};

}  // namespace Hotfix::UI
