/*
 * Shows gained items one page at a time and credits each page to the player as it appears. onOpen
 * stores the data, ShowPage takes one entry off inRewards, and onBtnExit turns to the next page
 * or, after the last, runs the callback and closes. The retry button plays a reward advert whose
 * result arrives in OnAdLookOver and may add a multiplied extra as one more page. The list is
 * consumed in place, so it shrinks while the screen is open.
 */
#include "Hotfix/UI/UIGain/UIGain.h"

#include <fmt/format.h>

#include <memory>

#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/GameLogic/Base/WeightedRandomMultiplier.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/UITrophy/SkinTipLinkParams.h"
#include "Other/GameConfig.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/anim/animator.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::Utils;
namespace F = cfg::Ferrowick;
}  // namespace

void UIGain::initializeView() {
    BindWidgets();
    UIScreenButtonExtension::Add(*mBtnExit, ENG_METHOD(this, &UIGain::onBtnExit));
    UIScreenButtonExtension::Add(*mBtnNotarize, ENG_METHOD(this, &UIGain::onBtnExit));
    UIScreenButtonExtension::Add(*mBtnTryAgain, ENG_METHOD(this, &UIGain::onBtnTryAgain));
}

void UIGain::onUIDestroy() {
    if (mBtnExit != nullptr)
        UIScreenButtonExtension::Remove(*mBtnExit, ENG_METHOD(this, &UIGain::onBtnExit));
    if (mBtnNotarize != nullptr)
        UIScreenButtonExtension::Remove(*mBtnNotarize, ENG_METHOD(this, &UIGain::onBtnExit));
    if (mBtnTryAgain != nullptr)
        UIScreenButtonExtension::Remove(*mBtnTryAgain, ENG_METHOD(this, &UIGain::onBtnTryAgain));
    Listeners().RemoveAllListener();
    // mRewards points into the data's own list, so the two are cleared together.
    mUIGainData = nullptr;
    mRewards = nullptr;
}

// A linear scan by id. Null means either that the tables are not loaded or that the id is unknown,
// and callers treat both as having no item to describe.
const F::Item* UIGain::FindItem(int id) {
    auto& data = GameDataMgr::Instance();
    if (!data.ConfigTables)
        return nullptr;
    for (const F::Item* row : data.ConfigTables->TbItem().DataList())
        if (row->Id == id)
            return row;
    return nullptr;
}

void UIGain::onOpen(eng::AnyRef userData) {
    mParamRef = userData;
    mUIGainData = userData.As<UIGainData>();
    if (mUIGainData == nullptr) {
        // Nothing to show or credit.
        eng::LogError("UIGain: 打开参数类型错误或为空");
        CloseSelf(*this);
        return;
    }
    ShowPage();
}

void UIGain::ShowPage() {
    if (auto* audio = Marrowfen::Quillory::GameAudioMgr::Instance)
        audio->PlayUIAudio("get_item_001", 0, 1.f);
    if (auto* anim = GetObject().GetComponentInChildren<eng::Animator>())
        anim->ResetToDefaults();

    UIGainData& gain = *mUIGainData;
    // Pages come off the back: {A, 1}, {B, 2} shows B first and then A. The single pair is read
    // only when the list is already empty on entry.
    if (gain.inRewards.empty()) {
        mItemId = gain.MItemId;
        mItemNum = gain.MItemNum;
    } else {
        mItemId = gain.inRewards.back().first;
        mItemNum = gain.inRewards.back().second;
        gain.inRewards.pop_back();
    }
    mRewards = &gain.inRewards;

    auto& data = GameDataMgr::Instance();
    // Crediting happens on display, not on a button press, so ShowPage must run exactly once for
    // each page or the items would be granted again.
    data.AddItem(mItemId, mItemNum);
    // The credit may have closed or destroyed screens; this one keeps showing its page.
    const F::Item* item = FindItem(mItemId);
    if (item != nullptr) {
        const int rarity = static_cast<int>(item->Rarity);
        // Rarities 1 to 3 use colours 3 to 5, so rarity 3 needs at least six entries. Otherwise
        // the background keeps its present colour.
        if (rarity >= 1 && rarity <= 3 && data.GameConfig &&
            static_cast<int>(data.GameConfig->ItemRarityColor.size()) > rarity + 2)
            mImgBG2->SetColor(data.GameConfig->ItemRarityColor[rarity + 2]);
        Utils::LoadSpriteAsync(mImgItemIcon, item->Icon, true).Forget();
    }
    mBtnTryAgain->GetObject().SetActive(gain.IsAgain);
    mTextTryAgain->SetText(data.GetCurLanguageText("再领一次"));
    mBtnNotarize->GetObject().SetActive(!gain.IsAgain);
    mTextNotarize->SetText(data.GetCurLanguageText("确定"));
    mTextNum->SetText(mItemNum >= 2 ? fmt::format("X{}", mItemNum) : std::string());
    mTextItemName->SetText(item != nullptr ? data.GetCurLanguageText(item->Name) : std::string());
    if (gain.IsGacha) {
        eng::Transform& t = mTextItemName->GetTransform();
        glm::vec3 p = t.LocalPosition();
        p.x -= 150.f;
        t.SetLocalPosition(p);
    }
}

void UIGain::onBtnExit() {
    if (mUIGainData == nullptr) {
        CloseSelf(*this);
        return;
    }
    // Remaining pages come before the callback and the closing, which wait for the last one.
    if (mRewards != nullptr && !mRewards->empty()) {
        ShowPage();
        return;
    }
    // Looked up before closing, so nothing after CloseSelf reads a member of this screen.
    const F::Item* item = FindItem(mItemId);
    // The callback may reach this screen's data: copied first.
    std::function<void()> callback = mUIGainData->Callback;
    if (callback)
        callback();
    CloseSelf(*this);
    if (item != nullptr && item->Type == F::ItemType::GameMode) {
        auto back = std::make_shared<SkinTipLinkParams>();
        back->BackUIType =
            eng::Engine::Current()->Types().ByFullName("Hotfix.UI.UISelectCombatMode");
        CloseScreen("UITrophy", eng::AnyRef::Share(back));
    }
}

void UIGain::onBtnTryAgain() {
    // A result after the screen is gone is dropped.
    eng::Ref<UIGain> self(this);
    Marrowfen::Quillory::ChannelSdkMgr::Instance()
        .ShowSdkRewardAdAsync([self](bool success) {
            if (UIGain* gain = self.Get(); gain != nullptr && !gain->IsPendingDestroy())
                gain->OnAdLookOver(success);
        })
        .Forget();
    // Whatever the advert does, no interstitial follows the match result.
    GameDataMgr::Instance().MGlobal().NeedMidgameAd = false;
}

void UIGain::OnAdLookOver(bool success) {
    if (mUIGainData == nullptr)
        return;
    // A failed advert leaves the page and its buttons as they were, so the player can try again.
    if (!success) {
        ShowRefusal("广告播放失败");
        return;
    }
    auto& data = GameDataMgr::Instance();
    const F::RewardLib* lib = nullptr;
    if (data.ConfigTables)
        for (const F::RewardLib* row : data.ConfigTables->TbRewardLib().DataList())
            if (row->ItemId == mItemId) {
                lib = row;
                break;
            }
    UIGainData& gain = *mUIGainData;
    if (lib != nullptr && !lib->ADRate.empty()) {
        Marrowfen::Quillory::WeightedRandomMultiplier multiplier;
        const int m = multiplier.GetResult(lib->ADRate);
        // The page has already credited mItemNum, so only the difference is granted: a multiplier
        // of 3 on 5 items gives 15 - 5 = 10 more. A multiplier of 1 gives 0 and falls through to
        // the button swap below.
        const int extra = m * mItemNum - mItemNum;
        if (extra > 0) {
            gain.MItemNum = extra;
            // Cleared before ShowPage, so the extra page offers the confirm button and not another
            // advert.
            gain.IsAgain = false;
            gain.MItemId = mItemId;
            // With pages left the extra goes last, so it is shown and credited too.
            if (!gain.inRewards.empty())
                gain.inRewards.insert(gain.inRewards.begin(), {mItemId, extra});
            ShowPage();
            return;
        }
    }
    // Without an extra the same page stays up, and its retry button gives way to confirm.
    gain.IsAgain = false;
    mBtnTryAgain->GetObject().SetActive(false);
    mBtnNotarize->GetObject().SetActive(true);
}

}  // namespace Hotfix::UI
