/*
 * Lays out a row of cells, waits, then slides the whole strip left at a falling speed.
 * OnFirstFrame measures the strip and makes the cells, and StartLater calls StartScroll after the
 * delay. curSpeed is the switch between them: OnFrame does nothing while it is 0, both before the
 * start and after the stop.
 */
#include "Hotfix/UI/Base/InfiniteList.h"

#include "Hotfix/UI/Base/ListItem.h"
#include "engine/assets/object_tree.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/rect_box.h"

namespace Hotfix::UI {

void InfiniteList::OnFirstFrame() {
    // The defaults give a pitch of 100 + 10 = 110 and a screen of 9 * 110 = 990 units; the 18
    // cells made cover two such screens.
    unit = itemWidth + itemSpacing;
    oneScreenUnit = unit * static_cast<float>(visibleCount);
    eng::ui::RectBox* strip = content.Get();
    mStartPosX = strip != nullptr ? strip->AnchoredPosition().x : 0.f;
    contentVirtualPos = mStartPosX;
    CreateCells();
    StartLater().Forget();
}

void InfiniteList::CreateCells() {
    mListItem.clear();
    eng::ui::RectBox* strip = content.Get();
    eng::GameObject* original = itemTemplate.Get();
    if (strip == nullptr || original == nullptr) {
        eng::LogError("InfiniteList: content or itemTemplate is not set");
        return;
    }
    for (int i = 0; i < createItemCount; ++i) {
        eng::GameObject* cell = eng::Instantiate(*original, &strip->GetTransform());
        if (cell == nullptr)
            break;
        cell->SetActive(true);
        eng::ui::BoxOf(*cell).SetAnchoredPosition({unit * static_cast<float>(i), 0.f});
        // The entry is null when the template has no ListItem, so users of the list must check.
        mListItem.push_back(cell->GetComponent<ListItem>());
    }
}

eng::Task<> InfiniteList::StartLater() {
    eng::Ref<InfiniteList> self(this);
    // A true result means the wait was cancelled by the component's destruction.
    if (co_await eng::Delay(kStartDelay, DestroyToken()).SuppressCancellation())
        co_return;
    if (InfiniteList* reel = self.Get())
        reel->StartScroll();
}

void InfiniteList::StartScroll() {
    curSpeed = startSpeed;
}

void InfiniteList::OnFrame() {
    if (curSpeed <= 0.f)
        return;
    const float dt = static_cast<float>(eng::Engine::Current()->Clock().DeltaTime());
    curSlowndownTime += dt;
    // No slow-down time means the curve's end at once.
    const float progress = SlowndownTime > 0.f ? curSlowndownTime / SlowndownTime : 1.f;
    // With the default line from 1 to 0, 1.5 s of 3 s gives progress 0.5 and a speed of 300 * 0.5
    // = 150.
    curSpeed = startSpeed * SlowndownCurve.Evaluate(progress);
    if (curSpeed <= 0.f) {
        // A curve dipping below 0 stops the reel; it never runs it backwards.
        curSpeed = 0.f;
        return;
    }
    const float step = curSpeed * dt;
    totalVirtualPos += step;
    contentVirtualPos -= step;
    moveOffsetDelta += step;
    // A long frame may cover more than one screen; the strip must still stay in place.
    while (oneScreenUnit > 0.f && moveOffsetDelta >= oneScreenUnit) {
        // A moveOffsetDelta of 995 with a 990 screen puts the strip 990 back to the right and
        // carries the 5 over, so no travel is lost.
        moveOffsetDelta -= oneScreenUnit;
        contentVirtualPos += oneScreenUnit;
    }
    eng::ui::RectBox* strip = content.Get();
    if (strip == nullptr)
        return;
    // The last frame's tween may still be running; killing it first keeps two tweens from pulling
    // the strip to different places.
    if (move_.IsActive())
        move_.Kill();
    move_ = eng::TweenAnchoredPosition(*strip, {contentVirtualPos, 0.f}, dt);
}

}  // namespace Hotfix::UI
