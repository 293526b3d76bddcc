#pragma once

#include <vector>

#include "engine/anim/curve.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/tasks/task.h"

namespace cfg::Ferrowick {
class Item;
}

namespace eng {
class Animator;
class GameObject;
class Transform;
}  // namespace eng

namespace eng::ui {
class RectBox;
}

namespace Hotfix::UI {

class ListItem;

// The gacha reel: picks the prize by weight from the pool when its object is made, fills a strip
// of recycled cells starting at the prize, spins the strip under a pointer with a speed curve,
// stops with the prize under the pointer and hands it to the gain screen a second later.
class InfiniteListToTarget : public eng::Component {
public:
    eng::Ref<eng::ui::RectBox> content;
    eng::Ref<eng::GameObject> itemTemplate;
    float mItemWidth = 220.f;
    float mItemSpacing = 100.f;
    float mItemOffsetX = 180.f;
    eng::AnimationCurve speedCurve;
    eng::Ref<eng::Animator> mPointerAnim;
    float mMaxSpeed = 300.f;
    float mDelay = 0.f;
    int mCircle = 0;
    int totalData = 36;
    // The slowest step speed, so a curve that falls to 0 cannot stall the spin.
    float mMinSpeed = 30.f;
    eng::Ref<eng::GameObject> PointerTr;  // carried, not used
    float mStartRushOffset = 0.f;         // carried, not used
    float mPointerMaxAngle = 60.f;        // carried, not used

    // Run-time state.
    std::vector<const cfg::Ferrowick::Item*> mGachaItems;
    std::vector<int> mGachaRowIds;  // the pool row id of each entry of mGachaItems
    int mRewardId = -1;
    int mRewardIndex = -1;  // the prize's position in mGachaItems
    int mNewtIdIndex = 0;
    float mItemUnit = 0.f;
    float mOneScreenUnit = 0.f;
    float mHalfScreenUnit = 0.f;
    float mOneAndHalfScreenUnit = 0.f;
    int mVisibleCount = 0;
    int mCreateItemCount = 0;
    std::vector<ListItem*> mListItem;
    float mStartPosX = 0.f;
    float mTotalMoveUnit = 0.f;
    float mCurMoveUnit = 0.f;
    bool mIsMoving = false;
    float mRushOffsetX = 0.f;
    int endDataIndex = 0;
    float mOffsetX = 0.f;
    bool mIsFirst = true;
    bool mIsFirstRush = true;
    int mPointerIdleHash = 0;
    int mPointerRushStartHash = 0;
    int mPointerRushContinueHash = 0;
    // The speed and step of the last moving frame.
    float mCurSpeed = 0.f;
    float mLastStep = 0.f;

    void StartScroll();
    void GetItem();

protected:
    void OnWake() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    eng::Task<> PrepareAsync();
    eng::Task<> CallAfter(double seconds, void (InfiniteListToTarget::*step)());
    void ReadTuning();
    void CreateCells();
    void Paint(ListItem* cell, int label);
    void KickPointer(float speed);
    void Recycle();
    void MoveStrip(float dx);
    // The end of a draw that has nothing to hand out: back to the shop where it began.
    void EndWithoutPrize();
};

}  // namespace Hotfix::UI
