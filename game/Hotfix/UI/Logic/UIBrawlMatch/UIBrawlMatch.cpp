/*
 * Runs the brawl match-making screen from seating to mode switch. initializeView prepares the seat
 * lists and starts loading the seat template; onOpen has the match maker decide the whole seating
 * at once, and RandomSeatdownAsync then reveals it seat by seat. The two coroutines meet in
 * AddPlayerUIViewAsync, which waits until the template load has ended. They stop through the
 * destroy token and a checked self reference, and onUIDestroy releases the template.
 */
#include "Hotfix/UI/UIBrawlMatch/UIBrawlMatch.h"

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIAutoMatch/SeatPortrait.h"
#include "Hotfix/UI/Logic/UIBrawlMatch/UIBrawSeatItem.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/texture.h"

namespace Hotfix::UI {

namespace {

namespace Q = Marrowfen::Quillory;
using Q::GameDataMgr;

// For eight fighters the scaled pauses add up to between 0.5 + 8 x 0.2 + 1.0 = 3.1 and 0.5 + 8 x
// 0.5 + 1.0 = 5.5 seconds, with portrait rendering and template loading on top.
constexpr double kFirstSeatDelay = 0.5;
constexpr float kMinSeatPause = 0.2f;
constexpr float kMaxSeatPause = 0.5f;
constexpr double kSwitchDelay = 1.0;

}  // namespace

void UIBrawlMatch::initializeView() {
    BindWidgets();
    // Anchors are stored in the order of mNegoSeatPos, and seat n later uses entry n - 1, so that
    // order must follow the seat numbers.
    SeatAry.clear();
    for (eng::GameObject* anchor : mNegoSeatPos)
        SeatAry.push_back(&anchor->GetTransform());
    // Must run before onOpen, which draws the player's seat and the camps from the lists filled
    // here.
    mMatchMaker.Init();
    loadSeatItemAsync().Forget();
}

eng::Task<> UIBrawlMatch::loadSeatItemAsync() {
    eng::Ref<UIBrawlMatch> self(this);
    const eng::CancellationToken token = DestroyToken();
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    std::shared_ptr<eng::AssetHandle> handle;
    if (package != nullptr) {
        handle = package->LoadAssetAsync(kSeatItem);
        // Kept in a member before the wait, so that onUIDestroy can release a load still in
        // progress.
        seatItemLoad_ = handle;
        // Destroyed while loading: onUIDestroy has released the handle.
        if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self.Get())
            co_return;
    }
    mSeatItemHandle = handle;
    // Set after the handle, because waiting seats read mSeatItemHandle as soon as they see this
    // flag. It is also set when there is no package, otherwise they would wait until the screen is
    // destroyed.
    seatItemLoadEnded_ = true;
    // Without the template the seats are shown without widgets and match-making goes on.
    if (handle == nullptr || !handle->Succeeded())
        eng::LogError(fmt::format("[UIBrawlMatch] 座位模板加载失败：{}", kSeatItem));
}

void UIBrawlMatch::onOpen(eng::AnyRef userData) {
    auto& data = GameDataMgr::Instance();
    // The seat is drawn before the camps are shuffled, and both are needed for the lookup that
    // colours the panels.
    mMatchMaker.mLocalPlayerSeatId = mMatchMaker.GetRandomSeat();
    mMatchMaker.RandomCamp();
    const auto found = mMatchMaker.SeatCamp.find(mMatchMaker.mLocalPlayerSeatId);
    const auto camp = found == mMatchMaker.SeatCamp.end() ? Q::CombatCamp::None : found->second;
    mImgLightColor->SetColor(data.GetCampColor(camp));
    mImgDarkColor->SetColor(data.GetCampFGColor(camp));
    mMatchMaker.InitLevelWindow();
    // The roster is complete before the reveal starts, so the coroutine below only shows results
    // and decides nothing about the seating.
    mMatchMaker.RandomSeatdown();
    RandomSeatdownAsync().Forget();
    UIScreen::onOpen(std::move(userData));
}

eng::Task<> UIBrawlMatch::RandomSeatdownAsync() {
    eng::Ref<UIBrawlMatch> self(this);
    const eng::CancellationToken token = DestroyToken();
    if (co_await eng::Delay(kFirstSeatDelay, eng::DelayKind::Scaled, token).SuppressCancellation())
        co_return;
    // The loop runs over its own copy, so its entries stay valid across the waits whatever happens
    // to the match maker's list.
    const std::vector<AddPlayerData> seats = mMatchMaker.mAddInfoList;
    for (const AddPlayerData& seat : seats) {
        const float pause = Q::ProfileServices::RandomRange(kMinSeatPause, kMaxSeatPause);
        if (co_await eng::Delay(pause, eng::DelayKind::Scaled, token).SuppressCancellation())
            co_return;
        // False means the screen is going away, and the mode switch below must then not happen. A
        // missing template or anchor still returns true, so the sequence goes on.
        if (!co_await AddPlayerUIViewAsync(seat) || !self.Get())
            co_return;
    }
    if (co_await eng::Delay(kSwitchDelay, eng::DelayKind::Scaled, token).SuppressCancellation())
        co_return;
    // The mode is changed before the screen closes itself, and the analytics events are sent only
    // if the player's level row was found.
    if (Q::GamePlayManager* modes = Q::GameLogicSingleton::Instance().MGamePlayMgr())
        modes->ChangeGamePlayState(Q::GamePlayStateType::Brawl);
    if (const auto* row = mMatchMaker.mLocalRoleLevelConfig) {
        if (auto* analytics = Q::AnalyticsAgent::Instance) {
            analytics->LogStartGameEvent("吃鸡", std::to_string(row->RoleId));
            analytics->LogNewBrawlStart();
        }
    }
    if (UIBrawlMatch* screen = self.Get())
        CloseSelf(*screen);
}

// The entry is taken by value because the coroutine uses it after several waits.
eng::Task<bool> UIBrawlMatch::AddPlayerUIViewAsync(AddPlayerData entry) {
    eng::Ref<UIBrawlMatch> self(this);
    const eng::CancellationToken token = DestroyToken();
    std::shared_ptr<eng::ui::Texture> portrait;
    if (entry.MRole != nullptr) {
        auto rendered =
            co_await RenderSeatPortraitAsync(
                entry.MRole->Id,
                GameDataMgr::Instance().MRoomData().GetRoleNewSkinDic(entry.MSeatId), token)
                .SuppressCancellation();
        // An empty result means the rendering was cancelled; the reference check covers a screen
        // destroyed in the meantime.
        if (!rendered || !self.Get())
            co_return false;
        portrait = std::move(*rendered);
    }
    // The load's end, failed or not, ends the wait.
    while (!seatItemLoadEnded_) {
        if (co_await eng::NextFrame(token).SuppressCancellation() || !self.Get())
            co_return false;
    }
    // Seat ids start at 1 and the anchors at 0: seat 3 uses SeatAry[2]. A seat outside the list
    // gets no anchor and no widget.
    const int index = entry.MSeatId - 1;
    eng::Transform* anchor = index >= 0 && index < static_cast<int>(SeatAry.size())
                                 ? SeatAry[static_cast<std::size_t>(index)]
                                 : nullptr;
    if (mSeatItemHandle && mSeatItemHandle->Succeeded() && anchor != nullptr) {
        auto op = mSeatItemHandle->InstantiateAsync(anchor, true);
        if (co_await eng::AwaitOperation(op, token).SuppressCancellation() || !self.Get())
            co_return false;
        eng::GameObject* instance = op->Result();
        if (auto* seat = instance != nullptr ? instance->GetComponent<UIBrawSeatItem>() : nullptr)
            seat->SetData(static_cast<int>(entry.MCamp), entry.MName, entry.MIsLocalPlayer,
                          std::move(portrait));
    }
    // Otherwise the portrait is dropped here, with the last share.
    co_return true;
}

void UIBrawlMatch::removeEvents() {
    Listeners().RemoveAllListener();
}

void UIBrawlMatch::onUIDestroy() {
    Listeners().RemoveAllListener();
    // Releases through seatItemLoad_, which is set as soon as loading begins, while
    // mSeatItemHandle stays empty until the load has ended.
    if (seatItemLoad_)
        seatItemLoad_->Release();
    seatItemLoad_.reset();
    mSeatItemHandle.reset();
}

}  // namespace Hotfix::UI
