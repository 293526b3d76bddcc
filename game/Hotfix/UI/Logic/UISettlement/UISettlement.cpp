/*
 * Presents the result of a match and leads the player back to the main city. onOpen takes the
 * settlement data and fills the texts, colours, role icons, music and avatar from it. After a win
 * the player first goes through the reward screen, whose callback then triggers the return, while
 * after a loss the return button is there at once. The return may show an advert before the game
 * state changes and the screen closes. Callbacks that can outlive the screen hold a reference and
 * check it before use, and closing undoes the avatar setup.
 */
#include "Hotfix/UI/UISettlement/UISettlement.h"

#include <memory>
#include <string>

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Common/UICommonMgr.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardCollectionParams.h"
#include "Other/CameraRT/CameraRT.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {

namespace Q = Marrowfen::Quillory;
namespace Ev = Q::UIEventDefine;
using Q::GameDataMgr;
using Q::GamePlayStateType;
using Q::SettlementData;
using Q::UIGuideId;

// Avatar shadow colours when no avatar camera gives its own.
constexpr eng::Color kDefaultShadow{0.82f, 0.f, 0.45f, 1.f};
constexpr eng::Color kLoseShadow{0.42f, 0.42f, 0.42f, 1.f};

// A camera already pending destruction counts as no camera, so callers need just one null test.
Q::CameraRT* LiveCamera() {
    Q::CameraRT* camera = Q::CameraRT::Instance.Get();
    return camera != nullptr && !camera->IsPendingDestroy() ? camera : nullptr;
}

// Recolours the image's Shadow component; a null image or one without that component is left as it
// is.
void SetShadowColour(eng::ui::Image* image, const eng::Color& colour) {
    if (image == nullptr)
        return;
    if (auto* shadow = image->GetObject().GetComponent<eng::ui::Shadow>())
        shadow->effectColor = colour;
}

}  // namespace

void UISettlement::initializeView() {
    BindWidgets();
    UIScreenButtonExtension::Add(*mBtnShowReward,
                                 ENG_METHOD(this, &UISettlement::onBtnShowRewardClicked));
    UIScreenButtonExtension::Add(*mBtnGobackMainCity,
                                 ENG_METHOD(this, &UISettlement::onBtnGobackMainCityClicked));
}

void UISettlement::onUIDestroy() {
    if (mBtnShowReward != nullptr)
        UIScreenButtonExtension::Remove(*mBtnShowReward,
                                        ENG_METHOD(this, &UISettlement::onBtnShowRewardClicked));
    if (mBtnGobackMainCity != nullptr)
        UIScreenButtonExtension::Remove(
            *mBtnGobackMainCity, ENG_METHOD(this, &UISettlement::onBtnGobackMainCityClicked));
    Listeners().RemoveAllListener();
    mSettlementData = nullptr;
}

void UISettlement::removeEvents() {
    Listeners().RemoveAllListener();
}

void UISettlement::onOpen(eng::AnyRef userData) {
    if (auto* common = UICommonMgr::Instance)
        common->ShowUIBG(false);
    // Keeps the reference that mSettlementData is taken from, next to the typed pointer.
    mParamRef = userData;
    mSettlementData = userData.As<SettlementData>();
    // Without data nothing below runs, and onBtnShowRewardClicked tests the pointer again because
    // the screen is not closed here.
    if (mSettlementData == nullptr) {
        eng::LogError("----Settlement---Error!-------");
        return;
    }
    const SettlementData& result = *mSettlementData;
    auto& data = GameDataMgr::Instance();
    auto* audio = Q::GameAudioMgr::Instance;

    ApplySettlementAvatarShadow(result.IsWin);
    if (audio != nullptr)
        audio->PlaySystemAudio("postBattleResult2SFX", 0, 1.f);
    ApplySideColours(static_cast<int>(GetCurrentPlayerCamp()));
    ShowSideRoles();

    // A rank other than 0 takes precedence over win or loss: rank 3 shows the BrawlRank text
    // followed by 3, while rank 0 shows the won or lost text.
    mTextResultTip->SetText(result.BrawlRank != 0
                                ? data.GetCurLanguageText("BrawlRank") +
                                      std::to_string(result.BrawlRank)
                                : data.GetCurLanguageText(result.IsWin ? "VarnWin" : "VarnLost"));
    mTextTrophyNum->SetText("+" + std::to_string(result.TrophyNum));
    // The running music stops for both results; a win starts the victory music, a loss plays a
    // single sound.
    if (audio != nullptr)
        audio->PauseBGM();
    if (result.IsWin) {
        if (audio != nullptr)
            audio->PlayBGM("victoryBGM", 0.f);
        // A winner sees just the reward button, and onBtnShowRewardClicked later swaps it for the
        // return button.
        mBtnShowReward->GetObject().SetActive(true);
        mBtnGobackMainCity->GetObject().SetActive(false);
        mTextResult_1->SetText(data.GetCurLanguageText("胜利"));
        // isInstanceAlive is asked first, so Instance is reached only while the combat singleton
        // exists.
        const bool brawl =
            Q::CombatLogicSingleton::isInstanceAlive() &&
            Q::CombatLogicSingleton::Instance().playState == GamePlayStateType::Brawl;
        mTextResult->SetText(brawl ? data.GetCurLanguageText("排名") + ":" +
                                         std::to_string(result.BrawlRank)
                                   : data.GetCurLanguageText("胜利者"));
    } else {
        // Replaces the camp colours applied above with those of camp 0, so a lost match does not
        // keep the player's side colours.
        ApplySideColours(0);
        if (audio != nullptr)
            audio->PlayAudio("combatlose001", glm::vec3(0.f), Q::GameAudioMgr::SoundType::System, 0,
                             1.f);
        mBtnShowReward->GetObject().SetActive(false);
        mBtnGobackMainCity->GetObject().SetActive(true);
        mTextResult_1->SetText(data.GetCurLanguageText("失败"));
        mTextResult->SetText(data.GetCurLanguageText("失败者"));
    }
    Q::GameAudioMgr::BindBtnClickAudio();

    const int role = data.SettlementRoleId;
    // An id below 1 means no role to show, so no avatar message is sent and the icon keeps its
    // texture.
    if (role >= 1) {
        Ev::SkinDic skins;
        for (const auto& [part, skin] : data.GetRoleWornNewSkinDic(role))
            skins[part] = skin;
        Ev::ShowNewSkinAvatar::SendEventMessage(true, true, role, std::move(skins));
        if (Q::CameraRT* camera = LiveCamera(); camera != nullptr && mImgRoleIcon != nullptr)
            mImgRoleIcon->SetTexture(camera->m_RenderTexture);
    }
    Q::Utils::ScaleRoleSkinAvatar(1101);
    // Set on each opening with valid data, and read by onBtnGobackMainCityClicked to choose the
    // way back through an advert.
    data.MGlobal().NeedMidgameAd = true;
}

// Paints backgrounds and shadows in the camp's main colour and the two panels in its foreground
// colour. It takes a plain number so that the loss branch can pass 0.
void UISettlement::ApplySideColours(int camp) {
    auto& data = GameDataMgr::Instance();
    const auto side = static_cast<CombatCamp>(camp);
    const eng::Color colour = data.GetCampColor(side);
    const eng::Color foreground = data.GetCampFGColor(side);
    for (eng::ui::Image* image : mImgBG)
        image->SetColor(colour);
    SetShadowColour(mImgTrophyBG, colour);
    SetShadowColour(mImgTestBG, colour);
    mImgTrophyBG->SetColor(foreground);
    mImgTestBG->SetColor(foreground);
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true, foreground);
}

void UISettlement::ShowSideRoles() {
    auto& data = GameDataMgr::Instance();
    const std::vector<int> ids = GetMyCampRoleIds();
    // Both icons are hidden first, so without a live combat singleton, or in another mode, neither
    // shows.
    mNegoCombatIcon->SetActive(false);
    mNegoBrawlIcon->SetActive(false);
    if (!Q::CombatLogicSingleton::isInstanceAlive())
        return;
    const GamePlayStateType state = Q::CombatLogicSingleton::Instance().playState;
    if (state == GamePlayStateType::Brawl) {
        mNegoBrawlIcon->SetActive(true);
        // Brawl has one slot and takes the first id of the camp list.
        if (!ids.empty()) {
            Q::Utils::LoadSpriteAsync(mImgRoleIcon_Brawl, "Spr_Role_Icon_" + std::to_string(ids[0]),
                                      true)
                .Forget();
            mTextRole_Brawl->SetText(data.GetCurLanguageText(fmt::format("RoleName{}", ids[0])));
        }
    } else if (state == GamePlayStateType::Combat) {
        mNegoCombatIcon->SetActive(true);
        // Three slots at most: with two ids, slots 0 and 1 are filled and slot 2 is left
        // untouched, and a fourth id is dropped.
        for (std::size_t i = 0; i < 3 && i < ids.size(); ++i)
            Q::Utils::LoadSpriteAsync(mImgRoleIconN[i], "Spr_Role_Icon_" + std::to_string(ids[i]),
                                      true)
                .Forget();
        for (std::size_t i = 0; i < 3 && i < ids.size(); ++i)
            mTextRoleN[i]->SetText(data.GetCurLanguageText(fmt::format("RoleName{}", ids[i])));
    }
}

// Undoes what onOpen did to the avatar: shadow parameters off, render texture off the icon, scale
// call with 0. The base onClose comes last because userData is moved into it.
void UISettlement::onClose(bool isShutdown, eng::AnyRef userData) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(false);
    if (LiveCamera() != nullptr && mImgRoleIcon != nullptr)
        mImgRoleIcon->SetTexture(nullptr);
    Q::Utils::ScaleRoleSkinAvatar(0);
    // Also run here so that the guide steps are finished when the player leaves without taking the
    // reward chain.
    onLotShowOver();
    UIScreen::onClose(isShutdown, std::move(userData));
}

// Both onClose and the reward callback come here, so it can run more than once for one screen and
// must bear repeating.
void UISettlement::onLotShowOver() {
    auto& data = GameDataMgr::Instance();
    data.FinishGuide(UIGuideId::MainCityOpenMatch, true);
    data.FinishGuide(UIGuideId::GuideSelectCombatMode, true);
    data.FinishGuide(UIGuideId::GuideSettlement, true);
    data.SetInt(Q::StaticValue::LS_ISFirstSettlement, 1);
}

void UISettlement::onBtnShowRewardClicked() {
    if (mSettlementData == nullptr)
        return;
    if (auto* analytics = Q::AnalyticsAgent::Instance)
        analytics->LogNewDoublePlay();
    // The return button is put in place before the reward screen opens.
    mBtnShowReward->GetObject().SetActive(false);
    mBtnGobackMainCity->GetObject().SetActive(true);
    auto params = std::make_shared<RewardCollectionParams>();
    params->MItemId = mSettlementData->ItemId;
    params->MItemNum = mSettlementData->ItemNum;
    params->MIsAgain = true;
    // The chain may end after the match scene took this screen away: then nothing follows.
    eng::Ref<UISettlement> self(this);
    params->Callback = [self] {
        UISettlement* screen = self.Get();
        if (screen == nullptr || screen->IsPendingDestroy())
            return;
        screen->onLotShowOver();
        screen->onBtnGobackMainCityClicked();
    };
    mNegoBG->SetActive(true);
    mNegoResult->SetActive(false);
    OpenScreen("UIMainCityRewardCollection", eng::AnyRef::Share(params));
}

void UISettlement::onBtnGobackMainCityClicked() {
    if (mIsLeavingMainCity)
        return;
    auto& data = GameDataMgr::Instance();
    const bool needAd = data.MGlobal().NeedMidgameAd;
    eng::LogInfo(fmt::format(
        "-----onBtnGobackMainCityClicked--GameDataMgr.Instance.MGlobal.NeedMidgameAd={}-",
        needAd ? "True" : "False"));
    // Both ways back switch once: a click and the reward chain's call may both arrive.
    mIsLeavingMainCity = true;
    if (!needAd) {
        eng::LogInfo("--插屏广告-1---");
        onGobackMainCityImpl();
        return;
    }
    // The button is disabled while the advert runs; mIsLeavingMainCity already turns away a
    // further call from the reward chain.
    mBtnGobackMainCity->SetInteractable(false);
    eng::LogInfo("--插屏广告0---");
    eng::Ref<UISettlement> self(this);
    Q::ChannelSdkMgr::Instance()
        .ShowSdkMidgameAdAsync([self](bool success) {
            // The result is recorded even when the screen is gone, and a failed advert sets the
            // flag to true. The return itself goes ahead either way, so a failure does not hold
            // the player here.
            GameDataMgr::Instance().IsNoAdCondition = !success;
            if (UISettlement* screen = self.Get(); screen != nullptr && !screen->IsPendingDestroy())
                screen->onGobackMainCityImpl();
        })
        .Forget();
}

// Changing the state may already take this screen away, so it is looked up again before CloseSelf.
// The message after that uses no member, so it can be sent in both cases.
void UISettlement::onGobackMainCityImpl() {
    eng::Ref<UISettlement> self(this);
    if (Q::GamePlayManager* modes = Q::GameLogicSingleton::Instance().MGamePlayMgr())
        modes->ChangeGamePlayState(GamePlayStateType::MainCity);
    if (UISettlement* screen = self.Get())
        CloseSelf(*screen);
    Ev::SetRoleAvatarShadowParams::SendEventMessage(true);
}

// Gives None when the local player has no seat in the room data.
UISettlement::CombatCamp UISettlement::GetCurrentPlayerCamp() const {
    const auto& room = GameDataMgr::Instance().MRoomData();
    const auto* seat = room.Find(room.LocalPlayerId);
    return seat != nullptr ? seat->Camp : CombatCamp::None;
}

// Collects the role ids of everyone in the local player's camp, the player included, in the order
// of the room dictionary. Duplicates stay in, seats without a role-level row are left out, and a
// room without a dictionary gives an empty list.
std::vector<int> UISettlement::GetMyCampRoleIds() const {
    std::vector<int> ids;
    auto& data = GameDataMgr::Instance();
    const auto& room = data.MRoomData();
    if (!room.InfoDic)
        return ids;
    const CombatCamp mine = GetCurrentPlayerCamp();
    for (const auto& [id, info] : *room.InfoDic) {
        if (info.Camp != mine)
            continue;
        if (const auto* level = data.GetRoleLevelConfig(info.RoleConfigId))
            ids.push_back(level->RoleId);
    }
    return ids;
}

void UISettlement::ApplySettlementAvatarShadow(bool win) {
    Ev::SetRoleAvatarShadowParams::SendEventMessage(
        true, win ? GetDefaultAvatarShadowColor() : GetLoseAvatarShadowColor());
}

// The stand-in avatar camera carries no shadow colours of its own yet.
eng::Color UISettlement::GetDefaultAvatarShadowColor() const {
    return kDefaultShadow;
}

eng::Color UISettlement::GetLoseAvatarShadowColor() const {
    return kLoseShadow;
}

}  // namespace Hotfix::UI
