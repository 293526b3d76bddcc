/*
 * Drives the match-making screen: it has the match maker seat the player and the bots, shows the
 * seats one after another, then switches to combat and closes itself. The seat template loads in
 * the background from the start, and adding a seat waits until that load has ended. The coroutines
 * take a reference to the screen and its destroy token and check for destruction after their
 * waits, because the screen can go away while they are suspended. Destruction releases the
 * template handle and clears the trial role.
 */
#include "Hotfix/UI/UIAutoMatch/UIAutoMatch.h"

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIAutoMatch/SeatPortrait.h"
#include "Hotfix/UI/Logic/UIAutoMatch/UISeatItem.h"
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

constexpr double kFirstSeatDelay = 1.5;
constexpr double kBotChoiceDelay = 0.3;
constexpr float kMinSeatPause = 0.3f;
constexpr float kMaxSeatPause = 0.6f;
constexpr double kSwitchDelay = 0.5;

}  // namespace

void UIAutoMatch::initializeView() {
    BindWidgets();
    mSeatRootList.clear();
    // The order of mImg fixes the seat order: the anchor at index 0 is seat 1.
    for (eng::GameObject* anchor : mImg)
        mSeatRootList.push_back(&anchor->GetTransform());
    // The camps must be drawn before the sprites are loaded, since the sprite names are built from
    // them.
    mMatchMaker.RandomCampPair();
    LoadSideSprites();
    loadSeatItemAsync().Forget();
}

void UIAutoMatch::LoadSideSprites() {
    using Q::Utils;
    const int camp1 = static_cast<int>(mMatchMaker.mCamp1);
    const int camp2 = static_cast<int>(mMatchMaker.mCamp2);
    // Camp numbers are padded to two digits: camp 3 loads Spr_Match_BG03.
    Utils::LoadSpriteAsync(mNegoBarCamp01, fmt::format("Spr_Match_BG{:02}", camp1), true).Forget();
    Utils::LoadSpriteAsync(mImgTop01, fmt::format("Spr_Match_Border{:02}", camp1), true).Forget();
    Utils::LoadSpriteAsync(mImgBottom01, fmt::format("Spr_Match_Border{:02}", camp1), true)
        .Forget();
    Utils::LoadSpriteAsync(mNegoBarCamp02, fmt::format("Spr_Match_BG{:02}", camp2), true).Forget();
    Utils::LoadSpriteAsync(mImgTop02, fmt::format("Spr_Match_Border{:02}", camp2), true).Forget();
    Utils::LoadSpriteAsync(mImgBottom02, fmt::format("Spr_Match_Border{:02}", camp2), true)
        .Forget();
}

eng::Task<> UIAutoMatch::loadSeatItemAsync() {
    eng::Ref<UIAutoMatch> self(this);
    const eng::CancellationToken token = DestroyToken();
    eng::Package* package = eng::Engine::Current()->Assets().DefaultPackage();
    std::shared_ptr<eng::AssetHandle> handle;
    if (package != nullptr) {
        handle = package->LoadAssetAsync(kSeatItem);
        // Stored before the wait, so that onUIDestroy can release a load still in progress.
        seatItemLoad_ = handle;
        // Destroyed while loading: onUIDestroy has released the handle.
        if (co_await eng::AwaitOperation(handle, token).SuppressCancellation() || !self.Get())
            co_return;
    }
    mSeatItemHandle = handle;
    // Set after success, failure or a missing package alike; otherwise _addPlayer would keep
    // waiting until the screen is destroyed.
    seatItemLoadEnded_ = true;
    // Without the template the seats are shown without widgets and match-making goes on.
    if (handle == nullptr || !handle->Succeeded())
        eng::LogError(fmt::format("[UIAutoMatch] 座位模板加载失败：{}", kSeatItem));
}

void UIAutoMatch::onOpen(eng::AnyRef userData) {
    // The level window has to be in place before any bot is drawn, which happens later in the
    // coroutine started next.
    mMatchMaker.InitLevelWindow();
    delayAddPlayersAsync().Forget();
    UIScreen::onOpen(std::move(userData));
}

eng::Task<> UIAutoMatch::delayAddPlayersAsync() {
    eng::Ref<UIAutoMatch> self(this);
    const eng::CancellationToken token = DestroyToken();
    if (co_await eng::Delay(kFirstSeatDelay, eng::DelayKind::Scaled, token).SuppressCancellation())
        co_return;
    // The pools come first, since the player's seat is drawn from them.
    mMatchMaker.ResetPools();
    const AddOtherPlayerData player = mMatchMaker._initMainPlayer();
    if (!co_await _addPlayer(player.index, player.role, player.name, true) || !self.Get())
        co_return;
    if (co_await eng::Delay(kBotChoiceDelay, eng::DelayKind::Scaled, token).SuppressCancellation())
        co_return;
    // Runs after the player is seated, because the free seats and the enemy side depend on the
    // player's seat.
    mMatchMaker._initOtherPlayer();
    _initOtherPlayerImpl().Forget();
    Q::GameAudioMgr::BindBtnClickAudio();
}

eng::Task<> UIAutoMatch::_initOtherPlayerImpl() {
    eng::Ref<UIAutoMatch> self(this);
    const eng::CancellationToken token = DestroyToken();
    if (co_await eng::NextFrame(token).SuppressCancellation())
        co_return;
    // The loop suspends between seats, so it walks its own copy rather than a member that could
    // change or go with the screen.
    const std::vector<AddOtherPlayerData> bots = mMatchMaker.otherAddInfoList;
    for (const AddOtherPlayerData& bot : bots) {
        if (!co_await _addPlayer(bot.index, bot.role, bot.name, false) || !self.Get())
            co_return;
        const float pause = Q::ProfileServices::RandomRange(kMinSeatPause, kMaxSeatPause);
        if (co_await eng::Delay(pause, eng::DelayKind::Scaled, token).SuppressCancellation())
            co_return;
    }
    if (co_await eng::Delay(kSwitchDelay, eng::DelayKind::Scaled, token).SuppressCancellation())
        co_return;
    // Without a mode manager the state change is left out and the screen still closes.
    if (Q::GamePlayManager* modes = Q::GameLogicSingleton::Instance().MGamePlayMgr())
        modes->ChangeGamePlayState(Q::GamePlayStateType::Combat);
    auto& data = GameDataMgr::Instance();
    const int selected = data.MAccountData ? data.MAccountData->SelectedRoleLevelId : 0;
    if (const auto* row = data.GetRoleLevelConfig(selected)) {
        if (auto* analytics = Q::AnalyticsAgent::Instance) {
            analytics->LogStartGameEvent("队对喷", std::to_string(row->RoleId));
            analytics->LogNewSplashStart();
        }
    }
    // Looked up again after the calls above, so a screen that is already gone is not closed.
    if (UIAutoMatch* screen = self.Get())
        CloseSelf(*screen);
}

// Creates the seat widget, renders the portrait and hands the data to the widget. It returns false
// once the screen is gone or the wait is cancelled, which tells the callers to stop. A missing
// template, anchor or role only leaves that part out, and seating goes on.
eng::Task<bool> UIAutoMatch::_addPlayer(int index, const cfg::Ferrowick::Role* role,
                                        std::string name, bool own) {
    eng::Ref<UIAutoMatch> self(this);
    const eng::CancellationToken token = DestroyToken();
    // The load's end, failed or not, ends the wait.
    while (!seatItemLoadEnded_) {
        if (co_await eng::NextFrame(token).SuppressCancellation() || !self.Get())
            co_return false;
    }
    eng::Transform* anchor = index >= 0 && index < static_cast<int>(mSeatRootList.size())
                                 ? mSeatRootList[static_cast<std::size_t>(index)]
                                 : nullptr;
    eng::Ref<UISeatItem> item;
    if (mSeatItemHandle && mSeatItemHandle->Succeeded() && anchor != nullptr) {
        auto op = mSeatItemHandle->InstantiateAsync(anchor, true);
        if (co_await eng::AwaitOperation(op, token).SuppressCancellation() || !self.Get())
            co_return false;
        if (eng::GameObject* instance = op->Result())
            item = eng::Ref<UISeatItem>(instance->GetComponent<UISeatItem>());
    }
    std::shared_ptr<eng::ui::Texture> portrait;
    if (role != nullptr) {
        // The skins are looked up by seat number, index + 1, so the seat must be entered through
        // GameDataMgr before this runs. An empty result ends the seating, while a result holding a
        // null texture goes on without a portrait.
        auto rendered =
            co_await RenderSeatPortraitAsync(
                role->Id, GameDataMgr::Instance().MRoomData().GetRoleNewSkinDic(index + 1), token)
                .SuppressCancellation();
        if (!rendered || !self.Get())
            co_return false;
        portrait = std::move(*rendered);
    }
    // Indices 0 to 2 are seats 1 to 3, the same split as SideCamp.
    const auto camp = index > 2 ? mMatchMaker.mCamp2 : mMatchMaker.mCamp1;
    if (UISeatItem* seat = item.Get(); seat != nullptr && !seat->IsPendingDestroy())
        co_await seat->SetData(static_cast<int>(camp), std::move(name), std::move(portrait), own);
    // Otherwise the portrait is dropped here, with the last share.
    co_return self.Get() != nullptr;
}

void UIAutoMatch::removeEvents() {
    Listeners().RemoveAllListener();
}

void UIAutoMatch::onUIDestroy() {
    Listeners().RemoveAllListener();
    // A trial role chosen for this match lasts until the match begins.
    if (GameDataMgr::isInstanceAlive())
        GameDataMgr::Instance().ClearTryUseRole();
    // After a completed load both members share one handle, so it is released once through the
    // member that is also set during loading.
    if (seatItemLoad_)
        seatItemLoad_->Release();
    seatItemLoad_.reset();
    mSeatItemHandle.reset();
}

}  // namespace Hotfix::UI
