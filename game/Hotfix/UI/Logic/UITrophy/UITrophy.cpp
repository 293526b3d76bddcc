/*
 * Runs the trophy road: builds a strip of tier segments, scrolls it to the wanted tier and opens
 * the next screen on closing. onOpen sorts its parameter into one of two records, then
 * updateTorphySegList rebuilds the strip over several frames and hands over to HandlePositioning,
 * which a claim also starts through UpdataIdxTransform. ScrollToTrophyItem keeps the x it reached
 * in mValueX; the arrows appear when the strip is dragged far from it and lead back there. The
 * coroutines test a reference to the screen after their waits, since it can be destroyed
 * meanwhile.
 */
#include "Hotfix/UI/UITrophy/UITrophy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UITrophy/OpenTrophyParams.h"
#include "Hotfix/UI/Logic/UITrophy/SkinTipLinkParams.h"
#include "Hotfix/UI/Logic/UITrophy/TrophySegItem.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/anim/tween.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::UIGuideId;
namespace Ev = Marrowfen::Quillory::UIEventDefine;
using Self = UITrophy;
constexpr const char* kSegTemplate = "TrophySegItem";
constexpr int kTrophyItemId = 3;
constexpr int kPositionAttempts = 5;
constexpr float kArrowTweenSeconds = 0.3f;

// Gives null while the data manager or its tables are absent; callers treat that as a table of no
// rows.
const std::vector<const cfg::Ferrowick::Trophy*>* TrophyRows() {
    if (!GameDataMgr::isInstanceAlive())
        return nullptr;
    const auto* tables = GameDataMgr::Instance().ConfigTables.get();
    return tables != nullptr ? &tables->TbTrophy().DataList() : nullptr;
}

// Called on scroll changes, so it touches the object only when its visibility really differs.
void SetShown(eng::ui::Button* button, bool shown) {
    if (button != nullptr && button->GetObject().ActiveSelf() != shown)
        button->GetObject().SetActive(shown);
}
}  // namespace

void Self::initializeView() {
    BindWidgets();
    UIScreenButtonExtension::Add(*mBtnReturn, ENG_METHOD(this, &Self::onBtnReturnClicked));
    UIScreenButtonExtension::Add(*mBtnScrollLeft, ENG_METHOD(this, &Self::onBtnScrollClicked));
    UIScreenButtonExtension::Add(*mBtnScrollRight, ENG_METHOD(this, &Self::onBtnScrollClicked));
    mNegoScrollView->OnValueChanged().Add(ENG_METHOD(this, &Self::OnScrollValueChanged));
    CheckGuideAsync().Forget();
}

void Self::onUIDestroy() {
    // The return button stands for the whole view: if it was never bound, the other widgets are
    // not touched either.
    if (mBtnReturn != nullptr) {
        UIScreenButtonExtension::Remove(*mBtnReturn, ENG_METHOD(this, &Self::onBtnReturnClicked));
        UIScreenButtonExtension::Remove(*mBtnScrollLeft,
                                        ENG_METHOD(this, &Self::onBtnScrollClicked));
        UIScreenButtonExtension::Remove(*mBtnScrollRight,
                                        ENG_METHOD(this, &Self::onBtnScrollClicked));
        mNegoScrollView->OnValueChanged().Remove(ENG_METHOD(this, &Self::OnScrollValueChanged));
    }
    _trophyItems.clear();
    // The segments die with the screen's tree; the template goes with them.
    if (segTemplate_) {
        segTemplate_->Release();
        segTemplate_.reset();
    }
}

// Can only raise the state to Finished. With guides still open it changes nothing, and claims wait
// until updateTorphySegList sets Guiding.
eng::Task<> Self::CheckGuideAsync() {
    eng::Ref<Self> self(this);
    if (co_await eng::NextFrame(DestroyToken()).SuppressCancellation())
        co_return;
    Self* screen = self.Get();
    if (screen == nullptr || screen->IsPendingDestroy())
        co_return;
    auto* guide = screen->GetObject().GetComponent<Marrowfen::Quillory::GuideManager>();
    if (guide != nullptr && guide->IsAllGuideFinished())
        screen->mGuideState = UIGuideState::Finished;
}

void Self::onOpen(eng::AnyRef userData) {
    KpTinyGameGUI::Runtime::UIScreen::onOpen(userData);
    OpenScreen("UIMoneyBar");
    mNegoList->SetActive(true);
    mContentRT = mNegoContent;
    // Both records are cleared first so that exactly one is set after this chain, whatever an
    // earlier opening left. A missing or foreign parameter becomes a default OpenTrophyParams,
    // whose item id 0 leads to the unclaimed search.
    mLinkParams.reset();
    mOpenTrophyParams.reset();
    if (const auto* link = userData.As<SkinTipLinkParams>())
        mLinkParams = std::make_shared<SkinTipLinkParams>(*link);
    else if (const auto* open = userData.As<OpenTrophyParams>())
        mOpenTrophyParams = std::make_shared<OpenTrophyParams>(*open);
    else
        mOpenTrophyParams = std::make_shared<OpenTrophyParams>();
    // The flag is only raised here and is lowered when the guide step is reached, so a build that
    // stops early keeps it for the next one.
    if (GameDataMgr::Instance().NeedGuide(UIGuideId::GuideTrophy))
        mNeedGuide = true;
    updateTorphySegList().Forget();
}

eng::Task<> Self::updateTorphySegList() {
    eng::Ref<Self> self(this);
    eng::CancellationToken token = DestroyToken();
    // The list holds plain pointers to the segments destroyed just below, so it is emptied before
    // them.
    _trophyItems.clear();
    eng::Transform& content = mContentRT->GetObject().GetTransform();
    // Walks a copy of the child list, so destroying objects cannot disturb the iteration.
    for (eng::Transform* child : std::vector<eng::Transform*>(content.Children()))
        eng::Destroy(child->GetObject());
    mContentRT->SetAnchoredPosition({0.f, 0.f});
    if (co_await eng::NextFrame(token).SuppressCancellation() || !self)
        co_return;

    auto& data = GameDataMgr::Instance();
    const int owned = data.GetItemNum(kTrophyItemId);
    mTextCurTrophyNum->SetText(fmt::format("{}", owned));

    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    if (package == nullptr)
        co_return;
    if (!segTemplate_)
        segTemplate_ = package->LoadAssetAsync(kSegTemplate);
    // The local pointer keeps the handle object alive through the wait even if onUIDestroy resets
    // the member in the meantime.
    std::shared_ptr<eng::AssetHandle> handle = segTemplate_;
    if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self)
        co_return;
    // A failed load has logged the loader's error.
    if (!handle->Succeeded())
        co_return;
    // Stays hidden unless a segment below turns out to hold the current count.
    mNegoCurTrophyNum->SetActive(false);

    const auto* rows = TrophyRows();
    const std::size_t n = rows != nullptr ? rows->size() : 0;
    // Row 0 gets no segment and serves only as the lower bound for the marker. Table row r is
    // therefore found at _trophyItems[r - 1], an offset the positioning code relies on.
    for (std::size_t i = 1; i < n; ++i) {
        eng::GameObject* instance = handle->Instantiate(&content);
        TrophySegItem* seg =
            instance != nullptr ? instance->GetComponent<TrophySegItem>() : nullptr;
        if (seg == nullptr)
            co_return;
        const auto* row = (*rows)[i];
        seg->SetData(this, row, i + 1 < n ? (*rows)[i + 1] : nullptr, owned, [self] {
            if (Self* s = self.Get())
                s->UpdataIdxTransform();
        });
        _trophyItems.push_back(seg);
        // Both comparisons are strict: with thresholds 100 and 200, owning 150 puts the marker on
        // the segment for 200, while owning exactly 200 matches no segment and leaves it hidden.
        if ((*rows)[i - 1]->TrophyNum < owned && owned < row->TrophyNum) {
            mNegoCurTrophyNum->SetActive(true);
            seg->SetFlagEnd(*mNegoCurTrophyNum);
        }
    }

    if (mNeedGuide && _trophyItems.size() >= 2) {
        mNeedGuide = false;
        auto* guide = GetObject().GetComponent<Marrowfen::Quillory::GuideManager>();
        if (guide != nullptr) {
            // The first step must point at a button of this build, since those of earlier builds
            // are destroyed. The target is written before StartGuide goes out, and Guiding then
            // lets the segments accept claims.
            auto& configs = guide->mGuideConfigDatas;
            eng::ui::Button* first = _trophyItems.front()->ClickBtn.Get();
            if (!configs.empty() && !configs.front().mGuideSteps.empty() && first != nullptr)
                configs.front().mGuideSteps.front().targetRect =
                    eng::Ref<eng::ui::RectBox>(first->GetObject().GetComponent<eng::ui::RectBox>());
            Ev::StartGuide::SendEventMessage(UIGuideId::GuideTrophy);
            mGuideState = UIGuideState::Guiding;
        }
    }

    co_await HandlePositioning();
    if (!self || IsPendingDestroy())
        co_return;
    // Comes after the build, when the segments' buttons exist.
    Marrowfen::Quillory::GameAudioMgr::BindBtnClickAudio();
}

void Self::UpdataIdxTransform() {
    HandlePositioning().Forget();
}

// Picks a target from the open parameter and scrolls to segment target - 1. For a link or an item
// id the target is a table row, so row 5 scrolls to its own segment 4. The unclaimed search
// returns a segment index instead, so 5 also scrolls to segment 4, the one before the tier found,
// which keeps it in view as the strip's left neighbour.
eng::Task<> Self::HandlePositioning() {
    eng::Ref<Self> self(this);
    eng::CancellationToken token = DestroyToken();
    if (co_await eng::NextFrame(token).SuppressCancellation() || !self)
        co_return;
    const auto* rows = TrophyRows();
    const std::size_t n = rows != nullptr ? rows->size() : 0;
    int target = -1;
    bool centre = false;
    if (mLinkParams) {
        for (std::size_t r = 1; r < n; ++r)
            if ((*rows)[r]->Id == mLinkParams->LinkConfigId) {
                target = static_cast<int>(r);
                break;
            }
    } else if (mOpenTrophyParams && mOpenTrophyParams->PositioningItemId != 0) {
        centre = true;
        for (std::size_t r = 1; r < n; ++r)
            if ((*rows)[r]->ItemId == mOpenTrophyParams->PositioningItemId) {
                target = static_cast<int>(r);
                break;
            }
    } else if (mOpenTrophyParams) {
        target = FindFirstUnclaimedTrophyIndex();
    }
    // Without centring, targets up to 3 leave the strip where it is, which after a rebuild is its
    // start at x 0. A centred target is scrolled to however early it comes.
    if (target == -1 || (target <= 3 && !centre))
        co_return;
    // Right after a build the layout may still have no width, and ScrollToTrophyItem then returns
    // false. Each further try waits for the end of a frame, and after five the strip is left as it
    // is.
    for (int attempt = 0; attempt < kPositionAttempts; ++attempt) {
        Self* screen = self.Get();
        if (screen == nullptr || screen->IsPendingDestroy())
            co_return;
        if (screen->ScrollToTrophyItem(target - 1, centre))
            co_return;
        if (co_await eng::EndOfFrame(token).SuppressCancellation())
            co_return;
    }
}

// The search starts at segment 1. When all from there on are claimed it gives the last index, 9
// for ten segments, and -1 when there are no segments.
int Self::FindFirstUnclaimedTrophyIndex() const {
    const int count = static_cast<int>(_trophyItems.size());
    if (count == 0)
        return -1;
    auto& data = GameDataMgr::Instance();
    for (int k = 1; k < count; ++k)
        if (!data.IsTrophyFetched(_trophyItems[k]->TrophyId()))
            return k;
    return count - 1;
}

// Falls back to the scroll view's own rectangle while the viewport has no width; 0 tells the
// caller that there is nothing to measure yet.
float Self::ViewportWidth() const {
    float v = mNegoViewport != nullptr ? mNegoViewport->LocalRect().width : 0.f;
    if (v <= 0.f && mNegoScrollView != nullptr)
        if (auto* own = mNegoScrollView->GetObject().GetComponent<eng::ui::RectBox>())
            v = own->LocalRect().width;
    return v;
}

float Self::ContentWidth() const {
    return mContentRT != nullptr ? mContentRT->LocalRect().width : 0.f;
}

float Self::ClampContentAnchorX(float anchorX) const {
    const float v = ViewportWidth();
    const float w = ContentWidth();
    // Content no wider than the viewport has no scroll range, and std::clamp must not get a lower
    // bound above its upper one. Otherwise, with a viewport of 1000 and content of 3000, the
    // anchor stays within -2000 to 0, so -2500 becomes -2000.
    if (v >= w)
        return anchorX;
    return std::clamp(anchorX, v - w, 0.f);
}

bool Self::ScrollToTrophyItem(int position, bool centerInViewport) {
    if (position < 0 || position >= static_cast<int>(_trophyItems.size()) || mContentRT == nullptr)
        return false;
    // New segments have no reliable position until the layout has run, so it is forced before
    // anything is measured.
    eng::ui::Canvas::ForceUpdateAll();
    eng::ui::RebuildLayoutNow(mContentRT->GetObject());
    TrophySegItem* seg = _trophyItems[position];
    eng::ui::RectBox* segBox = seg->GetObject().GetComponent<eng::ui::RectBox>();
    eng::ui::RectBox* reference = segBox;
    if (centerInViewport)
        if (eng::ui::Button* button = seg->ClickBtn.Get())
            reference = button->GetObject().GetComponent<eng::ui::RectBox>();
    const float v = ViewportWidth();
    const float w = ContentWidth();
    if (v <= 0.f || w <= 0.f || reference == nullptr)
        return false;
    mNegoScrollView->SetVelocity({0.f, 0.f});
    mNegoScrollView->StopMovement();
    const glm::vec2 pos = mContentRT->AnchoredPosition();
    float x = 0.f;
    if (centerInViewport) {
        // c is how far the button's centre lies from the viewport's origin, and moving the strip
        // by -c brings it there: at x -400 with c 250 the strip goes to -650, before clamping.
        const float c = reference->BoundsIn(mNegoViewport->GetObject().GetTransform()).Center().x;
        x = ClampContentAnchorX(pos.x - c);
    } else {
        // A segment at local x 1800 asks for an anchor of -1800, which moves the strip left by the
        // segment's own offset.
        x = ClampContentAnchorX(-seg->GetObject().GetTransform().LocalPosition().x);
    }
    // The scroll view is switched off while the strip is placed by hand and stopped again
    // afterwards, so leftover movement does not carry it off the spot.
    mNegoScrollView->SetEnabled(false);
    mContentRT->SetAnchoredPosition({x, pos.y});
    mNegoScrollView->SetEnabled(true);
    mNegoScrollView->StopMovement();
    // Remembered as the home position that the arrows measure from and return to.
    mValueX = x;
    return true;
}

void Self::OnScrollValueChanged(glm::vec2) {
    if (mContentRT == nullptr)
        return;
    const float d = mContentRT->AnchoredPosition().x - mValueX;
    // Canvas units against half the screen in pixels: equal at the main city's scale of 1.
    const float half = static_cast<float>(eng::ui::ScreenSize().x) * 0.5f;
    // On a screen 1080 wide the limit is 540. With home at -2000 and the strip at -1200, d is 800:
    // the strip was dragged right, home lies to the right, and the right arrow shows.
    if (std::abs(d) < half) {
        SetShown(mBtnScrollLeft, false);
        SetShown(mBtnScrollRight, false);
    } else if (d > 0.f) {
        SetShown(mBtnScrollRight, true);
        SetShown(mBtnScrollLeft, false);
    } else if (d < 0.f) {
        SetShown(mBtnScrollLeft, true);
        SetShown(mBtnScrollRight, false);
    }
}

// Serves both arrows, because the goal is mValueX from either side. mIsAutoScroll drops further
// clicks until the tween completes.
void Self::onBtnScrollClicked() {
    if (mIsAutoScroll || mContentRT == nullptr)
        return;
    mIsAutoScroll = true;
    // A strip still gliding from a fling would glide on past the tween's end.
    if (mNegoScrollView != nullptr)
        mNegoScrollView->StopMovement();
    eng::Ref<Self> self(this);
    eng::TweenAnchoredPositionX(*mContentRT, mValueX, kArrowTweenSeconds).OnComplete([self] {
        if (Self* s = self.Get())
            s->mIsAutoScroll = false;
    });
}

void Self::onBtnReturnClicked() {
    mOpenTrophyParams.reset();
    CloseSelf(*this);
}

void Self::onClose(bool isShutdown, eng::AnyRef userData) {
    KpTinyGameGUI::Runtime::UIScreen::onClose(isShutdown, userData);
    CloseScreen("UIMoneyBar");
    // mLinkParams changes its meaning here: the link the screen was opened with is replaced by the
    // closing one or dropped, so an opening link does not choose the next screen.
    if (const auto* link = userData.As<SkinTipLinkParams>())
        mLinkParams = std::make_shared<SkinTipLinkParams>(*link);
    else
        mLinkParams.reset();
    // A link without a screen type still lands on the hub: an open without a type is refused.
    if (mLinkParams && mLinkParams->BackUIType != nullptr)
        Ev::OpenUI::SendEventMessage(mLinkParams->BackUIType, mLinkParams->BackUIParams);
    else
        OpenScreen("UIMainCityMain");
    _trophyItems.clear();
    // Sent on each close, whether or not the guide was started.
    Ev::FinishGuide::SendEventMessage(UIGuideId::GuideTrophy);
}

}  // namespace Hotfix::UI
