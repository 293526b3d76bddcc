/*
 * Supplies the translated texts and puts a scratch card into its starting state for the reward
 * screens.
 */
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/RewardScreenSteps.h"

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/ScratchCard.h"
#include "engine/core/object.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI::RewardScreenSteps {

std::string Text(const std::string& key) {
    return Marrowfen::Quillory::GameDataMgr::Instance().GetCurLanguageText(key);
}

ScratchCard* PrepareScratch(eng::ui::Label& tip, eng::ui::RawImage& lotArea,
                            eng::ui::Button& result) {
    tip.SetText(Text("来回滑动手指刮开涂层"));
    ScratchCard* card = lotArea.GetObject().GetComponent<ScratchCard>();
    if (card != nullptr)
        card->ResetScratchCard();
    // Hidden with or without a card, so a null answer also comes back with the button switched
    // off.
    result.GetObject().SetActive(false);
    return card;
}

}  // namespace Hotfix::UI::RewardScreenSteps
